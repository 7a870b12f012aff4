/*
 * Once a frame, mirrors the voices held by the audio sources onto a limited pool of OpenAL
 * sources. Opening creates the device, context and pool; sync then starts outputs for voices it
 * has not met, updates the running ones and takes back those whose voices have gone. The sources
 * keep their own time, so a sound that starts late or loses its output does not change what they
 * report. Builds lacking the OpenAL headers get a second set of the same methods that yields
 * silence.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#if defined(__EMSCRIPTEN__)
#define VT_OPENAL 1
#include "platform/audio/internal/alext_web.h"
#elif __has_include(<AL/al.h>) && __has_include(<AL/alc.h>) && __has_include(<AL/alext.h>)
#define VT_OPENAL 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#else
#define VT_OPENAL 0
#endif

namespace vt {

namespace {
[[maybe_unused]] const bool registered = Systems::add(
    "audio", AudioSystem::kOrder, [](const AppConfig& cfg) -> std::unique_ptr<EngineSystem> {
      if (cfg.headless) return nullptr;                // headless: no device at all
      if (Engine::get().quitting()) return nullptr;    // the program is already on its way out
      return std::make_unique<AudioSystem>();
    });

// The sound libraries report a missing device on standard error themselves
// (alsa-lib through its error handler, OpenAL Soft through its log); the one
// line we write says it for them.
#if !defined(__EMSCRIPTEN__)
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

void quietSoundLibraries() {
#if !defined(__EMSCRIPTEN__)  // the browser's audio has neither library
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // a level chosen by the user stays
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  // The same library OpenAL Soft loads for its ALSA output, kept loaded.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&quietAlsa);
#endif
}
}  // namespace

#if VT_OPENAL

// Between calls, an output source made by open is in exactly one place, either idle or the playing
// map, so close can find it again.
struct AudioSystem::Impl {
  struct Playing {
    ALuint source = 0;
    bool loops = false;
    long order = 0;  // when it got its output voice: older one-shots give theirs up first
  };
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  float maxPitch = 10;
  std::vector<ALuint> idle;
  std::unordered_map<uint64_t, Playing> playing;  // by voice id
  std::unordered_set<uint64_t> dropped;           // voices that lost their output voice: stay silent
  // A stored 0 marks a clip whose upload failed, so it is neither retried nor logged again each
  // frame.
  std::unordered_map<uint64_t, ALuint> buffers;   // by clip id
  long counter = 0;

  // Returns false as soon as a step fails and leaves what it has made so far in the members; the
  // constructor then calls close to release it.
  bool open(Output output) {
    if (output == Output::Loopback) {
      if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
      auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      if (!openLoop || !renderSamples) return false;
      device = openLoop(nullptr);
      if (!device) return false;
      const ALCint attrs[] = {ALC_FREQUENCY, AudioClip::kFrequency, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, 0};
      context = alcCreateContext(device, attrs);
    } else {
      device = alcOpenDevice(nullptr);
      if (!device) return false;
      context = alcCreateContext(device, nullptr);
    }
    if (!context || !alcMakeContextCurrent(context)) return false;
    // Starts at the clip rate so that a query that writes nothing still leaves a usable value. An
    // output running at twice the clip rate allows a pitch of 20.
    ALCint rate = AudioClip::kFrequency;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    // Outputs resample by at most a factor of ten.
    if (rate > 0) maxPitch = 10.0f * static_cast<float>(rate) / AudioClip::kFrequency;
    // Clears any earlier error, so that the check in the loop speaks only of alGenSources. A
    // device that offers fewer sources than asked for is used with those it gave.
    alGetError();
    for (int i = 0; i < kMaxVoices; ++i) {
      ALuint s = 0;
      alGenSources(1, &s);
      if (alGetError() != AL_NO_ERROR) break;
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0, 0, 0);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0);
      idle.push_back(s);
    }
    return !idle.empty();
  }

  // Sources go first, since a buffer still attached to one cannot be deleted, then buffers,
  // context and device. Copes with an open that stopped halfway, and the null context it leaves
  // makes hasOutput false.
  void close() {
    for (auto& [id, p] : playing) idle.push_back(p.source);
    playing.clear();
    for (ALuint s : idle) {
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
      alDeleteSources(1, &s);
    }
    idle.clear();
    for (auto& [id, b] : buffers) alDeleteBuffers(1, &b);
    buffers.clear();
    if (context) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
  }

  ALuint bufferFor(const AudioClip& clip) {
    if (auto it = buffers.find(clip.id()); it != buffers.end()) return it->second;
    const auto& pcm = clip.samples();
    if (pcm.empty()) return 0;
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                 AudioClip::kFrequency);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b);
      Log::error("Cannot load the sound " + clip.name() + " into the audio output");
      buffers[clip.id()] = 0;
      return 0;
    }
    buffers[clip.id()] = b;
    return b;
  }

  // A free output voice, or the one of the oldest one-shot; 0 when all hold loops.
  ALuint take() {
    if (!idle.empty()) {
      ALuint s = idle.back();
      idle.pop_back();
      return s;
    }
    // Picks the lowest order among the outputs that do not loop: with orders 3 (looping), 5 and 8,
    // the one at 5 is stopped and reused.
    auto victim = playing.end();
    for (auto it = playing.begin(); it != playing.end(); ++it)
      if (!it->second.loops && (victim == playing.end() || it->second.order < victim->second.order)) victim = it;
    if (victim == playing.end()) return 0;
    ALuint s = victim->second.source;
    alSourceStop(s);
    // Remembered so that the next sync does not take the voice for a new one and start it again,
    // stealing yet another output.
    dropped.insert(victim->first);
    playing.erase(victim);
    return s;
  }

  void give(ALuint s) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    idle.push_back(s);
  }

  void sync() {
    alListenerf(AL_GAIN, Audio::masterMute() ? 0.0f : Audio::masterVolume());
    const bool allPaused = Audio::paused();
    std::unordered_set<uint64_t> seen;
    for (AudioSource* src : AudioSource::all()) {
      const auto& voices = src->voices();
      if (voices.empty()) continue;
      const bool hold = allPaused || src->paused();
      // OpenAL wants a pitch above zero, so a pitch of 0 becomes a very slow 0.001 here; the upper
      // bound comes from the output's rate.
      const float pitch = std::clamp(src->effectivePitch(), 0.001f, maxPitch);
      for (const AudioSource::Voice& v : voices) {
        seen.insert(v.id);
        const bool loops = src->looping(v);
        const float gain = src->gainOf(v);
        auto it = playing.find(v.id);
        if (it == playing.end()) {
          if (dropped.count(v.id)) continue;
          if (!v.clip.ready()) {
            v.clip.prepare();  // starts once rendered, at the point it has reached by then
            continue;
          }
          ALuint buffer = bufferFor(v.clip);
          if (!buffer) continue;
          // Joins the sound where its source says it is now, not at its beginning. A looping clip
          // of 2 s at position 5 s starts 1 s in.
          double pos = src->position(v);
          if (loops) pos = std::fmod(pos, static_cast<double>(v.clip.length()));
          const auto offset = static_cast<ALint>(pos * AudioClip::kFrequency);
          if (offset >= static_cast<ALint>(v.clip.sampleCount())) continue;
          // Left until after the checks above, since take may cut off another sound. When it finds
          // none to spare, the voice is not marked as dropped and is tried again next frame.
          ALuint s = take();
          if (!s) continue;
          alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
          alSourcei(s, AL_LOOPING, loops ? AL_TRUE : AL_FALSE);
          alSourcef(s, AL_GAIN, gain);
          alSourcef(s, AL_PITCH, pitch);
          alSourcei(s, AL_SAMPLE_OFFSET, std::max<ALint>(offset, 0));
          if (!hold) alSourcePlay(s);
          else alSourcePause(s);
          playing[v.id] = {s, loops, counter++};
          continue;
        }
        Playing& p = it->second;
        p.loops = loops;
        alSourcei(p.source, AL_LOOPING, loops ? AL_TRUE : AL_FALSE);
        alSourcef(p.source, AL_GAIN, gain);
        alSourcef(p.source, AL_PITCH, pitch);
        // Playing a source that is already playing, or has stopped, would restart it from the
        // beginning, so the state is asked first.
        ALint state = 0;
        alGetSourcei(p.source, AL_SOURCE_STATE, &state);
        if (hold && state == AL_PLAYING) alSourcePause(p.source);
        else if (!hold && state == AL_PAUSED) alSourcePlay(p.source);
      }
    }
    for (auto it = playing.begin(); it != playing.end();) {
      if (seen.count(it->first)) {
        ++it;
        continue;
      }
      give(it->second.source);
      it = playing.erase(it);
    }
    std::erase_if(dropped, [&](uint64_t id) { return !seen.count(id); });
  }
};

AudioSystem::AudioSystem(Output output) : impl_(std::make_unique<Impl>()) {
  quietSoundLibraries();
  if (!impl_->open(output)) {
    impl_->close();
    Log::info(output == Output::Loopback ? "No loopback audio output: sound is off"
                                         : "No audio device: sound is off");
    return;
  }
  // Turned on only with an output, and turned off under the same test in the destructor, before
  // close clears the context.
  AudioClip::setRenderAhead(true);
}

AudioSystem::~AudioSystem() {
  if (impl_->context) AudioClip::setRenderAhead(false);
  impl_->close();
}

bool AudioSystem::hasOutput() const { return impl_->context != nullptr; }

void AudioSystem::afterFrame() {
  if (impl_->context) impl_->sync();
}

int AudioSystem::voicesInUse() const { return static_cast<int>(impl_->playing.size()); }

std::vector<int16_t> AudioSystem::render(int frames) {
  // The zeros are what the caller gets when there is no loopback output to render from. 100 frames
  // give 200 values, left and right in turn.
  std::vector<int16_t> out(static_cast<size_t>(std::max(frames, 0)) * 2, 0);
  if (impl_->context && impl_->renderSamples && frames > 0) impl_->renderSamples(impl_->device, out.data(), frames);
  return out;
}

#else  // no OpenAL at build time: always silent

struct AudioSystem::Impl {};

AudioSystem::AudioSystem(Output) : impl_(std::make_unique<Impl>()) {
  Log::info("No audio device: sound is off");
}
AudioSystem::~AudioSystem() = default;
bool AudioSystem::hasOutput() const { return false; }
void AudioSystem::afterFrame() {}
int AudioSystem::voicesInUse() const { return 0; }
std::vector<int16_t> AudioSystem::render(int frames) {
  return std::vector<int16_t>(static_cast<size_t>(std::max(frames, 0)) * 2, 0);
}

#endif

}  // namespace vt
