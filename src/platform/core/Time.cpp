/*
 * Steps the clock one frame, adding the scaled and unscaled durations to separate totals.
 */
#include "platform/core/Time.h"

namespace vt {

void Time::advance(float unscaledDt) {
  Time& t = current();
  t.unscaledDeltaTime_ = unscaledDt;
  t.deltaTime_ = unscaledDt * t.timeScale_;
  t.unscaledTime_ += unscaledDt;
  t.time_ += t.deltaTime_;
  ++t.frameCount_;
}

}  // namespace vt
