#pragma once
// Lays out the shown canvases for drawing and hit testing: every UI element in
// draw order (canvases by sortingOrder, then each tree parent first) with the
// map from its rectangle's space to window pixels and the clip around it.
#include <vector>

#include "platform/core/Math.h"

namespace vt {

class Entity;
class Image;
class Text;
class Button;
class Slider;
class ScrollRect;

struct UiClip {
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;  // window pixels
  bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool unbounded() const { return x0 <= -1e8f && y0 <= -1e8f && x1 >= 1e8f && y1 >= 1e8f; }
};

struct UiNode {
  Entity* entity = nullptr;
  Affine toScreen;   // the element's rectangle space (origin at its pivot, y up) to window pixels
  Vec2 rectMin{};    // the rectangle in that space
  Vec2 rectSize{};
  float unitsToPixels = 1;  // window pixels per canvas unit on this screen
  UiClip clip;
  Image* image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  ScrollRect* scroll = nullptr;

  // Whether a window point lies on the element's rectangle (and inside its clip).
  bool contains(Vec2 screen) const;
  // Window-pixel box around the rectangle.
  UiClip screenBox() const;
};

// Moves every slider's fill to its value, then lays out all shown canvases.
void buildUiLayout(std::vector<UiNode>& out);

}  // namespace vt
