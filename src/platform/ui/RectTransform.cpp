#include "platform/ui/RectTransform.h"

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"

namespace vt {

VT_REGISTER(RectTransform) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

Vec2 RectTransform::anchoredPosition() const { return gameObject() ? gameObject()->localPosition().xy() : Vec2{}; }

void RectTransform::setAnchoredPosition(Vec2 p) {
  if (!gameObject()) return;
  Vec3 l = gameObject()->localPosition();
  gameObject()->setLocalPosition({p.x, p.y, l.z});
}

}  // namespace vt
