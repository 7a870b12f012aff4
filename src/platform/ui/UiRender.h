#pragma once
// Draws the shown canvases over the world (called by the renderer).
namespace vt {

class UiRender {
 public:
  static void draw();
};

}  // namespace vt
