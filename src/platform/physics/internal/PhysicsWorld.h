#pragma once
// The one Box2D world behind the physics components. Private to the physics
// sources: nothing outside src/platform/physics includes this header.
//
// Each fixed step: entity poses that code changed are pushed to their bodies
// (kinematic bodies are driven there by velocity so contacts still push,
// dynamic ones are moved), pending collider and joint changes are built, Box2D
// steps, moved bodies write their pose back to their entities, and the
// contacts recorded by the listener are reported to components.
#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#if __has_include(<memory_resource>)
#include <memory_resource>
#define VT_PHYSICS_PAIR_POOL 1
#endif
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/ConvexDecompose.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace vt::detail {

// An entity's place in the world: position and z rotation in degrees.
struct Pose {
  Vec2 p{};
  float rot = 0;
  bool operator==(const Pose&) const = default;
};
Pose poseOf(const Entity& e);

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 toVt(b2Vec2 v) { return {v.x, v.y}; }
inline Affine poseMatrix(Pose p) { return Affine::TRS(p.p, p.rot, {1, 1}); }

// The records are read for every body and collider at every step: what each
// step reads comes first and fits one cache line.
struct alignas(64) BodyRecord {
  static constexpr float kUnseen = __builtin_nanf("");
  b2Body* body = nullptr;
  Entity* entity = nullptr;
  Pose last;                 // the entity's pose when body and entity last agreed
  b2Vec2 prevPos{0, 0}, curPos{0, 0};  // body pose after the last two steps (drawing)
  float prevAngle = 0, curAngle = 0;
  // The entity's world scale (x, y) when the colliders on the entity itself
  // were last checked against it; unseen (NaN) when one has been built since.
  Vec2 scaleSeen{kUnseen, kUnseen};
  bool fresh = true;         // not stepped yet: an entity move puts it there at once
  bool driven = false;       // kinematic, moved toward its entity in this step
  bool freezeX = false, freezeY = false;  // the body's frozen axes, as last applied
  // Read only when the body is driven, frozen or removed, or by contacts.
  Rigidbody2D* rb = nullptr;
  size_t index = 0;          // place in PhysicsWorld::bodies_
  b2Vec2 ownVel{0, 0};       // its own velocity, restored after a driven step
  float ownAngVel = 0;
  b2Vec2 frozenAt{0, 0};     // position before the step, for frozen axes
};
static_assert(offsetof(BodyRecord, freezeY) < 64, "a body's per-step fields fit its first cache line");

struct alignas(64) ColliderRecord {
  Entity* entity = nullptr;  // the collider's entity
  BodyRecord* attached = nullptr;
  b2Body* fixedBody = nullptr;  // own static body when no body is attached
  std::vector<b2Fixture*> fixtures;
  Vec3 builtScale{1, 1, 1};  // the entity's scale then
  bool queued = false;
  bool dirty = true;         // rebuild (attachment, trigger flag, enabled)
  bool reshape = false;      // geometry changed: refit the fixtures
  Collider2D* col = nullptr;
  uint64_t serial = 0;       // creation order, never reused
  size_t index = 0;          // place in PhysicsWorld::colliders_
  Affine built;              // collider space -> body space, as the fixtures were made
  Pose last;                 // fixed colliders: the entity pose the body was put at
};
static_assert(offsetof(ColliderRecord, reshape) < 64, "a collider's per-step fields fit its first cache line");

struct JointRecord {
  HingeJoint2D* hj = nullptr;
  b2Joint* joint = nullptr;
  bool dirty = true;
  bool queued = false;
  bool lostBody = false;     // the connected body went away; keep its world anchor
  b2Vec2 lostAnchor{0, 0};
};

inline ColliderRecord* fixtureRecord(b2Fixture* f) { return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer); }

class PhysicsWorld final : public EngineSystem, b2ContactListener, b2ContactFilter, b2DestructionListener {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  static PhysicsWorld& get();
  // Joins the engine's frame loop (once per engine run; the first physics
  // component does it, so tests need no set-up).
  void hook();
  // Acceleration of gravity in world units per second squared (the next step uses it).
  Vec2 gravity() const { return gravity_; }
  void setGravity(Vec2 g) { gravity_ = g; }

  // Component life.
  void addBody(Rigidbody2D& rb);
  void removeBody(Rigidbody2D& rb);
  void bodyEnabled(Rigidbody2D& rb, bool on);
  void applySettings(Rigidbody2D& rb);
  void applyMass(BodyRecord& r);
  void teleport(Rigidbody2D& rb, Vec2 p, float deg);

  void addCollider(Collider2D& c);
  void removeCollider(Collider2D& c);
  void colliderEnabled(Collider2D& c, bool on);
  void colliderChanged(Collider2D& c, bool rebuild);

  void addJoint(HingeJoint2D& j);
  void removeJoint(HingeJoint2D& j);
  void jointChanged(HingeJoint2D& j, bool rebuild);

  // Builds pending collider and joint changes now.
  void flush();

  // Queries.
  std::vector<Collider2D*> overlapPoint(Vec2 p);
  // Closest solid collider on a segment that the filter accepts (as the world
  // is now: call flush first for changes made since).
  Physics2D::Hit linecast(Vec2 a, Vec2 b, const std::function<bool(Collider2D&)>& accept);
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  void setIgnoreLayers(int a, int b, bool ignore);
  bool ignoresLayers(int a, int b) const;
  BodyRecord* recordOf(const Entity& e) const;
  BodyRecord* bodyFor(const Entity& e) const;  // nearest body on e or above it
  bool drawPose(const Entity& e, float alpha, Vec2& position, float& rotation) const;

  // One fixed step and its reactions.
  void fixedStep(float dt) override;

