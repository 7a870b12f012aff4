#pragma once
// A thrown or launched weapon (weapons 0 to 11), chosen by its tag: blades
// ("sword", "spike") fly at the target and stick in the part they hit, rockets
// ("roket", and the homing "roket2") explode on their first contact, and bombs
// ("bomb") blast 1.5 s after their body turns dynamic, pushing the last body
// part they touched. Each hit runs the hit step with this weapon's amounts.
#include "Scripts/WeaponTable.h"
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class FireMouse;
class UIManage;

class MoveTarget : public vt::Component {
  VT_COMPONENT(MoveTarget)

  vt::EntityRef target;          // the target, "Player"
  bool ISmove = true;            // flies; for a bomb: the fuse is not armed yet
  bool isBomb = false;
  vt::EntityRef ColOBG;          // the last body part touched
  int followPartInt = 0;         // the target's child a "roket2" follows
  vt::EntityRef Slider;          // the level bar
  vt::Ref<FireMouse> fireMouse;
  vt::Ref<UIManage> uIManage;

  // Beyond the camera's view by this much, a blade that hit nothing has left
  // the play area and is removed.
  static constexpr float kPlayAreaMargin = 1.5f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const vt::Collision2D& col) override;

  // Turns a "roket2" toward the part it follows.
  void LookUpCheck();
  // A rocket's explosion.
  void Roket();
  // A bomb's explosion (scheduled as "BombBlast").
  void BombBlast();
  // Starts a stuck blade's fade-out (scheduled as "FadeOut").
  void FadeOut();
  // Removes the object (scheduled as "SelfDestroy").
  void SelfDestroy();
  // The hit step with the amounts of the selected weapon.
  void SliderValue();
  // The contact sound of the selected weapon.
  void SoundPlay();
  // The blast sound of the selected weapon.
  void BombSound();

 private:
  void Move(float speed);
  // How heavy a hit of this object looks: the chosen weapon's weight when it is
  // of the object's kind, else the plainest of that kind's.
  float HitWeight(weapons::Kind kind) const;
  void StopParts(vt::Entity* part);
  bool OutsidePlayArea() const;
};
