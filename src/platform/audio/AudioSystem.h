#pragma once
// The engine system that turns what the audio sources are playing into real
// output through OpenAL: a pool of at most 64 output voices, one buffer per
// clip, gains, pitches, loops, pauses. With no device it stays silent after
// one info line; under --headless it is not created at all (sources still
// follow their clips on the sound clock).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"

namespace vt {

class AudioSystem : public EngineSystem {
 public:
  enum class Output {
    Device,    // the default output device
    Loopback,  // rendered on request with render() (tests)
  };
  static constexpr int kMaxVoices = 64;
  static constexpr int kOrder = 90;  // after the render system

  explicit AudioSystem(Output output = Output::Device);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;

  // Whether an output opened.
  bool hasOutput() const;
  // Brings the output in line with the sources (run after every frame).
  void afterFrame() override;
  // Output voices in use now.
  int voicesInUse() const;
  // Loopback only: the next frames of output, stereo 16-bit interleaved at 44.1 kHz.
  std::vector<int16_t> render(int frames);
  using EngineSystem::render;  // the frame's render phase (nothing to draw)

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vt
