/*
 * Describes the circle to the physics world as one piece and reports each new radius.
 */
#include "platform/physics/CircleCollider2D.h"

#include "platform/physics/internal/ColliderReflect.h"

namespace vt {

VT_REGISTER(CircleCollider2D) {
  Collider2D::reflectCommon(t);
  t.field("radius", &CircleCollider2D::radius_);
}

void CircleCollider2D::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

void CircleCollider2D::pieces(std::vector<Piece>& out) const {
  Piece p;
  p.circle = true;
  p.center = offset();
  // A negative radius counts as its absolute value: -2 gives 2.
  p.radius = std::fabs(radius_);
  out.push_back(std::move(p));
}

}  // namespace vt
