#pragma once
// Base class of every component. The engine calls Awake when the component is
// created (shown or hidden), Start on its first frame once its entity is shown,
// Update every frame while the entity is shown, and the contact reactions after
// each physics step. Delayed work: scheduled calls by method name and timed
// sequences, both on the game clock.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vt {

class Entity;
class Collider2D;
class Rigidbody2D;
struct TypeInfo;
class Sequence;
template <class T>
struct TypeBuilder;

// What a contact reports to each of the two bodies' components.
struct Collision2D {
  Entity* gameObject = nullptr;        // the other entity
  Collider2D* collider = nullptr;      // the other collider
  Collider2D* otherCollider = nullptr; // this side's collider
  Rigidbody2D* rigidbody = nullptr;    // the other body, if any
  Vec2 point{};
  Vec2 normal{};
  Vec2 relativeVelocity{};
};

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  ~Component() override;

  Entity& entity() const { return *entity_; }
  Entity* gameObject() const { return entity_; }
  virtual const TypeInfo& type() const = 0;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Whether the component's frame tick runs now.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  // Removed, or on an entity marked for removal: no further engine calls reach it.
  bool removalPending() const;

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Reactions, dispatched on the main thread after each physics step.
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnTriggerStay2D(Collider2D&) {}
  virtual void OnTriggerExit2D(Collider2D&) {}
  virtual void OnParticleCollision(Entity&) {}

  // Scheduled calls of this component's own registered methods, by name.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float firstDelay, float period);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;
  // Starts a timed sequence owned by this component; it runs to its first wait now.
  void StartSequence(Sequence seq);

  // Awoken components, not yet freed, whose type overrides a contact handler
  // (any of them / OnCollisionStay2D or OnTriggerStay2D): with none, contacts
  // need not be reported at all.
  static int contactListeners();
  static int stayListeners();

 private:
  friend class World;
  friend class Entity;
  friend class SceneLoaderImpl;
  Entity* entity_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;
  bool removing_ = false;
  bool destroyed_ = false;  // has heard OnDestroy
  uint8_t listens_ = 0;     // counted in contactListeners (1) and stayListeners (2); not copied
  void countListener();
};

using ComponentRef = Ref<Component>;

}  // namespace vt

// Declares the reflection hooks of a component class; put it first in the class body.
#define VT_COMPONENT(T)                                                       \
 public:                                                                      \
  static const ::vt::TypeInfo& StaticType();                                  \
  const ::vt::TypeInfo& type() const override { return StaticType(); }        \
  static void Reflect(::vt::TypeBuilder<T>& t);                               \
                                                                              \
 public:
