#pragma once
// The kick of a gun on each shot: its two facing pictures (children 0 and 2)
// jump back along the barrel and tip up, then ease back into place. Only the
// pictures move; the muzzle point and the gun's body stay where they are.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class GunRecoil : public vt::Component {
  VT_COMPONENT(GunRecoil)

  float kick = 0.14f;   // world units the pictures jump back
  float lift = 9;       // degrees the muzzle tips up
  float back = 0.12f;   // seconds to ease back into place

  // One shot's kick.
  void Kick();
  // How far into its kick the gun is now, 1 at the shot to 0 at rest.
  float Amount() const;

  void Start() override;
  void Update() override;

 private:
  vt::Vec3 rest_[2]{};
  float restTurn_[2]{};
  float since_ = 1e9f;
  bool started_ = false;
};
