#pragma once
// The frame loop. One frame, in this order:
//   input -> fixed physics steps with their contacts -> Starts -> Updates ->
//   scheduled calls and sequences -> tweens -> removals -> scene load -> render
// Engine systems (window and input, physics, rendering, audio) plug into it;
// the input state's frame start is one of them (the runtime adds it first), so
// the loop knows nothing of the modules above core.
#include <array>
#include <functional>
#include <cstddef>
#include <vector>

#include "platform/core/Service.h"

namespace vt {

class EngineSystem {
 public:
  virtual ~EngineSystem();  // leaves the engine it is in
  virtual void input() {}                // read platform events into the input state
  virtual void fixedStep(float dt) {}    // one physics step, then its contact reactions
  virtual void render(float alpha) {}    // alpha: progress into the next physics step, for interpolation
  virtual void afterFrame() {}           // screenshots, audio housekeeping
};

// The runtime owns the engine in use; Engine::get() is that one.
class Engine : public Service<Engine> {
 public:
  Engine() = default;
  struct Options {
    double fixedDt = 0;  // > 0: every frame advances the clock by this much, unpaced
    long frames = -1;    // quit after this many frames; < 0: run until asked to quit
  };
  static Engine& get() { return current(); }
  void configure(const Options& o) { options_ = o; }
  const Options& options() const { return options_; }
  void addSystem(EngineSystem* s, int order);
  void removeSystem(EngineSystem* s);
  bool hasSystem(const EngineSystem* s) const;

  // Runs one frame; false once quitting.
  bool frame();
  // Runs frames until quit; returns the exit code.
  int run();
  // Runs frames until quit, then calls ended with the exit code. On the desktop
  // that is run() and the call; in the browser the page drives the frames: it
  // returns at once and ended runs after the last frame. ended may end the
  // runtime that owns this engine.
  void runThen(std::function<void(int)> ended);
  void quit(int code = 0);
  // Forgets when the last frame started, so the next frame advances the clock by
  // one target frame, not by the time spent away (a window restored from minimised).
  void resetClock() {
    lastStart_ = -1;
    due_ = -1;
  }
  bool quitting() const { return quitting_; }
  int exitCode() const { return exitCode_; }
  long frameIndex() const { return frameIndex_; }  // frames completed so far
  // Physics steps still owed, as a fraction of one step (render interpolation).
  float stepAlpha() const { return static_cast<float>(accumulator_ / fixedStep()); }
  static constexpr double fixedStep() { return 0.02; }
  static constexpr int kMaxStepsPerFrame = 5;

 private:
  void pace(double frameStart);
  struct Entry {
    EngineSystem* system;
    int order;
  };
  std::vector<Entry> systems_;
  Options options_;
  double accumulator_ = 0;
  double lastStart_ = -1;
  double due_ = -1;  // when the next frame is due (paced runs)
  // How late the pacing sleep woke up, recently, and the spin before a due time.
  static constexpr size_t kWakeSamples = 128;
  static constexpr double kMinSpinTail = 0.0002, kMaxSpinTail = 0.002;
  std::array<float, kWakeSamples> wakeLate_{};
  size_t wakeCount_ = 0;
  double spinTail_ = 0.0005;
  long frameIndex_ = 0;
  bool quitting_ = false;
  int exitCode_ = 0;
  std::function<void(int)> ended_;  // the browser: called after the last frame
};

}  // namespace vt
