#pragma once
// Forward declarations shared by the physics components, and the pointer a
// component keeps to its live simulation state.
namespace vt {

class Rigidbody2D;
class Collider2D;
class HingeJoint2D;

namespace detail {
struct BodyRecord;
struct ColliderRecord;
struct JointRecord;
class PhysicsWorld;

// A pointer to live state that copies as null: a spawned copy of a component
// builds its own state instead of sharing the original's.
template <class T>
struct LivePtr {
  T* p = nullptr;
  LivePtr() = default;
  LivePtr(const LivePtr&) {}
  LivePtr& operator=(const LivePtr&) { return *this; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};
}  // namespace detail

}  // namespace vt
