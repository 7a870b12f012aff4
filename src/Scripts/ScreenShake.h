#pragma once
// Shakes the camera it sits on for a moment: explosions and heavy hits ask for
// a shake of some size, which dies away over `time`. It moves the camera only
// by its own offset, so whatever else places the camera keeps its place.
#include <random>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class ScreenShake : public vt::Component {
  VT_COMPONENT(ScreenShake)

  static inline ScreenShake* Instance = nullptr;

  float time = 0.3f;      // seconds a shake takes to die away
  float maxAmount = 0.3f; // world units: the largest shake, however many add up

  // Starts (or strengthens) a shake of up to `amount` world units.
  void Shake(float amount);
  // Asks the live shaker, if there is one.
  static void Request(float amount) {
    if (Instance) Instance->Shake(amount);
  }
  float amount() const { return amount_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float amount_ = 0;
  vt::Vec3 applied_{};
  std::minstd_rand rng_{12345};
};
