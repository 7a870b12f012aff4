// Engine core: a frame of many ticking components, spawning and removing a
// template, loading a scene, and a preference set with its commit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "Fresh.h"
#include "Samples.h"

using namespace vt;
using vt::bench::Samples;

namespace vt::bench {

// The cheapest real tick: reads the clock and moves its entity.
class Spinner : public Component {
  VT_COMPONENT(Spinner)
  float speed = 1;
  void Update() override { entity().Rotate({0, 0, speed * Time::deltaTime()}); }
};
// Registration lets scene text name the component: the JSON below asks for "type": "Spinner" and
// can set its "speed".
VT_REGISTER(Spinner) { t.field("speed", &Spinner::speed); }

// Empties the world of the benchmark's engine (bench::Fresh) between parts of a benchmark.
void freshWorld() {
  World::get().unload(true);
  World::get().flushRemovals();
}

}  // namespace vt::bench

static void BM_FrameOfTickingComponents(benchmark::State& state) {
  vt::bench::Fresh fresh;
  bench::freshWorld();
  for (int i = 0; i < state.range(0); ++i) World::get().createEntity("e")->AddComponent<bench::Spinner>();
  Engine::get().frame();  // Starts
  {
    // The inner block ends the sampler's life right after the loop, so its percentiles are written
    // before the world is emptied.
    Samples t(state);
    for (auto _ : state) {
      auto s = t.time();
      Engine::get().frame();
    }
  }
  // Counts one item per entity per frame: 10 iterations at Arg(1000) make 10000 items, so the rate
  // reads as component updates per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  bench::freshWorld();
}
BENCHMARK(BM_FrameOfTickingComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_SpawnAndRemoveTemplate(benchmark::State& state) {
  vt::bench::Fresh fresh;
  bench::freshWorld();
  // One copy is six entities on three levels (Level; Log, Knife1, Knife2, Apple; Half), of which
  // Level and Log tick. With "entities" empty, the scene itself adds only the template.
  SceneLoader::loadText(R"({"templates": [{"name": "Level", "components": [{"type": "Spinner"}],
    "children": [{"name": "Log", "components": [{"type": "Spinner"}]},
                 {"name": "Knife1"}, {"name": "Knife2"}, {"name": "Apple", "children": [{"name": "Half"}]}]}],
    "entities": []})", "bench.json");
  Entity* tmpl = nullptr;
  // The isTemplate test keeps an ordinary entity that is also called Level from being picked.
  World::get().forEachEntity([&](Entity& e) { if (e.name == "Level" && e.isTemplate()) tmpl = &e; });
  Samples t(state);
  for (auto _ : state) {
    auto s = t.time();
    Entity* copy = Instantiate(tmpl);
    Destroy(copy);
    // The frame runs inside the timed scope, so work that spawning or removal leaves to the frame
    // is counted too.
    Engine::get().frame();
  }
  bench::freshWorld();
}
BENCHMARK(BM_SpawnAndRemoveTemplate)->Unit(benchmark::kMicrosecond);

static void BM_SceneLoad(benchmark::State& state) {
  vt::bench::Fresh fresh;
  std::string scene = R"({"entities": [)";
  // Builds 200 roots with one child each, 400 entities in all; the comma goes before every entry
  // but the first.
  for (int i = 0; i < 200; ++i)
    scene += std::string(i ? "," : "") + R"({"name": "E)" + std::to_string(i) +
             R"(", "position": [1, 2, 0], "components": [{"type": "Spinner", "speed": 2}], "children": [{"name": "C"}]})";
  scene += "]}";
  {
    Samples t(state);
    for (auto _ : state) {
      // Clearing the previous iteration's scene stays out of both clocks: the benchmark's is
      // paused, and the sample starts only after it resumes.
      state.PauseTiming();
      bench::freshWorld();
      state.ResumeTiming();
      auto s = t.time();
      benchmark::DoNotOptimize(SceneLoader::loadText(scene, "bench.json"));
    }
  }
  bench::freshWorld();
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMicrosecond);

static void BM_PrefsSet(benchmark::State& state) {
  vt::bench::Fresh fresh;
  namespace fs = std::filesystem;
  // The process id in the name keeps benchmark runs going on at the same time out of each other's
  // store.
  const fs::path dir = fs::temp_directory_path() / ("vt-bench-prefs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Prefs::open((dir / "prefs.sqlite").string());
  int v = 0;
  {
    Samples t(state);
    for (auto _ : state) {
      auto s = t.time();
      // The value grows on each pass, so no set repeats the number stored before it.
      Prefs::SetInt("coins", ++v);
    }
  }
  // The store is closed before its directory is deleted from under it.
  Prefs::close();
  fs::remove_all(dir);
}
// Takes the repetitions' values and sorts a copy, as the input is const. An even count gives the
// upper middle one: 1, 2, 3, 4 yields index 2, which is 3.
BENCHMARK(BM_PrefsSet)->Unit(benchmark::kMicrosecond)->ComputeStatistics("median", [](const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[s.size() / 2];
});
