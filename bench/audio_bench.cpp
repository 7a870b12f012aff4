// Audio costs: synthesising the game's sounds, the per-frame bookkeeping of
// many sources, and bringing a full output pool in line each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "Fresh.h"
#include "Samples.h"

using namespace vt;

namespace {

// Frames of the benchmark's engine (bench::Fresh: fixed frames of 1/300 s).
struct Frames {
  ~Frames() { World::get().unload(true); }
  void frame() { Engine::get().frame(); }
};

// Renders one recipe from scratch (no cache): the cost of a clip's first use.
void BM_RenderSound(benchmark::State& state, const char* name) {
  vt::bench::Fresh fresh;
  std::string err;
  AudioClip loaded = AudioClip::tryLoad(name, err);
  if (!loaded.valid()) {
    state.SkipWithError(err.c_str());
    return;
  }
  std::ifstream in(Assets::path(std::string("sounds/") + name + ".json"));
  std::stringstream ss;
  ss << in.rdbuf();
  synth::Recipe r;
  synth::parseRecipe(ss.str(), name, r, err);
  {
    vt::bench::Samples t(state);
    for (auto _ : state) {
      auto s = t.time();
      benchmark::DoNotOptimize(synth::render(r));
    }
  }
  state.counters["audio_s"] = loaded.length();
}
BENCHMARK_CAPTURE(BM_RenderSound, knife_hit, "knife/knife_hit")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderSound, level_win, "knife/level_win")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderSound, explosion, "sandbox/explosion")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderSound, music, "sandbox/music")->Unit(benchmark::kMillisecond);

// Every recipe in the folder, parsed and rendered: the whole sound set's first use.
void BM_RenderAllSounds(benchmark::State& state) {
  vt::bench::Fresh fresh;
  std::vector<synth::Recipe> recipes;
  for (const std::string& name : AudioClip::available()) {
    std::ifstream in(Assets::path("sounds/" + name + ".json"));
    std::stringstream ss;
    ss << in.rdbuf();
    synth::Recipe r;
    std::string err;
    if (synth::parseRecipe(ss.str(), name, r, err)) recipes.push_back(std::move(r));
  }
  vt::bench::Samples t(state);
  for (auto _ : state) {
    auto s = t.time();
    for (const auto& r : recipes) benchmark::DoNotOptimize(synth::render(r));
  }
  state.counters["sounds"] = static_cast<double>(recipes.size());
}
BENCHMARK(BM_RenderAllSounds)->Unit(benchmark::kMillisecond);

AudioClip tone(float seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * AudioClip::kFrequency));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(5000 * std::sin(i * 0.05));
  return AudioClip::fromSamples("bench/tone", std::move(s));
}

// A frame with many sources, each starting a one-shot and being asked whether it plays
// (what the sandbox's sound controller does), with no output device.
void BM_SourcesPerFrame(benchmark::State& state) {
  vt::bench::Fresh fresh;
  Frames w;
  const int n = static_cast<int>(state.range(0));
  AudioClip c = tone(0.3f);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < n; ++i) {
    auto* s = World::get().createEntity("S")->AddComponent<AudioSource>();
    s->playOnAwake = false;
    sources.push_back(s);
  }
  vt::bench::Samples t(state);
  for (auto _ : state) {
    auto timer = t.time();
    for (AudioSource* s : sources) {
      if (!s->isPlaying()) s->PlayOneShot(c);
    }
    w.frame();
  }
}
BENCHMARK(BM_SourcesPerFrame)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

// The output system bringing a full pool of voices in line each frame (loopback device).
void BM_OutputSyncFullPool(benchmark::State& state) {
  vt::bench::Fresh fresh;
  Frames w;
  AudioSystem sys(AudioSystem::Output::Loopback);
  if (!sys.hasOutput()) {
    state.SkipWithError("no loopback device");
    return;
  }
  Engine::get().addSystem(&sys, AudioSystem::kOrder);
  AudioClip c = tone(2.0f);
  auto* s = World::get().createEntity("S")->AddComponent<AudioSource>();
  s->playOnAwake = false;
  for (int i = 0; i < AudioSystem::kMaxVoices; ++i) s->PlayOneShot(c, 0.01f);
  {
    vt::bench::Samples t(state);
    for (auto _ : state) {
      auto timer = t.time();
      if (!s->isPlaying())
        for (int i = 0; i < AudioSystem::kMaxVoices; ++i) s->PlayOneShot(c, 0.01f);
      sys.afterFrame();
      w.frame();
    }
  }
  Engine::get().removeSystem(&sys);
  World::get().unload(true);
}
BENCHMARK(BM_OutputSyncFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
