// Rendering speed offscreen (540 x 960): 500 sprites and a full UI panel, drawn
// the plain way (every quad in order, blended and filtered) and the way the
// renderer draws them; what the rasteriser alone costs for the same pixels; the
// cost of a draw call; and the real program's start to its first drawn frame.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "Fresh.h"
#include "Samples.h"
#include "Worlds.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/render/internal/Backend.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/physics/Physics2D.h"
#include "platform/input/UiSystem.h"
#include "platform/ui/EventSystem.h"
#include "app/KnifeBot.h"
#include "app/SandboxBot.h"

extern char** environ;

namespace {
using namespace vt;
using vt::bench::Samples;

// This thread's processor time in milliseconds (what it ran, not what it waited).
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void drawCounters(benchmark::State& state) {
  const gfx::FrameCounters c = gfx::lastFrameCounters();
  state.counters["batches"] = c.batches;
  state.counters["blended_kpx"] = c.blendedPx / 1000;
  state.counters["opaque_kpx"] = c.opaquePx / 1000;
  state.counters["hidden"] = c.hidden;
}

// A store-like panel: a sliced panel, a title, a 4 x 5 grid of buttons with labels, a bar.
std::string panelScene() {
  std::string items;
  for (int i = 0; i < 20; ++i) {
    int x = (i % 4) * 220 - 330, y = 420 - (i / 4) * 220;
    items += R"(,{"name": "Item)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) + "," + std::to_string(y) +
             R"(], "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
               {"type": "Image", "sprite": "ui/button_blue", "imageType": "sliced"}, {"type": "Button"}],
              "children": [{"name": "Price", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Text", "text": ")" + std::to_string((i + 1) * 100) + R"(", "fontSize": 44, "bold": true, "color": [1, 1, 1, 1]}]}]})";
  }
  return R"({"entities": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 4.8}]},
    {"name": "Backdrop", "position": [0, 0, 5], "scale": [0.5, 0.5, 1],
     "components": [{"type": "SpriteRenderer", "sprite": "ui/bg_green", "sortingOrder": -10}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [1000, 1500]},
        {"type": "Image", "sprite": "ui/panel", "imageType": "sliced"}], "children": [
        {"name": "Title", "position": [0, 640], "components": [{"type": "RectTransform", "sizeDelta": [900, 120]},
          {"type": "Text", "text": "Weapon Store", "fontSize": 80, "bold": true}]},
        {"name": "Bar", "position": [0, -660], "components": [{"type": "RectTransform", "sizeDelta": [800, 60]},
          {"type": "Image", "sprite": "ui/bar_back", "imageType": "sliced"}], "children": [
          {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.6, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "sprite": "ui/bar_fill", "imageType": "sliced"}]}]})" +
         items + "]}]}]}";
}

// Frames drawn the renderer's way and the plain way in turn (so a busy machine
// slows both alike): the renderer's figures as p50/p99/max, the plain way's as
// plain_p50_ms and plain_p99_ms.
void BM_500SpritesAndPanel(benchmark::State& state) {
  vt::bench::Fresh fresh;
  Renderer* r = fresh.renderer();
  if (!r) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  Prefs::open(":memory:");
  World::get().unload(true);
  if (!SceneLoader::loadText(panelScene(), "bench.json")) {
    state.SkipWithError("bad bench scene");
    return;
  }
  const char* sprites[] = {"ui/white", "ui/dot_soft", "ui/chooser_knife", "ui/button_green", "ui/chooser_sandbox"};
  std::vector<Entity*> es;
  for (int i = 0; i < 500; ++i) {
    Entity* e = World::get().createEntity("S" + std::to_string(i));
    e->setPosition({float((i * 37) % 50) / 10.0f - 2.5f, float((i * 53) % 90) / 10.0f - 4.5f, float(i % 7)});
    auto* sr = e->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::load(sprites[i % 5]);
    // About 40 pixels across, the size of a knife, a coin or a bullet here.
    float k = 0.4f / std::max(sr->sprite.size().x, sr->sprite.size().y);
    e->setLocalScale({k, k, 1});
    sr->sortingOrder = i % 3;
    es.push_back(e);
  }
  for (int i = 0; i < 3; ++i) r->drawFrame();  // rasterise every texture once
  gfx::FrameCounters plainCounters;
  std::vector<double> plain;
  {
    Samples t(state);
    float angle = 0;
    for (auto _ : state) {
      angle += 1.5f;
      for (size_t i = 0; i < es.size(); ++i) es[i]->setLocalEulerAngles({0, 0, angle + float(i)});
      gfx::setPlainDrawing(true);
      auto p0 = std::chrono::steady_clock::now();
      r->drawFrame();
      gfx::finish();  // count the rasteriser's work in the frame that asked for it
      plain.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p0).count());
      plainCounters = gfx::lastFrameCounters();
      gfx::setPlainDrawing(false);
      auto s = t.time();
      r->drawFrame();
      gfx::finish();
    }
  }
  drawCounters(state);
  state.counters["plain_p50_ms"] = Samples::percentile(plain, 50);
  state.counters["plain_p99_ms"] = Samples::percentile(plain, 99);
  state.counters["plain_batches"] = plainCounters.batches;
  World::get().unload(true);
}
BENCHMARK(BM_500SpritesAndPanel)->Iterations(1000)->Unit(benchmark::kMillisecond);

