#include "platform/core/Time.h"

namespace vt {

void Time::advance(float unscaledDt) {
  unscaledDeltaTime_ = unscaledDt;
  deltaTime_ = unscaledDt * timeScale_;
  unscaledTime_ += unscaledDt;
  time_ += deltaTime_;
  ++frameCount_;
}

void Time::reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  time_ = unscaledTime_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
  targetFrameRate_ = 300;
}

}  // namespace vt
