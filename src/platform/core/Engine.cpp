#include "platform/core/Engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include <sys/prctl.h>
#include <time.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"

namespace vt {
namespace {
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

EngineSystem::~EngineSystem() {
  if (Engine* e = Engine::find()) e->removeSystem(this);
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
  if (SceneManager::hasPending()) {
    Stats::mark(Stats::Mark::SceneLoad);
    if (!SceneManager::applyPending()) quit(1);
  }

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

#if !defined(__EMSCRIPTEN__)  // the browser paces the frames it asks for
  if (options_.fixedDt <= 0 && Time::targetFrameRate() > 0) pace(start);
#endif
  return !quitting_;
}

// Frame pacing to the target rate on a fixed schedule: each frame is due one
// period after the previous one was due, so a late wake-up is made up by the
// next frame and the rate holds; a frame more than a period late starts the
// schedule again from now (no burst of short frames to catch up).
void Engine::pace(double frameStart) {
  const double period = 1.0 / Time::targetFrameRate();
  const double now = nowSeconds();
  if (due_ < 0 || due_ < frameStart - period) due_ = frameStart;
  due_ += period;
  if (due_ < now - period) due_ = now;
  // Sleep to a little before the due time, then spin the rest. How
  // much before follows how late the recent sleeps woke up (a busy machine
  // wakes a sleeper late; the 99th percentile of the last sleeps): on a quiet
  // one the spin stays short.
  const double sleepUntil = due_ - spinTail_;
  if (sleepUntil > now) {
    timespec ts;
    const double t = sleepUntil - now;
    ts.tv_sec = static_cast<time_t>(t);
    ts.tv_nsec = static_cast<long>((t - static_cast<double>(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
    wakeLate_[wakeCount_++ % kWakeSamples] = static_cast<float>(std::max(0.0, nowSeconds() - sleepUntil));
    if (wakeCount_ % 16 == 0 && wakeCount_ >= kWakeSamples) {
      std::array<float, kWakeSamples> sorted = wakeLate_;
      std::nth_element(sorted.begin(), sorted.begin() + kWakeSamples * 99 / 100, sorted.end());
      spinTail_ = std::clamp(double(sorted[kWakeSamples * 99 / 100]) + 0.0001, kMinSpinTail, kMaxSpinTail);
    }
  }
  // Spin without yielding: a yield on a busy core can hand it away for a whole time slice.
  while (nowSeconds() < due_) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

int Engine::run() {
  prctl(PR_SET_TIMERSLACK, 1UL);  // wake from the pacing sleep on time, not up to 50 us late

  while (frame()) {
  }
  return exitCode_;
}

#if defined(__EMSCRIPTEN__)
void Engine::runThen(std::function<void(int)> ended) {
  ended_ = std::move(ended);
  // One frame per animation frame the browser asks for; the call returns at once.
  emscripten_set_main_loop_arg(
      [](void* self) {
        auto* e = static_cast<Engine*>(self);
        if (e->frame()) return;
        emscripten_cancel_main_loop();
        const int code = e->exitCode_;
        // The call may end the runtime, and this engine with it.
        if (auto f = std::move(e->ended_)) f(code);
        EM_ASM({ if (Module["onProgramEnd"]) Module["onProgramEnd"]($0); }, code);
      },
      this, 0, 0);
  // A fixed-step run is unpaced, as on the desktop: the next frame as soon as the page is free.
  if (options_.fixedDt > 0) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}
#else
void Engine::runThen(std::function<void(int)> ended) { ended(run()); }
#endif

}  // namespace vt
