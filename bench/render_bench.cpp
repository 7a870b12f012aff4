// Rendering speed: 500 sprites and a full UI panel drawn offscreen (540 x 960),
// and the real program's start to its first drawn frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/render/Backend.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"

namespace {
using namespace vt;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p / 100.0 * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

Renderer* renderer() {
  static Renderer* r = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Renderer::Options o;
    o.hidden = true;
    std::string err;
    auto made = Renderer::create(o, err);
    return made.release();
  }();
  return r;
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

void BM_500SpritesAndPanel(benchmark::State& state) {
  Renderer* r = renderer();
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
  r->drawFrame();  // rasterise every texture once
  std::vector<double> samples;
  float angle = 0;
  for (auto _ : state) {
    angle += 1.5f;
    for (size_t i = 0; i < es.size(); ++i) es[i]->setLocalEulerAngles({0, 0, angle + float(i)});
    auto t0 = Clock::now();
    r->drawFrame();
    gfx::finish();  // count the GPU's work in the frame that asked for it
    samples.push_back(ms(Clock::now() - t0));
  }
  state.counters["p50_ms"] = percentile(samples, 50);
  state.counters["p99_ms"] = percentile(samples, 99);
  World::get().unload(true);
}
BENCHMARK(BM_500SpritesAndPanel)->Iterations(2000)->Unit(benchmark::kMillisecond);

// The whole program: start, first scene, first frame drawn, exit.
void BM_StartToFirstFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "vantorel";
  fs::path tmp = fs::temp_directory_path() / "vt_bench_start";
  fs::create_directories(tmp);
  std::string cmd = exe.string() + " --headless --frames 1 --prefs " + (tmp / "p.sqlite").string() + " --log " +
                    (tmp / "log.txt").string();
  std::vector<double> samples;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("the program failed");
    samples.push_back(ms(Clock::now() - t0));
  }
  state.counters["p50_ms"] = percentile(samples, 50);
  state.counters["max_ms"] = percentile(samples, 100);
  fs::remove_all(tmp);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
