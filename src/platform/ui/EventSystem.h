#pragma once
// Pointer input for the UI. A press on a control (a Button or Slider) selects
// it and holds the selection until a later press lands elsewhere; a press on
// anything else clears it. The press stays visible to the rest of the frame:
// the games ask currentSelectedGameObject() themselves. Buttons click when
// released over themselves; dragging a scroll view scrolls it instead.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace vt {

class Button;
class ScrollRect;
class Slider;

class EventSystem {
 public:
  // The control holding the selection, or null.
  static Entity* currentSelectedGameObject();
  static void SetSelectedGameObject(Entity* e);
  // Whether the pointer is over a UI element that takes pointer hits.
  static bool IsPointerOverGameObject();
  // The topmost UI element taking pointer hits at a window point, or null.
  static Entity* RaycastAt(Vec2 screen);
  // Presses and releases the first shown, interactable button bound to method
  // (and arg when given); false when there is none.
  static bool ClickBound(const std::string& method, std::optional<int> arg);
  // Forgets the selection and any press in progress (tests, scene changes).
  static void reset();

  // One frame of the pointer, in window pixels: where it is, and whether the
  // primary button went down, is held, went up during the frame. Fed early in
  // each frame by the input module's UiSystem.
  struct Pointer {
    Vec2 position{};
    bool down = false, held = false, up = false;
  };
  static void handlePointer(const Pointer& pointer);
};

}  // namespace vt
