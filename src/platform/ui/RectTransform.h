#pragma once
// The rectangle of a UI element inside its parent's rectangle. The anchors are
// fractions of the parent's rectangle; the element's size is the anchored span
// plus sizeDelta; its pivot sits at the anchor point plus the entity's local
// position (canvas units), so moving or tweening the local position moves it.
// The entity's rotation and scale turn and scale it about the pivot.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vt {

class RectTransform : public Component {
  VT_COMPONENT(RectTransform)
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
};

}  // namespace vt
