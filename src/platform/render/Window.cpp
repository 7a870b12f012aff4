// The window system of the program: opens the window (or, headless, SDL's
// offscreen driver, which still renders with GL) and draws every frame.
#include <cstdlib>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace vt {
namespace {

bool hasDisplay() {
#if defined(__EMSCRIPTEN__)
  return true;  // the page's canvas
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::unique_ptr<EngineSystem> makeWindow(const AppConfig& cfg) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (cfg.headless && !(driver && *driver)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!cfg.headless && !(driver && *driver) && !hasDisplay()) {
    Log::error("No display to open a window on: run with --headless to render offscreen");
    Engine::get().quit(1);
    return nullptr;
  }
  Renderer::Options o;
  o.width = cfg.windowW;
  o.height = cfg.windowH;
  o.fullscreen = cfg.fullscreen && !cfg.headless;
  o.hidden = cfg.headless;
  std::string error;
  auto r = Renderer::create(o, error);
  if (!r) {
    Log::error("Cannot open the window: " + error + (cfg.headless ? "" : " (run with --headless to render offscreen)"));
    Engine::get().quit(1);
    return nullptr;
  }
  for (auto& [frame, file] : cfg.screenshots) r->addScreenshot(frame, file);
  return r;
}

[[maybe_unused]] const bool registered = Systems::add("window", -100, makeWindow);

}  // namespace
}  // namespace vt
