/*
 * Holds the hinge's settings and tells the physics world when to add, update or remove the joint.
 * The setters and the enable and disable callbacks all go through changed(), so a new setter must
 * end with it too.
 */
#include "platform/physics/HingeJoint2D.h"

#include <memory>

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace vt {

VT_REGISTER(HingeJoint2D) {
  t.field("connectedBody", &HingeJoint2D::connectedBody_)
      .field("anchor", &HingeJoint2D::anchor_)
      .field("connectedAnchor", &HingeJoint2D::connectedAnchor_)
      .field("autoConfigureConnectedAnchor", &HingeJoint2D::autoConfigureConnectedAnchor_)
      .field("useLimits", &HingeJoint2D::useLimits_)
      .field("lowerAngle", &HingeJoint2D::lowerAngle_)
      .field("upperAngle", &HingeJoint2D::upperAngle_)
      .field("enableCollision", &HingeJoint2D::enableCollision_);
}

namespace {
detail::PhysicsWorld& pw() { return detail::PhysicsWorld::get(); }
}  // namespace

HingeJoint2D::~HingeJoint2D() {
  // Covers a joint destroyed while it still has a record.
  if (rec_) pw().removeJoint(*this);
}

void HingeJoint2D::Awake() {
  // The body has to exist before addJoint below. It is made kinematic before it is added, so it is
  // never attached to the entity as a dynamic body.
  if (!entity().GetComponent<Rigidbody2D>()) {
    auto rb = std::make_unique<Rigidbody2D>();
    rb->setKinematic(true);
    entity().addComponent(std::move(rb));
  }
  pw().addJoint(*this);
}

void HingeJoint2D::OnEnable() { changed(); }
void HingeJoint2D::OnDisable() { changed(); }
void HingeJoint2D::OnDestroy() { pw().removeJoint(*this); }

void HingeJoint2D::changed() { pw().jointChanged(*this, true); }

Rigidbody2D* HingeJoint2D::connectedBody() const { return connectedBody_.get(); }

void HingeJoint2D::setConnectedBody(Rigidbody2D* body) {
  connectedBody_ = body;
  changed();
}

void HingeJoint2D::setAnchor(Vec2 a) {
  anchor_ = a;
  changed();
}

void HingeJoint2D::setAutoConfigureConnectedAnchor(bool on) {
  autoConfigureConnectedAnchor_ = on;
  changed();
}

}  // namespace vt
