#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace vt {
namespace {
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine& Engine::get() {
  static Engine e;
  return e;
}

void Engine::addSystem(EngineSystem* s, int order) {
  removeSystem(s);
  systems_.push_back({s, order});
  std::stable_sort(systems_.begin(), systems_.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

void Engine::removeSystem(EngineSystem* s) {
  std::erase_if(systems_, [s](const Entry& e) { return e.system == s; });
}

bool Engine::hasSystem(const EngineSystem* s) const {
  return std::any_of(systems_.begin(), systems_.end(), [s](const Entry& e) { return e.system == s; });
}

void Engine::quit(int code) {
  if (!quitting_) exitCode_ = code;
  quitting_ = true;
}

bool Engine::frame() {
  if (quitting_) return false;
  const double start = nowSeconds();
  double dt;
  if (options_.fixedDt > 0) {
    dt = options_.fixedDt;
  } else if (lastStart_ < 0) {
    dt = Time::targetFrameRate() > 0 ? 1.0 / Time::targetFrameRate() : 1.0 / 60;
  } else {
    dt = std::clamp(start - lastStart_, 0.0, 0.1);
  }
  lastStart_ = start;
  const double clock = Time::unscaledTime();
  Time::advance(static_cast<float>(dt));

  Input::beginFrame();
  for (auto& e : systems_) e.system->input();

  const double physicsStart = nowSeconds();
  accumulator_ += Time::deltaTime();
  int steps = 0;
  while (accumulator_ + 1e-9 >= fixedStep() && steps < kMaxStepsPerFrame) {
    for (auto& e : systems_) e.system->fixedStep(static_cast<float>(fixedStep()));
    accumulator_ -= fixedStep();
    ++steps;
  }
  if (accumulator_ > fixedStep()) accumulator_ = fixedStep();  // dropped: no spiral of death
  if (accumulator_ < 0) accumulator_ = 0;

  const double updateStart = nowSeconds();
  World& w = World::get();
  w.runStarts();
  w.runUpdates();
  Scheduler::get().run();
  Tween::RunAll();
  w.flushRemovals();
  if (SceneManager::hasPending() && !SceneManager::applyPending()) quit(1);

  const double renderStart = nowSeconds();
  for (auto& e : systems_) e.system->render(stepAlpha());
  const double renderEnd = nowSeconds();
  for (auto& e : systems_) e.system->afterFrame();

  Stats::record({static_cast<float>((renderEnd - start) * 1000), static_cast<float>((renderStart - updateStart) * 1000),
                 static_cast<float>((updateStart - physicsStart) * 1000),
                 static_cast<float>((renderEnd - renderStart) * 1000), clock, start});
  Stats::gauge("entities", static_cast<double>(w.entityCount()));

  ++frameIndex_;
  if (options_.frames >= 0 && frameIndex_ >= options_.frames) quit(exitCode_);

  // Frame pacing to the target rate: sleep most of the wait, then yield the rest.
  if (options_.fixedDt <= 0 && Time::targetFrameRate() > 0) {
    const double until = start + 1.0 / Time::targetFrameRate();
    double left = until - nowSeconds();
    if (left > 0.0015) std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.001));
    while (nowSeconds() < until) std::this_thread::yield();
  }
  return !quitting_;
}

int Engine::run() {
  while (frame()) {
  }
  return exitCode_;
}

void Engine::reset() {
  systems_.clear();
  options_ = Options{};
  accumulator_ = 0;
  lastStart_ = -1;
  frameIndex_ = 0;
  quitting_ = false;
  exitCode_ = 0;
}

}  // namespace vt
