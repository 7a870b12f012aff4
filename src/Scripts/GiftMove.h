#pragma once
// A gift weapon: flies in a straight line for 3 s and turns its first contact
// with a body part of the target into a strong push, a large drop of the level
// bar and a large coin payment. Gifts hit whatever the play state.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class FireMouse;
class UIManage;

class GiftMove : public vt::Component {
  VT_COMPONENT(GiftMove)

  int weaponPos = 0;             // 0: flies along its up axis; 1: along its left axis, hits harder; other: stays
  float Speed = 0;               // world units per second
  vt::EntityRef target;          // the target, "Player"
  vt::EntityRef Slider;          // the level bar
  vt::Ref<FireMouse> fireMouse;
  vt::Ref<UIManage> uIManage;
  bool Iscoin = true;

  static constexpr float kLifetime = 3;
  static constexpr float kPush = 10000;

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const vt::Collision2D& col) override;

  // Removes the gift (scheduled as "SalfDestroy").
  void SalfDestroy();
  // The sound of a "stong" gift, once a second (scheduled as "StronW").
  void StronW();
};
