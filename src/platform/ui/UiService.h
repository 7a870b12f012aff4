#pragma once
// The UI's state, owned by the runtime: the live canvases, buttons, sliders
// and scroll views, the pointer's place in the UI, and what was drawn last frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Math.h"
#include "platform/core/Service.h"
#include "platform/ui/UiLayout.h"

namespace vt {

class Button;
class Canvas;
class ScrollRect;
class Slider;

struct UiService : Service<UiService> {
  std::vector<Canvas*> canvases;
  uint64_t canvasSeq = 0;
  std::vector<Button*> buttons;
  std::vector<Slider*> sliders;
  std::vector<ScrollRect*> scrollRects;
  size_t textRenders = 0;
  // The pointer's press, drag and selection.
  struct Pointer {
    EntityRef selected;
    Ref<Button> pressedButton;
    Ref<Slider> draggedSlider;
    Ref<ScrollRect> scroll;  // the scroll view under the press
    bool scrolling = false;  // the press became a drag of that view
    Vec2 pressAt{};
    Vec2 last{};
    bool over = false;
    bool overKnown = true;  // over is for the pointer's place now (else found when asked)
    std::vector<UiNode> nodes;
  } pointer;
  std::vector<UiNode> drawnNodes;  // laid out and drawn in the last frame
};

}  // namespace vt
