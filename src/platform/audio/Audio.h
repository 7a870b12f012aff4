#pragma once
// Process-wide sound settings: master volume and mute, and a pause of all
// sound (for a minimised window). Sound time follows the frame clock (real
// time, not the game's time scale) and stands still while paused, so whether
// a source is playing is known with or without an output device.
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

}  // namespace vt
