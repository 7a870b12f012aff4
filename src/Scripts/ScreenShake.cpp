/*
 * Adds a random offset to the camera each frame and takes back the previous one first, so offsets
 * never pile up.
 */
#include "Scripts/ScreenShake.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"

using namespace vt;

VT_REGISTER(ScreenShake) { t.field("time", &ScreenShake::time).field("maxAmount", &ScreenShake::maxAmount); }

void ScreenShake::Awake() { Instance = this; }

void ScreenShake::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// The stronger shake wins, without adding: 0.1 asked during 0.2 stays 0.2.
void ScreenShake::Shake(float amount) { amount_ = std::min(maxAmount, std::max(amount_, amount)); }

void ScreenShake::Update() {
  const float dt = Time::deltaTime();
  Vec3 offset{};
  if (amount_ > 0 && dt > 0) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    offset = {u(rng_) * amount_, u(rng_) * amount_, 0};
    // Fades evenly: with both settings at 0.3, a step of 0.1 seconds takes off 0.1.
    amount_ = std::max(0.0f, amount_ - (time > 0 ? maxAmount * dt / time : amount_));
  } else if (dt > 0) {
    amount_ = 0;
  } else {
    offset = applied_;  // the clock stands still: so does the camera
  }
  entity().setPosition(entity().position() - applied_ + offset);
  applied_ = offset;
}
