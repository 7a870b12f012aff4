#pragma once
// Keeps the target on its feet: the listed parts are turned back toward their
// upright pose and the torso is lifted back to its standing height, like a test
// dummy hanging on a spring. A hit or a drag lets go of it for a while (it falls, then
// gets up again over `riseTime`); after a won level it stays down. Every gain and
// time is scene data on the target.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class RagdollBalance : public vt::Component {
  VT_COMPONENT(RagdollBalance)

  static inline RagdollBalance* Instance = nullptr;

  vt::EntityRef Torso;                      // lifted to its standing height
  vt::EntityRef Pelvis;                     // shares the lift
  std::vector<vt::EntityRef> UprightParts;  // turned toward their upright pose
  float turnGain = 600;    // 1/s²: angular acceleration per radian of tilt
  float turnDamping = 50;  // 1/s: angular acceleration per rad/s of turning
  float liftGain = 40;     // 1/s²: upward acceleration per unit below the standing height
  float liftDamping = 10;  // 1/s: acceleration per unit/s of vertical speed
  float maxLift = 60;      // units/s²: the most the lift adds
  float riseTime = 0.8f;   // seconds over which it takes hold again after letting go
  float dragLetGo = 0.8f;  // seconds it stays loose after a drag ends

  // Lets go for the given seconds (a knock-down); a longer one already running stays.
  void Knock(float seconds);
  // How firmly it holds now, 0 (loose) to 1.
  float Hold() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float standY_ = 0;       // the torso's world height when the scene started
  double looseUntil_ = 0;  // game time until which it stays loose
  bool dragged_ = false;
};
