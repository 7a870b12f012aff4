#pragma once
// A scroll view: its content entity (a UI rectangle, normally a child) moves
// with the pointer when dragged, within the view's rectangle, and keeps
// gliding a little after release. Everything below the view is clipped to it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace vt {

class ScrollRect : public Component {
  VT_COMPONENT(ScrollRect)
  ScrollRect();
  ScrollRect(const ScrollRect& o);
  ~ScrollRect() override;
  // Every scroll view alive.
  static const std::vector<ScrollRect*>& all();
  // Whether it moves by itself now (released with speed, inertia on).
  bool gliding() const;

  EntityRef content;
  bool horizontal = true;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // fraction of the speed left after one second

  // Canvas units per second, while gliding.
  Vec2 velocity{};
  bool dragging() const { return dragging_; }

 private:
  friend class EventSystem;
  bool dragging_ = false;
};

}  // namespace vt
