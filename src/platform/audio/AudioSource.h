#pragma once
// A sound output on an entity. It plays its own clip (once or looped) and any
// number of overlapping one-shots, with the source's volume, pitch and mute.
// Playback is followed on the sound clock (Audio::clock), so isPlaying and
// time work the same with or without an output device; the audio system turns
// what is sounding into real output.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Service.h"

namespace vt {

class AudioSource : public Component {
  VT_COMPONENT(AudioSource)

  AudioClip clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed, 0 to 8; 2 plays an octave up in half the time
  bool loop = false;
  bool playOnAwake = true;  // plays clip when the source is created or shown
  bool mute = false;        // keeps playing, silently

  AudioSource();
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  // Starts clip from its beginning (restarting it if it was playing).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Holds everything on this source where it is; UnPause or Play carries on.
  void Pause();
  void UnPause();
  // Plays a clip once over whatever this source is already playing.
  void PlayOneShot(const AudioClip& c, float volumeScale = 1);

  // Whether the clip or any one-shot is still sounding (false while paused).
  bool isPlaying() const;
  // Seconds into the clip (within the current turn when looping).
  float time() const;
  // Sounds currently on this source: the clip and the one-shots.
  size_t voiceCount() const;

  void OnEnable() override;
  void OnDisable() override;

  // ---- for the audio system
  struct Voice {
    uint64_t id = 0;
    AudioClip clip;
    float volumeScale = 1;
    bool main = false;  // the source's own clip (loops with `loop`); else a one-shot
    double pos0 = 0;    // seconds into the clip at sound time t0
    double t0 = 0;
    float rate = 1;     // pitch in effect since t0
  };
  // Every source alive, in creation order.
  static const std::vector<AudioSource*>& all();
  // Drops finished sounds and returns those still sounding.
  const std::vector<Voice>& voices() const;
  bool paused() const { return paused_; }
  // Seconds into the voice's clip now (unbounded for a looping clip).
  double position(const Voice& v) const;
  bool looping(const Voice& v) const { return v.main && loop; }
  // Gain of a voice before the master volume.
  float gainOf(const Voice& v) const;
  // Pitch as the source applies it (clamped to what outputs can play).
  float effectivePitch() const;
  static constexpr float kMaxPitch = 8;

 private:
  void update() const;  // follows pitch and loop changes, drops finished sounds
  double now() const;

  mutable std::vector<Voice> voices_;
  mutable bool lastLoop_ = false;
  bool paused_ = false;
  double pausedAt_ = 0;
};

// The live sources and their voice numbers, owned by the runtime.
struct AudioSourceService : Service<AudioSourceService> {
  std::vector<AudioSource*> sources;
  uint64_t nextVoice = 1;
};

}  // namespace vt
