#include "platform/ui/ScrollRect.h"

#include "platform/core/Registry.h"

namespace vt {

VT_REGISTER(ScrollRect) {
  t.field("content", &ScrollRect::content)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("inertia", &ScrollRect::inertia)
      .field("decelerationRate", &ScrollRect::decelerationRate);
}

}  // namespace vt
