/*
 * Registers the anchors, pivot and size by name; the UI layout turns them into a rectangle.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Registry.h"

namespace vt {

VT_REGISTER(RectTransform) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace vt
