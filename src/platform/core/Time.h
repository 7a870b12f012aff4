#pragma once
// The game clock. deltaTime and time follow the time scale (0 stops them);
// the unscaled values always advance. Read anywhere on the main thread.
// The runtime owns the one clock in use; the static accessors read it.
#include <cstdint>

#include "platform/core/Service.h"

namespace vt {

class Time : public Service<Time> {
 public:
  static float deltaTime() { return current().deltaTime_; }
  static float unscaledDeltaTime() { return current().unscaledDeltaTime_; }
  static double time() { return current().time_; }
  static double unscaledTime() { return current().unscaledTime_; }
  static float timeScale() { return current().timeScale_; }
  static void setTimeScale(float s) { current().timeScale_ = s < 0 ? 0 : s; }
  static uint64_t frameCount() { return current().frameCount_; }
  static constexpr float fixedDeltaTime = 0.02f;
  // Target frames per second honoured by frame pacing; 0 or less: unpaced.
  static int targetFrameRate() { return current().targetFrameRate_; }
  static void setTargetFrameRate(int fps) { current().targetFrameRate_ = fps; }

  // Engine side: advance the clock by one frame of the given real duration.
  static void advance(float unscaledDt);

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  float timeScale_ = 1;
  uint64_t frameCount_ = 0;
  int targetFrameRate_ = 300;
};

}  // namespace vt
