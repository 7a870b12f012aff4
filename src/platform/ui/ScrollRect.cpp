/*
 * Keeps the scroll views listed in the current UiService, from construction to destruction, and
 * decides when one moves by itself. The dragging and gliding are done by EventSystem, which writes
 * velocity and dragging_.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/ui/UiService.h"

namespace vt {
namespace {
std::vector<ScrollRect*>& scrollRects() { return UiService::current().scrollRects; }
}  // namespace

VT_REGISTER(ScrollRect) {
  t.field("content", &ScrollRect::content)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("inertia", &ScrollRect::inertia)
      .field("decelerationRate", &ScrollRect::decelerationRate);
}

ScrollRect::ScrollRect() { scrollRects().push_back(this); }
// dragging_ is not copied: the pointer holds the original, so a copy starts undragged, though with
// the same velocity.
ScrollRect::ScrollRect(const ScrollRect& o)
    : Component(o), content(o.content), horizontal(o.horizontal), vertical(o.vertical), inertia(o.inertia),
      decelerationRate(o.decelerationRate), velocity(o.velocity) {
  scrollRects().push_back(this);
}
ScrollRect::~ScrollRect() {
  if (UiService* s = UiService::find()) std::erase(s->scrollRects, this);
}

const std::vector<ScrollRect*>& ScrollRect::all() { return scrollRects(); }

// One axis at 1 canvas unit per second or more is enough.
bool ScrollRect::gliding() const {
  return inertia && !dragging_ && (std::fabs(velocity.x) >= 1 || std::fabs(velocity.y) >= 1);
}

}  // namespace vt
