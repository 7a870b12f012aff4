#pragma once
// The runtime's sound settings: master volume and mute, and a pause of all
// sound (for a minimised window). Sound time follows the frame clock (real
// time, not the game's time scale) and stands still while paused, so whether
// a source is playing is known with or without an output device.
#include "platform/core/Service.h"

namespace vt {

class Audio {
 public:
  static void setMasterMute(bool on);
  static bool masterMute();
  // 0..1; values outside are clamped.
  static void setMasterVolume(float v);
  static float masterVolume();
  // Pauses every sound where it is; resuming carries on from there.
  static void setPaused(bool on);
  static bool paused();
  // Seconds of sound time.
  static double clock();
  // Tests: unmuted, full volume, not paused.
  static void reset();
};

// The sound settings in use, owned by the runtime.
struct AudioService : Service<AudioService> {
  bool mute = false;
  float volume = 1;
  bool paused = false;
  double pausedAt = 0;     // frame clock when the pause began
  double pausedTotal = 0;  // frame-clock seconds spent paused before now
};

}  // namespace vt
