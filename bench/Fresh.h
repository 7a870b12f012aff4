#pragma once
// A fresh engine for one benchmark, as a test gets one: a runtime of its own
// running fixed frames of 1/300 s (as the headless program does), the log kept
// in memory, and an offscreen renderer when the benchmark asks for one.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Runtime.h"

namespace vt::bench {

struct Fresh {
  Runtime runtime;
  std::unique_ptr<Renderer> window;

  Fresh() {
    Engine::Options o;
    o.fixedDt = 1.0 / 300;
    runtime.engine.configure(o);
    Log::capture(true);
  }
  ~Fresh() {
    runtime.stop();  // the world goes while the renderer it draws with is still open
    window.reset();
  }
  Fresh(const Fresh&) = delete;

  // An offscreen renderer for this benchmark (null when none can be opened).
  Renderer* renderer() {
    if (!window) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      Renderer::Options o;
      o.hidden = true;
      std::string err;
      window = Renderer::create(o, err);
    }
    return window.get();
  }
};

}  // namespace vt::bench
