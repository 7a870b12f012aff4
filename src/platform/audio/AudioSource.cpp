/*
 * Tracks what a source is playing as a list of voices whose positions are computed from the sound
 * clock when asked for. A voice stores a start position, a start time and a rate; changes of pitch
 * or loop are noticed lazily, when the voices are next read or a new one is started, and the voice
 * is then rebased at the current time. Pausing freezes the source's own time, and resuming shifts
 * the start times by the length of the pause. Finished voices are removed in the same lazy step.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"

namespace vt {

VT_REGISTER(AudioSource) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute)
      .method("Play", &AudioSource::Play)
      .method("Stop", &AudioSource::Stop)
      .method("Pause", &AudioSource::Pause)
      .method("UnPause", &AudioSource::UnPause);
}

namespace {
std::vector<AudioSource*>& registry() { return AudioSourceService::current().sources; }
uint64_t newVoiceId() { return AudioSourceService::current().nextVoice++; }
}  // namespace

AudioSource::AudioSource() { registry().push_back(this); }

// A copy takes the settings, not what the original is playing.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute) {
  registry().push_back(this);
}

AudioSource::~AudioSource() {
  if (AudioSourceService* s = AudioSourceService::find()) std::erase(s->sources, this);
}

const std::vector<AudioSource*>& AudioSource::all() { return registry(); }

double AudioSource::now() const { return paused_ ? pausedAt_ : Audio::clock(); }

double AudioSource::position(const Voice& v) const { return v.pos0 + (now() - v.t0) * v.rate; }

float AudioSource::effectivePitch() const {
  // Written as a negated test so that NaN gives 0 as well as negative pitch.
  if (!(pitch >= 0)) return 0;
  return std::min(pitch, kMaxPitch);
}

float AudioSource::gainOf(const Voice& v) const {
  if (mute) return 0;
  float vol = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  return vol * std::max(v.volumeScale, 0.0f);
}

void AudioSource::update() const {
  const double t = now();
  const float rate = effectivePitch();
  for (Voice& v : voices_)
    if (v.rate != rate) {
      // Must come before t0 and rate change, since position() reads them. At rate 1 for 3 s, then
      // 2: pos0 becomes 3 and the voice is at 7 two seconds later.
      v.pos0 = position(v);
      v.t0 = t;
      v.rate = rate;
    }
  if (lastLoop_ != loop) {
    // Turning the loop off lets the current turn finish; turning it on keeps going from here.
    for (Voice& v : voices_)
      if (v.main && v.clip.length() > 0) {
        // Drops completed turns: at 23 s in a 10 s clip the position becomes 3, so the voice has 7
        // s left instead of counting as finished.
        v.pos0 = std::fmod(position(v), static_cast<double>(v.clip.length()));
        v.t0 = t;
      }
    lastLoop_ = loop;
  }
  std::erase_if(voices_, [this](const Voice& v) {
    return !looping(v) && position(v) >= v.clip.length() - 1e-9;
  });
}

const std::vector<AudioSource::Voice>& AudioSource::voices() const {
  update();
  return voices_;
}

void AudioSource::Play() {
  if (!clip.valid()) return;
  // Resumes any paused one-shots too; they stay when the main voice is replaced below.
  UnPause();
  update();
  std::erase_if(voices_, [](const Voice& v) { return v.main; });
  Voice v;
  v.id = newVoiceId();
  v.clip = clip;
  v.main = true;
  v.t0 = now();
  v.rate = effectivePitch();
  voices_.push_back(std::move(v));
  lastLoop_ = loop;
}

void AudioSource::Stop() {
  voices_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_) return;
  update();
  pausedAt_ = Audio::clock();
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  const double shift = Audio::clock() - pausedAt_;
  for (Voice& v : voices_) v.t0 += shift;
  paused_ = false;
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
  if (!c.valid()) return;
  update();
  Voice v;
  v.id = newVoiceId();
  v.clip = c;
  v.volumeScale = std::isfinite(volumeScale) ? volumeScale : 0.0f;
  // While paused, now() is the moment of the pause, so the shot waits at its beginning until
  // UnPause() shifts t0.
  v.t0 = now();
  v.rate = effectivePitch();
  voices_.push_back(std::move(v));
}

bool AudioSource::isPlaying() const { return !paused_ && !voices().empty(); }

float AudioSource::time() const {
  for (const Voice& v : voices())
    if (v.main) {
      double p = position(v);
      double len = v.clip.length();
      if (looping(v) && len > 0) p = std::fmod(p, len);
      return static_cast<float>(std::clamp(p, 0.0, len));
    }
  return 0;
}

size_t AudioSource::voiceCount() const { return voices().size(); }

void AudioSource::OnEnable() {
  if (playOnAwake && clip.valid()) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace vt
