#pragma once
// A circle collider; its radius scales with the larger of the entity's x and y scale.
#include "platform/physics/Collider2D.h"

namespace vt {

class CircleCollider2D : public Collider2D {
  VT_COMPONENT(CircleCollider2D)

  float radius() const { return radius_; }
  void setRadius(float r);
  void pieces(std::vector<Piece>& out) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace vt
