#pragma once
// Draws the ad and consent overlay (Overlay.h) over the game: a canvas above
// every other, kept across scene loads, whose elements follow the overlay
// state each frame and sit exactly on the rectangles the ad layer's input
// answers to.
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"

namespace vt::ads {

class OverlayView : public EngineSystem {
 public:
  OverlayView();
  ~OverlayView() override;
  // Late in the input phase, so the overlay of this frame is what is drawn.
  void input() override;
  // Brings the drawn elements in line with the overlay state now (tests).
  void sync();

 private:
  Ref<Entity> root_;     // the drawn elements, built on first need
  bool failed_ = false;  // they could not be built (the error line is written)
};

}  // namespace vt::ads
