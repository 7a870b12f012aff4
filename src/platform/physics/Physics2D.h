#pragma once
// World-wide 2D physics settings and queries. The simulation steps at the
// engine's fixed 0.02 s (not at all while the time scale is 0); contacts are
// reported after each step on the main thread.
#include <vector>

#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Service.h"
#include "platform/physics/PhysicsTypes.h"

namespace vt {

class Entity;

class Physics2D {
 public:
  // Acceleration of gravity in world units per second squared (0, -9.81 until set).
  static Vec2 gravity();
  static void setGravity(Vec2 g);

  // The collider covering a world point (triggers included), or null. When
  // several do, the one made first.
  static Collider2D* OverlapPoint(Vec2 point);
  // Every collider covering a world point, oldest first.
  static std::vector<Collider2D*> OverlapPointAll(Vec2 point);

  // First solid collider on the segment from a to b; fraction in [0, 1] along it.
  struct Hit {
    Collider2D* collider = nullptr;
    Vec2 point{};
    Vec2 normal{};
    float fraction = 0;
    explicit operator bool() const { return collider != nullptr; }
  };
  static Hit Linecast(Vec2 a, Vec2 b);

  // Bodies in the world (enabled or not); the peak goes to the "bodies" statistic.
  static int bodyCount();

  // Colliders on entities of these two layers (0 to 31) never touch.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);

  // Runs one fixed step now, with its contact reactions (tools and tests);
  // with dt 0 it only builds pending collider and joint changes.
  static void Simulate(float dt = 0.02f);
};

namespace detail {
class PhysicsWorld;
}

// The physics world in use, owned by the runtime.
class PhysicsService : public Service<PhysicsService> {
 public:
  PhysicsService();
  ~PhysicsService();
  detail::PhysicsWorld& world() { return *world_; }

 private:
  std::unique_ptr<detail::PhysicsWorld> world_;
};

}  // namespace vt
