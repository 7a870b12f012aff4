/*
 * Passes the collider's life cycle and changes on to the single physics world, and answers queries
 * from the record in rec_, giving null or false while there is none.
 */
#include "platform/physics/Collider2D.h"

#include "platform/physics/internal/PhysicsWorld.h"

namespace vt {
namespace {
detail::PhysicsWorld& pw() { return detail::PhysicsWorld::get(); }
}  // namespace

Collider2D::~Collider2D() {
  if (rec_) pw().removeCollider(*this);
}

void Collider2D::Awake() { pw().addCollider(*this); }
void Collider2D::OnEnable() { pw().colliderEnabled(*this, true); }
void Collider2D::OnDisable() { pw().colliderEnabled(*this, false); }
void Collider2D::OnDestroy() { pw().removeCollider(*this); }

void Collider2D::setTrigger(bool on) {
  // Setting the same value again must not restart contacts in progress.
  if (on == isTrigger_) return;
  isTrigger_ = on;
  pw().colliderChanged(*this, true);
}

void Collider2D::shapeChanged() { pw().colliderChanged(*this, false); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (!rec_) return nullptr;
  // The flush applies pending changes and may affect the record, so rec_ is tested again after it.
  pw().flush();
  return rec_ && rec_->attached ? rec_->attached->rb : nullptr;
}

bool Collider2D::OverlapPoint(Vec2 world) const {
  if (!rec_) return false;
  pw().flush();
  if (!rec_) return false;
  for (b2Fixture* f : rec_->fixtures)
    if (f->TestPoint({world.x, world.y})) return true;
  return false;
}

}  // namespace vt
