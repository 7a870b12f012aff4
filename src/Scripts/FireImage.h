#pragma once
// Flashes and smoke that switch themselves off: a flash hides itself 0.1 s
// after it is shown; a smoke piece (tag "smoke") stops emitting 8 s after its
// effect began to play.
#include "platform/core/Component.h"

class FireImage : public vt::Component {
  VT_COMPONENT(FireImage)

  bool IsOn = true;  // no hide is pending

  static constexpr float kFlashTime = 0.1f;
  static constexpr float kSmokeTime = 8;

  void Update() override;
  // Hides the flash, or stops the smoke's emission (scheduled as "OFF").
  void OFF();
};
