#pragma once
// Base of the 2D colliders. A collider belongs to the nearest body on its own
// entity or above it in the tree; with none it is a fixed (static) collider
// that still follows its entity when code moves it. Disabling the component
// (setEnabled) or hiding the entity takes the collider out of the world.
// A trigger collider reports overlaps (OnTriggerEnter2D/Stay2D/Exit2D) and
// stops nothing; a solid one reports contacts (OnCollisionEnter2D/Stay2D/Exit2D).
// Contacts need at least one dynamic body among the two.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace vt {

template <class T>
struct TypeBuilder;

class Collider2D : public Component {
 public:
  Collider2D() = default;
  Collider2D(const Collider2D&) = default;
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  // Switches between overlap-only and solid; contacts in progress end and
  // begin again in the new kind at the next step.
  void setTrigger(bool on);
  Vec2 offset() const { return offset_; }
  float density() const { return density_; }
  float friction() const { return friction_; }
  float bounciness() const { return bounciness_; }

  // The body this collider moves with, or null for a fixed collider.
  Rigidbody2D* attachedRigidbody() const;
  // Whether the collider, as the world has it now, covers a world point.
  bool OverlapPoint(Vec2 world) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // A piece of the shape in the collider's own space (before the entity's
  // transform): a circle, or a convex polygon of at most 8 corners (for a
  // rectangle, also its centre and half size).
  struct Piece {
    bool circle = false;
    Vec2 center{};
    float radius = 0;
    std::vector<Vec2> points;
    bool box = false;
    Vec2 half{};
  };
  virtual void pieces(std::vector<Piece>& out) const = 0;

 protected:
  // The shape changed: the world rebuilds it at the next step or query.
  void shapeChanged();
  template <class T>
  static void reflectCommon(TypeBuilder<T>& t);

 private:
  friend class detail::PhysicsWorld;
  bool isTrigger_ = false;
  Vec2 offset_{};
  float density_ = 1;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  detail::LivePtr<detail::ColliderRecord> rec_;
};

using Collider2DRef = Ref<Collider2D>;

}  // namespace vt
