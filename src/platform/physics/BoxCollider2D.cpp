/*
 * Describes the rectangle to the physics world as one box piece and reports each new size.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/physics/internal/ColliderReflect.h"

namespace vt {

VT_REGISTER(BoxCollider2D) {
  Collider2D::reflectCommon(t);
  t.field("size", &BoxCollider2D::size_);
}

void BoxCollider2D::setSize(Vec2 s) {
  size_ = s;
  shapeChanged();
}

void BoxCollider2D::pieces(std::vector<Piece>& out) const {
  // The sign is dropped so the corners stay counter-clockwise: size {-2, 4} gives h {1, 2}.
  const Vec2 o = offset(), h{std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f};
  Piece p;
  p.box = true;
  p.center = o;
  p.half = h;
  p.points = {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
  out.push_back(std::move(p));
}

}  // namespace vt
