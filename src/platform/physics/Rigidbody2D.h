#pragma once
// A 2D physics body on an entity. Dynamic bodies are moved by the simulation
// and write their pose back to the entity after each fixed step; kinematic
// bodies are moved only by their own velocity or by moving their entity (a
// kinematic body under a turning parent turns with it, and still pushes
// dynamic bodies it meets). Moving an entity by code or a tween moves its body.
// The entity's colliders, and those of its descendants without a body of
// their own, are the body's shape.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace vt {

// Force acts over the next fixed step (impulse = force x 0.02 s); Impulse
// changes the velocity at once.
enum class ForceMode2D { Force, Impulse };

enum class RigidbodyType2D { Dynamic, Kinematic };

class Rigidbody2D : public Component {
  VT_COMPONENT(Rigidbody2D)

  Rigidbody2D() = default;
  // A copy takes the settings, not the live body (spawned copies make their own).
  Rigidbody2D(const Rigidbody2D&) = default;
  ~Rigidbody2D() override;

  // Velocity in world units per second.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void setAngularVelocity(float degPerSecond);

  // A force in world axes, or in the body's own axes (rotated with it).
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddRelativeForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  RigidbodyType2D bodyType() const { return type_; }
  void setBodyType(RigidbodyType2D t);
  bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
  // Making a body kinematic stops it: the simulation no longer moves it.
  void setKinematic(bool on) { setBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }

  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float s);
  float linearDrag() const { return linearDrag_; }
  float angularDrag() const { return angularDrag_; }

  // Frozen axes and rotation of a dynamic body.
  void setConstraints(bool freezeX, bool freezeY, bool freezeRotation);
  void freezeAll() { setConstraints(true, true, true); }
  bool freezeX() const { return freezeX_; }
  bool freezeY() const { return freezeY_; }
  bool freezeRotation() const { return freezeRotation_; }

  // Mass: the set value, or with automatic mass the colliders' area x density.
  float mass() const;
  void setMass(float m);
  bool useAutoMass() const { return useAutoMass_; }
  void setUseAutoMass(bool on);

  // World pose of the body (its entity's world position and z rotation).
  Vec2 position() const;
  void setPosition(Vec2 p);
  float rotation() const;
  // Turns the body and its entity at once, in degrees.
  void setRotation(float degrees);

  bool isSleeping() const;
  void WakeUp();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class detail::PhysicsWorld;
  // Scene fields.
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float gravityScale_ = 1;
  float mass_ = 1;
  bool useAutoMass_ = false;
  float linearDrag_ = 0;
  float angularDrag_ = 0.05f;
  bool freezeX_ = false, freezeY_ = false, freezeRotation_ = false;
  bool bullet_ = false;

  detail::LivePtr<detail::BodyRecord> rec_;
};

}  // namespace vt
