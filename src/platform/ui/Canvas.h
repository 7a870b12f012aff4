#pragma once
// The root of a UI tree, drawn over the world. Laid out in canvas units on a
// reference resolution (1080 x 1920) scaled to the window: match 0 follows the
// width, 1 the height, between them a blend; expand fits the whole reference
// area in the window. Canvases draw by sortingOrder.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vt {

class Canvas : public Component {
  VT_COMPONENT(Canvas)
  int sortingOrder = 0;
  float match = 0.5f;
  bool expand = false;  // scale so the whole reference area fits the window (match is then unused)
  Vec2 referenceResolution{1080, 1920};

  Canvas();
  Canvas(const Canvas& o);
  ~Canvas() override;

  // Window pixels per canvas unit on the current screen.
  float scaleFactor() const;
  // The canvas size in canvas units on the current screen.
  Vec2 size() const;
  // Canvases in creation order.
  static const std::vector<Canvas*>& all();
  uint64_t sequence() const { return seq_; }

 private:
  uint64_t seq_ = 0;
};

}  // namespace vt
