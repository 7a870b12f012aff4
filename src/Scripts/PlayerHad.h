#pragma once
// A contact component on a part of the target: pushes entities of physics
// layer 3 that touch it along the depth axis, which leaves them unmoved in the plane.
#include "platform/core/Component.h"

class PlayerHad : public vt::Component {
  VT_COMPONENT(PlayerHad)

  static constexpr int kPushedLayer = 3;
  static constexpr float kPush = -1000;

  void OnCollisionEnter2D(const vt::Collision2D& col) override;
  void OnCollisionStay2D(const vt::Collision2D& col) override;

 private:
  void Push(const vt::Collision2D& col);
};
