#include "platform/audio/Audio.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace vt {
namespace {
bool mute = false;
float volume = 1;
bool pausedNow = false;
double pausedAt = 0;     // frame clock when the pause began
double pausedTotal = 0;  // frame-clock seconds spent paused before now
}  // namespace

void Audio::setMasterMute(bool on) { mute = on; }
bool Audio::masterMute() { return mute; }
void Audio::setMasterVolume(float v) { volume = std::clamp(v, 0.0f, 1.0f); }
float Audio::masterVolume() { return volume; }

void Audio::setPaused(bool on) {
  if (on == pausedNow) return;
  if (on) pausedAt = Time::unscaledTime();
  else pausedTotal += Time::unscaledTime() - pausedAt;
  pausedNow = on;
}
bool Audio::paused() { return pausedNow; }

double Audio::clock() { return (pausedNow ? pausedAt : Time::unscaledTime()) - pausedTotal; }

void Audio::reset() {
  mute = false;
  volume = 1;
  pausedNow = false;
  pausedAt = 0;
  pausedTotal = 0;
}

}  // namespace vt
