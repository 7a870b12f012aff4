#pragma once
// A gun's bullet: flies along its local x axis and turns its first contact
// with a body part of the target into a hit: a sound, the hit step (level bar
// and coins, the win when the bar is found empty) and a push on the part.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class FireMouse;
class UIManage;

class MoveBullet : public vt::Component {
  VT_COMPONENT(MoveBullet)

  bool ISmove = true;          // the bullet flies
  vt::Vec3 TargetPos{};
  vt::EntityRef target;        // the target, "Player"
  vt::EntityRef Slider;        // the level bar
  vt::Ref<FireMouse> fireMouse;
  vt::Ref<UIManage> uIManage;
  bool Iscoin = true;

  static constexpr float kSpeed = 20;       // world units per second
  static constexpr float kLifetime = 4;     // seconds before "SelfDestroy"

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const vt::Collision2D& col) override;

  // Removes the bullet (scheduled as "SelfDestroy").
  void SelfDestroy();
  // The hit step with the bullet amounts of the selected weapon.
  void SliderValue();
};
