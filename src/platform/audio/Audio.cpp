/*
 * Keeps the sound settings and a sound clock that runs with the unscaled frame clock minus the
 * time spent paused.
 */
#include "platform/audio/Audio.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace vt {
namespace {
AudioService& st() { return AudioService::current(); }
}  // namespace

void Audio::setMasterMute(bool on) { st().mute = on; }
bool Audio::masterMute() { return st().mute; }
void Audio::setMasterVolume(float v) { st().volume = std::clamp(v, 0.0f, 1.0f); }
float Audio::masterVolume() { return st().volume; }

void Audio::setPaused(bool on) {
  AudioService& s = st();
  // Repeating the current state must not restart pausedAt.
  if (on == s.paused) return;
  if (on) s.pausedAt = Time::unscaledTime();
  else s.pausedTotal += Time::unscaledTime() - s.pausedAt;
  s.paused = on;
}
bool Audio::paused() { return st().paused; }

double Audio::clock() {
  const AudioService& s = st();
  // Pausing at 10 and resuming at 14 makes pausedTotal 4: the clock reads 10 throughout the pause
  // and 11 at frame time 15.
  return (s.paused ? s.pausedAt : Time::unscaledTime()) - s.pausedTotal;
}

void Audio::reset() {
  AudioService& s = st();
  s.mute = false;
  s.volume = 1;
  s.paused = false;
  s.pausedAt = 0;
  s.pausedTotal = 0;
}

}  // namespace vt
