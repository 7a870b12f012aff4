#include "support/RenderSupport.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/core/Screen.h"

namespace vt::test {

UiScope::UiScope() { Engine::get().addSystem(&ui_, UiSystem::kOrder); }
UiScope::~UiScope() { Engine::get().removeSystem(&ui_); }

namespace {
Renderer* sharedRenderer() {
  // Never destroyed: it outlives every test and the world's static state.
  static Renderer* r = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Renderer::Options o;
    o.hidden = true;
    std::string error;
    auto made = Renderer::create(o, error);
    if (!made) throw std::runtime_error("no offscreen renderer: " + error);
    return made.release();
  }();
  return r;
}
}  // namespace

RenderScope::RenderScope() : renderer_(sharedRenderer()) {
  renderer_->setCapture(true);
  Screen::setSize(Screen::kReferenceWidth, Screen::kReferenceHeight);
  Engine::get().addSystem(renderer_, -100);
}

RenderScope::~RenderScope() {
  Engine::get().removeSystem(renderer_);
  renderer_->setCapture(false);
}

}  // namespace vt::test