// One play of a real scene in the engine, from its start, in blocks of frames
// drawn three ways in turn: the renderer's way, every frame whole and the plain
// way. Optionally a button bound to `click` is pressed first (to get from a menu
// into play); `bot` plays it (1 knife, 2 weapon range, as with --bot).
// The floor: each block of the renderer's frames is recorded (the quads with
// their textures, places and order) and drawn again at once with SDL alone,
// every quad whole, with no engine.
struct ScenePlay {
  // The renderer's frames in the order played (past the first two of each
  // block): length, less the driver's time (showing the frame and waiting for
  // the rasteriser), the main thread's processor time less the GL driver's on
  // it while showing the frame and less recording the frame for the floor (the
  // main thread's own work, without the time the machine gave to others), and
  // the driver's time.
  std::vector<double> ms, own, ownCpu, driver;
  std::vector<double> whole, plain, floor;
  std::string error;
};

ScenePlay playScene(const char* scene, const char* click, int bot, long frames) {
  ScenePlay out;
  vt::bench::Fresh fresh;
  Renderer* r = fresh.renderer();
  if (!r) {
    out.error = "no offscreen renderer";
    return out;
  }
  Prefs::open(":memory:");
  UiSystem ui;
  Engine::get().addSystem(&ui, UiSystem::kOrder);
  Engine::get().addSystem(r, -100);
  KnifeBot knifeBot;
  SandboxBot sandboxBot;
  if (bot == 1) Engine::get().addSystem(&knifeBot, KnifeBot::kOrder);
  if (bot == 2) Engine::get().addSystem(&sandboxBot, SandboxBot::kOrder);
  Log::capture(true);
  if (!SceneLoader::loadFile(Assets::path(std::string("scenes/") + scene + ".json"))) {
    out.error = "the scene does not load";
    return out;
  }
  for (int i = 0; i < 10; ++i) Engine::get().frame();
  if (*click && !EventSystem::ClickBound(click, std::nullopt)) {
    out.error = std::string("no button bound to ") + click + " in the scene";
    return out;
  }
  for (int i = 0; i < 300; ++i) Engine::get().frame();  // the first second: textures, layout
  constexpr int kBlock = 60;
  auto since = [](std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  for (long n = 0; n < frames; ++n) {
    const int way = static_cast<int>(n / kBlock % 3);
    const long inBlock = n % kBlock;
    const bool settled = inBlock >= 2;  // the first frames of a block follow another way
    gfx::setPlainDrawing(way == 2);
    gfx::setWholeFrames(way == 1);
    if (way == 0 && inBlock == 2) gfx::recordFrames(true);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadCpuMs();
    Engine::get().frame();
    // Recording the frame for the floor is the benchmark's work, not the frame's.
    const double ms = since(t0) - gfx::lastFrameCounters().recordMs, cpu = threadCpuMs() - c0;
    if (way == 0 && inBlock == kBlock - 1) {  // the floor: the block's frames again, SDL alone
      gfx::recordFrames(false);
      for (size_t i = 0; i < gfx::recordedFrameCount(); ++i) {
        const auto f0 = std::chrono::steady_clock::now();
        gfx::drawRecordedFrame(i);
        out.floor.push_back(since(f0));
      }
      gfx::dropRecordedFrames();
    }
    if (!settled) continue;
    if (way == 0) {
      const gfx::FrameCounters& c = gfx::lastFrameCounters();
      out.ms.push_back(ms);
      out.own.push_back(std::max(0.0, ms - c.driverMs));
      out.ownCpu.push_back(std::max(0.0, cpu - c.driverCpuMs - c.recordCpuMs));
      out.driver.push_back(c.driverMs);
    } else {
      (way == 1 ? out.whole : out.plain).push_back(ms);
    }
  }
  gfx::recordFrames(false);
  gfx::dropRecordedFrames();
  gfx::setPlainDrawing(false);
  gfx::setWholeFrames(false);
  return out;
}

// A scene played `plays` times from its start, each play `frames` frames: the
// figures of each play, the median of each over the plays (p50_ms, p99_ms,
// max_ms for the renderer's way; whole_p50_ms, whole_p99_ms, whole_max_ms;
// plain_p50_ms, plain_p99_ms; floor_p50_ms, floor_p99_ms, floor_max_ms;
// own_p50_ms, own_p99_ms: less the driver's time; own_cpu_p50_ms,
// own_cpu_p99_ms; the slowest frame taken apart: max_own_ms, max_driver_ms,
// max_own_cpu_ms).
// Every play does the same work frame by frame (fixed frames, the same seeds),
// so a frame's least length over the plays is its own cost, and what the
// machine adds at random (a stall of the rasteriser's threads, the host's other
// work slowing ours) falls on one play, not on the frame: least_p50_ms,
// least_p99_ms, least_max_ms and least_own_cpu_p50_ms, least_own_cpu_p99_ms are
// worked out from each frame's least over the plays.
void BM_SceneFrames(benchmark::State& state, const char* scene, const char* click, int bot, long frames, int plays) {
  std::vector<ScenePlay> runs;
  std::string error;
  for (auto _ : state)
    for (int k = 0; k < plays && error.empty(); ++k) {
      runs.push_back(playScene(scene, click, bot, frames));
      error = runs.back().error;
    }
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto median = [&](auto figure) { return Samples::median(runs, figure); };
  auto pct = [](const std::vector<double> ScenePlay::*of, double q) {
    return [of, q](const ScenePlay& p) { return Samples::percentile(p.*of, q); };
  };
  using P = ScenePlay;
  for (const auto& [name, of] : {std::pair{"", &P::ms}, {"whole_", &P::whole}, {"plain_", &P::plain},
                                 {"floor_", &P::floor}, {"own_", &P::own}, {"own_cpu_", &P::ownCpu}}) {
    state.counters[std::string(name) + "p50_ms"] = median(pct(of, 50));
    state.counters[std::string(name) + "p99_ms"] = median(pct(of, 99));
  }
  for (const auto& [name, of] : {std::pair{"", &P::ms}, {"whole_", &P::whole}, {"floor_", &P::floor}})
    state.counters[std::string(name) + "max_ms"] = median(pct(of, 100));
  // Each play's slowest frame taken apart: its own part, the driver's, our CPU.
  auto atSlowest = [](const std::vector<double> ScenePlay::*of) {
    return [of](const ScenePlay& p) {
      const size_t i = static_cast<size_t>(std::max_element(p.ms.begin(), p.ms.end()) - p.ms.begin());
      return i < (p.*of).size() ? (p.*of)[i] : 0.0;
    };
  };
  state.counters["max_own_ms"] = median(atSlowest(&P::own));
  state.counters["max_driver_ms"] = median(atSlowest(&P::driver));
  state.counters["max_own_cpu_ms"] = median(atSlowest(&P::ownCpu));
  // Each frame's least over the plays (the plays have the same frames).
  const size_t n = runs.front().ms.size();
  bool same = true;
  for (const ScenePlay& p : runs) same = same && p.ms.size() == n;
  if (!same || n == 0) {
    state.SkipWithError("the plays differ in their number of frames");
    return;
  }
  const std::vector<double> leastMs = Samples::least(runs, &P::ms), leastCpu = Samples::least(runs, &P::ownCpu);
  state.counters["least_p50_ms"] = Samples::percentile(leastMs, 50);
  state.counters["least_p99_ms"] = Samples::percentile(leastMs, 99);
  state.counters["least_max_ms"] = Samples::percentile(leastMs, 100);
  state.counters["least_own_cpu_p50_ms"] = Samples::percentile(leastCpu, 50);
  state.counters["least_own_cpu_p99_ms"] = Samples::percentile(leastCpu, 99);
  state.counters["plays"] = plays;
}
BENCHMARK_CAPTURE(BM_SceneFrames, chooser, "chooser", "", 0, 1800, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneFrames, knife, "knife", "", 0, 1800, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneFrames, sandbox, "sandbox", "", 0, 1800, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
// In play, once the games' scenes have a start button.
BENCHMARK_CAPTURE(BM_SceneFrames, knife_play, "knife", "StartGame", 0, 1800, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneFrames, sandbox_play, "sandbox", "StartGame", 0, 1800, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
// Played by the bots, three times each: levels begin and end, knives fly, weapons fire.
BENCHMARK_CAPTURE(BM_SceneFrames, knife_bot, "knife", "", 1, 4500, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneFrames, sandbox_bot, "sandbox", "", 2, 4500, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

// The physics-only world with a sprite on every body, drawn every frame, in
// blocks with and without drawing (the renderer taken out of the frame): the
// physics step's mean time each way (step_drawn_us, step_undrawn_us) and
// their ratio. Waiting for drawn frames must not slow the step. Beside them
// the step's processor time each way (step_cpu_drawn_us, step_cpu_undrawn_us),
// and a third kind of block without drawing whose frames are stretched by
// sleeping to the length of the drawn ones (step_waited_us): how much of the
// difference is the time between steps (caches gone cold while the thread
// waits) rather than what drawing does.
struct StepClock : EngineSystem {
  StepClock(bool s, std::chrono::steady_clock::time_point* t, std::vector<double>* o) : start(s), t0(t), out(o) {}
  bool start;
  std::chrono::steady_clock::time_point* t0;
  std::vector<double>* out;
  double* cpu0 = nullptr;
  std::vector<double>* cpuOut = nullptr;
  void fixedStep(float) override {
    if (start) {
      *t0 = std::chrono::steady_clock::now();
      *cpu0 = threadCpuMs();
    } else {
      out->push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - *t0).count());
      cpuOut->push_back((threadCpuMs() - *cpu0) * 1000);
    }
  }
};

void BM_PhysicsWorldDrawn(benchmark::State& state) {
  vt::bench::Fresh fresh;
  Renderer* r = fresh.renderer();
  if (!r) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  physbench::freshWorld();
  Engine::Options o;
  o.fixedDt = 1.0 / 300;
  Engine::get().configure(o);
  std::vector<Entity*> bodies = physbench::buildOursWorld(n);
  for (Entity* e : bodies) {
    auto* sr = e->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::load("sandbox/coin");
    sr->size = {0.5f, 0.5f};
  }
  std::chrono::steady_clock::time_point t0;
  std::vector<double> drawn, undrawn, waited, *into = &undrawn;
  std::vector<double> sink;
  StepClock before(true, &t0, &sink), after(false, &t0, &sink);
  double cpu0 = 0;
  std::vector<double> cpuSink, cpuDrawn, cpuUndrawn;
  before.cpu0 = after.cpu0 = &cpu0;
  after.cpuOut = &cpuSink;
  Engine::get().addSystem(&before, 9);
  Engine::get().addSystem(&after, 11);
  constexpr int kBlock = 300;
  long frame = 0;
  double drawnFrameMs = 0, drawnFrames = 0;  // the drawn frames' mean length, for the waited blocks
  {
    Samples t(state);
    for (auto _ : state) {
      const int way = static_cast<int>(frame / kBlock % 3);  // 0 undrawn, 1 drawn, 2 undrawn and waited
      const bool draw = way == 1;
      if (frame % kBlock == 0) {
        if (draw) Engine::get().addSystem(r, -100);
        else if (Engine::get().hasSystem(r)) Engine::get().removeSystem(r);
      }
      into = draw ? &drawn : way == 2 ? &waited : &undrawn;
      const bool settled = frame++ % kBlock >= 12;
      const size_t had = sink.size();
      const auto f0 = std::chrono::steady_clock::now();
      Engine::get().frame();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count();
      if (draw && settled) {
        t.add(ms);
        drawnFrameMs += ms;
        ++drawnFrames;
      }
      if (way == 2 && drawnFrames > 0 && drawnFrameMs / drawnFrames > ms)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(drawnFrameMs / drawnFrames - ms));
      if (settled) into->insert(into->end(), sink.begin() + static_cast<long>(had), sink.end());
      sink.resize(had);
      if (settled && way < 2) (draw ? cpuDrawn : cpuUndrawn).insert((draw ? cpuDrawn : cpuUndrawn).end(), cpuSink.begin(), cpuSink.end());
      cpuSink.clear();
    }
  }
  const auto mean = Samples::mean;
  state.counters["step_drawn_us"] = mean(drawn);
  state.counters["step_undrawn_us"] = mean(undrawn);
  state.counters["step_waited_us"] = mean(waited);
  state.counters["step_ratio"] = mean(undrawn) > 0 ? mean(drawn) / mean(undrawn) : 0;
  state.counters["step_cpu_drawn_us"] = mean(cpuDrawn);
  state.counters["step_cpu_undrawn_us"] = mean(cpuUndrawn);
  state.counters["bodies"] = Physics2D::bodyCount();
}
BENCHMARK(BM_PhysicsWorldDrawn)->Arg(500)->Iterations(5400)->Unit(benchmark::kMillisecond);

// A window with nothing visible but its background, frame after frame: after
// the first frames the picture does not change, so nothing is drawn.
void BM_EmptySceneFrames(benchmark::State& state) {
  vt::bench::Fresh fresh;
  Renderer* r = fresh.renderer();
  if (!r) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  World::get().unload(true);
  World::get().flushRemovals();
  for (int i = 0; i < 10; ++i) r->drawFrame();
  Samples t(state);
  for (auto _ : state) {
    auto s = t.time();
    r->drawFrame();
  }
  state.counters["unchanged"] = gfx::lastFrameCounters().unchanged;
}
BENCHMARK(BM_EmptySceneFrames)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The rasteriser alone on the whole window, through SDL with nothing of ours:
// 0 nothing drawn (present and wait), 1 a clear, 2 an opaque quad texel for
// pixel without filtering, 3 the same filtered, 4 a blended filtered quad,
// 5 a clear under a blended filtered quad (the least a plain frame with a backdrop costs).
void BM_RawWindowFill(benchmark::State& state) {
  vt::bench::Fresh fresh;
  if (!fresh.renderer()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  SDL_Renderer* sr = gfx::renderer();
  int w = 0, h = 0;
  gfx::outputSize(w, h);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = 0xff000000u | (x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x80;
  SDL_Texture* tex = SDL_CreateTexture(sr, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  SDL_UpdateTexture(tex, nullptr, px.data(), w * 4);
  const int mode = static_cast<int>(state.range(0));
  SDL_SetTextureBlendMode(tex, mode >= 4 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(tex, mode == 2 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  const SDL_Vertex v[4] = {{{0, 0}, {255, 255, 255, 255}, {0, 0}},
                           {{float(w), 0}, {255, 255, 255, 255}, {1, 0}},
                           {{float(w), float(h)}, {255, 255, 255, 255}, {1, 1}},
                           {{0, float(h)}, {255, 255, 255, 255}, {0, 1}}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  {
    Samples t(state);
    for (auto _ : state) {
      auto s = t.time();
      if (mode == 1 || mode == 5) {
        SDL_SetRenderDrawColor(sr, 20, 30, 40, 255);
        SDL_RenderClear(sr);
      }
      if (mode >= 2) SDL_RenderGeometry(sr, tex, v, 4, idx, 6);
      gfx::present();
      gfx::finish();
    }
  }
  SDL_DestroyTexture(tex);
  state.counters["kpx"] = w * h / 1000.0;
}
BENCHMARK(BM_RawWindowFill)->ArgName("mode")->DenseRange(0, 5)->Iterations(500)->Unit(benchmark::kMillisecond);

// What one more draw call costs: 64 small quads from one texture (one call)
// or from 64 textures (64 calls), the same pixels either way.
void BM_DrawCalls(benchmark::State& state) {
  vt::bench::Fresh fresh;
  if (!fresh.renderer()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  SDL_Renderer* sr = gfx::renderer();
  const int textures = static_cast<int>(state.range(0));
  std::vector<uint32_t> px(32 * 32, 0x80808080u);
  std::vector<SDL_Texture*> tex;
  for (int i = 0; i < textures; ++i) {
    SDL_Texture* t = SDL_CreateTexture(sr, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
    SDL_UpdateTexture(t, nullptr, px.data(), 32 * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    tex.push_back(t);
  }
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  {
    Samples t(state);
    for (auto _ : state) {
      auto s = t.time();
      SDL_SetRenderDrawColor(sr, 0, 0, 0, 255);
      SDL_RenderClear(sr);
      for (int k = 0; k < textures; ++k) {
        v.clear();
        idx.clear();
        for (int q = k; q < 64; q += textures) {
          const float x = float((q * 37) % 500), y = float((q * 53) % 920);
          const int b = static_cast<int>(v.size());
          v.push_back({{x, y}, {255, 255, 255, 255}, {0, 0}});
          v.push_back({{x + 32, y}, {255, 255, 255, 255}, {1, 0}});
          v.push_back({{x + 32, y + 32}, {255, 255, 255, 255}, {1, 1}});
          v.push_back({{x, y + 32}, {255, 255, 255, 255}, {0, 1}});
          for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(b + i);
        }
        SDL_RenderGeometry(sr, tex[static_cast<size_t>(k)], v.data(), static_cast<int>(v.size()), idx.data(),
                           static_cast<int>(idx.size()));
      }
      gfx::present();
      gfx::finish();
    }
  }
  for (SDL_Texture* t : tex) SDL_DestroyTexture(t);
}
BENCHMARK(BM_DrawCalls)->ArgName("textures")->Arg(1)->Arg(64)->Iterations(500)->Unit(benchmark::kMillisecond);

// The whole program: from its start to the end of its first drawn frame (the
// time the frame statistics give for it), then exit.
void BM_StartToFirstFrame(benchmark::State& state) {
  vt::bench::Fresh fresh;
  namespace fs = std::filesystem;
  const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "vantorel";
  const fs::path tmp = fs::temp_directory_path() / ("vt_bench_start_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  const std::string prefs = (tmp / "p.sqlite").string(), log = (tmp / "log.txt").string(),
                    stats = (tmp / "stats.json").string(), settings = (tmp / "settings.json").string();
  std::ofstream(settings) << "{}\n";
  std::vector<std::string> args = {exe.string(), "--headless", "--frames", "1",        "--prefs", prefs,
                                   "--log",      log,          "--stats",  stats,      "--settings", settings};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Samples first(state);  // start to the first frame: the table's figures
  std::vector<double> runs;
  for (auto _ : state) {
    using namespace std::chrono;
    const auto c0 = steady_clock::now();
    const double t0 = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the program");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    runs.push_back(duration<double, std::milli>(steady_clock::now() - c0).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program failed");
      break;
    }
    std::ifstream in(stats);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("first_frame_unix_ms")) first.add(j["first_frame_unix_ms"].get<double>() - t0);
  }
  if (!runs.empty()) state.counters["run_p50_ms"] = Samples::percentile(runs, 50);  // to the exit
  fs::remove_all(tmp);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
