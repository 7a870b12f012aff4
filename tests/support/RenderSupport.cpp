/*
 * Connects UI input and an offscreen renderer to whichever engine is current when a scope is
 * built, so a scope belongs to the test world made before it.
 */
#include "support/RenderSupport.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/core/Screen.h"

namespace vt::test {

UiScope::UiScope() { Engine::get().addSystem(&ui_, UiSystem::kOrder); }
UiScope::~UiScope() { Engine::get().removeSystem(&ui_); }

namespace {
std::unique_ptr<Renderer> offscreenRenderer() {
  // The final 0 keeps a driver already set in the environment, and the call must come before the
  // renderer is created.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Renderer::Options o;
  o.hidden = true;
  std::string error;
  auto made = Renderer::create(o, error);
  if (!made) throw std::runtime_error("no offscreen renderer: " + error);
  return made;
}
}  // namespace

RenderScope::RenderScope() : renderer_(offscreenRenderer()) {
  renderer_->setCapture(true);
  Screen::setSize(Screen::kReferenceWidth, Screen::kReferenceHeight);
  Engine::get().addSystem(renderer_.get(), -100);
}

RenderScope::~RenderScope() = default;  // the renderer leaves the engine as it closes

}  // namespace vt::test