  // An outline split into convex pieces of at most 8 corners, kept for the
  // outlines split lately: the same outline is split for every copy of a
  // prefab (a knife thrown), and the split does not change.
  const ConvexPieces& convexSplit(const std::vector<Vec2>& path);

  b2World& world() { return *world_; }

 private:
  void renew();
  void begin();

  // Box2D callbacks: record only.
  void BeginContact(b2Contact* c) override;
  void EndContact(b2Contact* c) override;
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void SayGoodbye(b2Joint* j) override;
  void SayGoodbye(b2Fixture*) override {}

  void queue(ColliderRecord& r);
  void queue(JointRecord& r);
  void markSubtree(Entity& e);
  void destroyFixtures(ColliderRecord& r);
  void buildFixtures(ColliderRecord& r);
  bool refitFixtures(ColliderRecord& r);
  void buildJoint(JointRecord& r);
  Affine colliderToBody(const ColliderRecord& r) const;
  void syncBefore(float dt);
  void syncAfter();
  void checkColliders();
  void checkOwnScale(BodyRecord& r, Vec3 scale);
  void dispatch();

  // A pair's touching contacts, oldest first: nearly always one, kept
  // without an allocation of its own.
  struct Contacts {
    b2Contact* first = nullptr;
    std::vector<b2Contact*> more;
    bool empty() const { return first == nullptr; }
    size_t size() const { return first ? 1 + more.size() : 0; }
    b2Contact* front() const { return first; }
    void add(b2Contact* c) {
      if (!first) first = c;
      else more.push_back(c);
    }
    void remove(b2Contact* c) {
      if (c != first) {
        std::erase(more, c);
      } else if (more.empty()) {
        first = nullptr;
      } else {
        first = more.front();
        more.erase(more.begin());
      }
    }
  };
  struct Pair {
    Handle a, b;  // colliders as first seen
    bool trigger = false;
    uint64_t beganStep = 0;
    Contacts contacts;
  };
  struct PairHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& k) const { return k.first * 0x9E3779B97F4A7C15ull ^ k.second; }
  };
  enum class EventKind { Begin, End };
  struct Event {
    EventKind kind;
    bool trigger;
    Handle a, b;
    Vec2 point{}, normal{};  // normal from a toward b
    Vec2 relVel{};           // b's velocity minus a's
  };
  // Pairs are kept only while some component listens for contacts: with none,
  // nothing can hear them, and a listener that appears later finds the pairs
  // touching then rebuilt from Box2D's own contacts. Box2D has this world as
  // its contact listener only while pairs are kept: without one it skips its
  // per-contact reports (begin, end, before and after solving) altogether.
  void trackContacts();
  void startTracking();
  // Before a change between steps that can end contacts (a body or collider
  // removed, disabled or retyped): a listener that appeared since the last
  // step hears those ends.
  void listenIfWanted() {
    if (!tracking_ && Component::contactListeners() > 0) startTracking();
  }
  Pair& touch(b2Contact* c, uint64_t beganStep, bool& began);
  void deliver(const Event& e, bool stay);
  bool listensForStay(const Pair& p) const;
  void gatherSide(Collider2D& self);
  void deliverSide(Collider2D& self, Collider2D& other, const Event& e, bool selfIsA, bool stay, size_t from, size_t to);
  static Rigidbody2D* bodyOf(Collider2D& c);
  static bool sideGone(Collider2D& c);
  static std::pair<uint64_t, uint64_t> pairKey(const ColliderRecord& a, const ColliderRecord& b);
  Event contactEvent(b2Contact* c, EventKind k, const Pair& p) const;

  struct Split {
    std::vector<Vec2> path;
    ConvexPieces pieces;
  };
  static constexpr size_t kSplitsKept = 16;
  std::vector<Split> splits_;
  size_t nextSplit_ = 0;  // the one replaced next once kSplitsKept are kept

  std::unique_ptr<b2World> world_;
  b2Body* ground_ = nullptr;
  std::vector<BodyRecord*> bodies_;
  std::vector<ColliderRecord*> colliders_;
  // The colliders checked in checkColliders: all but those on their body's
  // own entity (whose only check, their scale, goes with the body's). Made
  // again from colliders_ after a collider is added, removed or attached.
  std::vector<ColliderRecord*> loose_;
  bool looseStale_ = true;
  std::vector<JointRecord*> joints_;
  std::unordered_map<const Entity*, BodyRecord*> byEntity_;
  std::vector<ColliderRecord*> dirtyColliders_;
  std::vector<JointRecord*> dirtyJoints_;
  // Pairs begin and end by the thousand in a busy step: their nodes come from a pool.
#if defined(VT_PHYSICS_PAIR_POOL)
  std::pmr::unsynchronized_pool_resource pairPool_;
  std::pmr::unordered_map<std::pair<uint64_t, uint64_t>, Pair, PairHash> pairs_{&pairPool_};
#else  // a standard library without pool resources (the browser build's)
  std::unordered_map<std::pair<uint64_t, uint64_t>, Pair, PairHash> pairs_;
#endif
  std::vector<Event> events_;
  std::vector<Event> eventBuf_, stayBuf_;
  bool dispatching_ = false;
  bool tracking_ = false;  // pairs_ follows Box2D's touching contacts; this world is Box2D's contact listener
  std::vector<Handle> scratch_;
  std::vector<BodyRecord*> writes_;
  uint32_t ignore_[32] = {};
  bool anyIgnored_ = false;  // some pair of layers is ignored
  uint64_t nextSerial_ = 1;
  uint64_t stepIndex_ = 0;
  Vec2 gravity_{0, -9.81f};
  float dt_ = 0.02f;
  bool stepping_ = false;
  bool used_ = false;  // the world has held something since it was made
};

}  // namespace vt::detail
