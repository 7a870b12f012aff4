#pragma once
// Rendering and UI input for tests built on TestWorld. Create after the
// TestWorld:
//   vt::test::TestWorld w;
//   vt::test::UiScope ui;          // UI pointer handling (hit tests, buttons) only
//   vt::test::RenderScope r;       // the offscreen renderer and the UI
//   w.frames(1); r.lastFrame().at(x, y);
#include <memory>

#include "platform/render/Renderer.h"
#include "platform/input/UiSystem.h"

namespace vt::test {

// The UI's pointer handling attached to the engine for one test.
class UiScope {
 public:
  UiScope();
  ~UiScope();
  UiScope(const UiScope&) = delete;

 private:
  UiSystem ui_;
};

// An offscreen renderer (540 x 960) of the test's runtime, attached to its
// engine, keeping every frame's pixels, plus the UI.
class RenderScope {
 public:
  RenderScope();
  ~RenderScope();
  RenderScope(const RenderScope&) = delete;
  Renderer& renderer() { return *renderer_; }
  const FramePixels& lastFrame() const { return renderer_->lastFrame(); }

 private:
  std::unique_ptr<Renderer> renderer_;
  UiScope ui_;
};

}  // namespace vt::test
