#pragma once
// The game clock. deltaTime and time follow the time scale (0 stops them);
// the unscaled values always advance. Read anywhere on the main thread.
#include <cstdint>

namespace vt {

struct Time {
  static float deltaTime() { return deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static double time() { return time_; }
  static double unscaledTime() { return unscaledTime_; }
  static float timeScale() { return timeScale_; }
  static void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  static uint64_t frameCount() { return frameCount_; }
  static constexpr float fixedDeltaTime = 0.02f;
  // Target frames per second honoured by frame pacing; 0 or less: unpaced.
  static int targetFrameRate() { return targetFrameRate_; }
  static void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Engine side: advance the clock by one frame of the given real duration.
  static void advance(float unscaledDt);
  static void reset();

 private:
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float timeScale_ = 1;
  static inline uint64_t frameCount_ = 0;
  static inline int targetFrameRate_ = 300;
};

}  // namespace vt
