#pragma once
// A hinge: holds a point of this entity's body (anchor, in the entity's own
// space) on a point of the connected body (connectedAnchor, in that body's
// space), or on a fixed world point (connectedAnchor in world space) when no
// body is connected. The bodies turn freely about it, within limits if asked.
// With autoConfigureConnectedAnchor the connected anchor is set, each time the
// joint is built, to where the anchor is at that moment.
// An entity without a body gets a kinematic one with the joint, so moving the
// entity (a pointer anchor, say) drags the connected body along.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsTypes.h"

namespace vt {

class HingeJoint2D : public Component {
  VT_COMPONENT(HingeJoint2D)

  HingeJoint2D() = default;
  HingeJoint2D(const HingeJoint2D&) = default;
  ~HingeJoint2D() override;

  Rigidbody2D* connectedBody() const;
  void setConnectedBody(Rigidbody2D* body);
  Vec2 anchor() const { return anchor_; }
  void setAnchor(Vec2 a);
  Vec2 connectedAnchor() const { return connectedAnchor_; }
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void setAutoConfigureConnectedAnchor(bool on);
  bool useLimits() const { return useLimits_; }
  float lowerAngle() const { return lowerAngle_; }
  float upperAngle() const { return upperAngle_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class detail::PhysicsWorld;
  void changed();
  Ref<Rigidbody2D> connectedBody_;
  Vec2 anchor_{};
  Vec2 connectedAnchor_{};
  bool autoConfigureConnectedAnchor_ = true;
  bool useLimits_ = false;
  float lowerAngle_ = 0;
  float upperAngle_ = 359;
  bool enableCollision_ = false;
  detail::LivePtr<detail::JointRecord> rec_;
};

}  // namespace vt
