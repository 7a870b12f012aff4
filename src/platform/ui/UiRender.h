#pragma once
// Draws the shown canvases over the world (the renderer calls it after the world).
namespace vt {

class Entity;
class Image;

class UiRender {
 public:
  static void draw();
  // Where the last draw put an image: its entity's rectangle in play-area
  // pixels; null when it was not drawn.
  static const Image* drawnImage(const Entity* e, float& x0, float& y0, float& x1, float& y1);
};

}  // namespace vt
