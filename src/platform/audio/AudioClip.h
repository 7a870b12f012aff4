#pragma once
// A sound clip: a named sound under assets/sounds ("knife/hit" is
// sounds/knife/hit.json), synthesised from its recipe. Clips are values that
// share one cached copy of their data; the samples (16-bit mono PCM at
// 44.1 kHz) are rendered the first time anything asks for them, while the
// length is known as soon as the recipe is read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Service.h"

namespace vt {

class AudioClip {
 public:
  static constexpr int kFrequency = 44100;

  AudioClip() = default;

  // The clip of that name, read once and cached. Unknown or bad: an invalid
  // clip and one error line in the log.
  static AudioClip load(const std::string& name);
  // The same, reporting the problem in error instead of the log.
  static AudioClip tryLoad(const std::string& name, std::string& error);
  // A clip from recipe text (tools and tests); file names the text in errors.
  static AudioClip fromRecipe(const std::string& name, const std::string& recipeJson, std::string& error,
                              const std::string& file = "recipe");
  // A clip from ready samples at 44.1 kHz (tests).
  static AudioClip fromSamples(const std::string& name, std::vector<int16_t> samples, bool loops = false);
  // Names of every recipe under assets/sounds, sorted ("knife/hit", ...).
  static std::vector<std::string> available();
  // Forgets cached clips (tests that change the asset folder).
  static void clearCache();

  const std::string& name() const;
  bool valid() const { return data_ != nullptr; }
  // Seconds at pitch 1.
  float length() const;
  // Number of samples.
  size_t sampleCount() const;
  // True for sounds made to repeat seamlessly (music, loops).
  bool madeToLoop() const;
  // The PCM samples, rendered on first use (waiting for a render under way).
  const std::vector<int16_t>& samples() const;
  // Whether the samples are rendered, so samples() returns at once.
  bool ready() const;
  // Starts rendering the samples on the background worker; returns at once.
  void prepare() const;
  // While on, every clip is prepared as soon as it is loaded (an output is open).
  static void setRenderAhead(bool on);
  // Unique for each distinct clip data (cache keys for output buffers).
  uint64_t id() const;

  bool operator==(const AudioClip& o) const { return data_ == o.data_; }

  struct Data;

 private:
  friend class ClipWorker;
  static void renderNow(Data& d);
  std::shared_ptr<Data> data_;
};

// The clips loaded and their background renderer, owned by the runtime. When
// it ends, the render under way finishes and the rest of the queue is dropped.
class AudioClipService : public Service<AudioClipService> {
 public:
  AudioClipService();
  ~AudioClipService();
  struct State;
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// Scene data: a clip is its name as a string ("knife/hit"), or null for none.
template <>
struct Codec<AudioClip> {
  static constexpr const char* kind = "a sound name";
  static void read(const json& j, AudioClip& v, LoadContext& c);
};

// Writes samples as a 16-bit mono WAV file; false when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate = AudioClip::kFrequency);

}  // namespace vt
