/*
 * Keeps a single Box2D world in agreement with the engine's entities and reports the result back
 * to them. Each component gets a heap record; Box2D user data points back at it, so a record must
 * keep its address until it is removed. Collider and joint changes are only queued, and flush
 * builds them once the world is unlocked, colliders before joints. fixedStep fixes the order:
 * entity moves go into the bodies, stale colliders are queued, the queues are built, Box2D steps,
 * body poses go back to the entities, and contacts are dispatched last. The pose stored as last in
 * a record is what tells a move made by game code from one made by the simulation.
 */
#include "platform/physics/internal/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Draw.h"
#include "platform/core/Log.h"
#include "platform/core/Stats.h"

namespace vt::detail {
namespace {

// Solver passes given to each b2World::Step: more of them make joints and stacks stiffer, at a
// higher cost per step.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A kinematic body whose entity jumps further than this in one step is put
// there at once instead of being swept there (it would shove everything).
constexpr float kMaxDriveDistance = 2.0f;
// Both limits match Box2D's default caps on movement and rotation per step, so a larger drive
// velocity would be cut inside Step and the body would stop short of its entity.
constexpr float kMaxDriveDegrees = 90.0f;


// The tolerance is absolute for each element, which absorbs the rounding of an inverse times a
// world matrix. A NaN element compares false and so counts as a change.
bool near(const Affine& a, const Affine& b) {
  constexpr float e = 1e-4f;
  return std::fabs(a.a - b.a) < e && std::fabs(a.b - b.b) < e && std::fabs(a.c - b.c) < e &&
         std::fabs(a.d - b.d) < e && std::fabs(a.tx - b.tx) < e && std::fabs(a.ty - b.ty) < e;
}

// Twice the signed area of triangle o, a, b: positive for a left turn, zero when collinear. With o
// (0,0), a (1,0), b (0,1) it gives 1.
float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The corners Box2D would keep (welded like b2PolygonShape::Set does), as a
// convex hull; false when too few or too flat for a polygon.
bool polygonPoints(const std::vector<Vec2>& pts, const Affine& m, std::vector<b2Vec2>& out) {
  std::vector<b2Vec2> v;
  // Half a slop, squared because it is compared with a squared distance.
  constexpr float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
  for (Vec2 p : pts) {
    b2Vec2 q = toB2(m.apply(p));
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    bool unique = std::none_of(v.begin(), v.end(), [&](b2Vec2 o) { return b2DistanceSquared(o, q) < weld; });
    if (unique) v.push_back(q);
  }
  if (v.size() < 3) return false;
  // The hull passes below need the points ordered by x, then y; the first and last are then
  // certain to be hull corners.
  std::sort(v.begin(), v.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<b2Vec2> h(2 * v.size());
  size_t k = 0;
  // Lower hull, left to right. A point that makes a right turn or lies on a straight edge is
  // popped, so collinear points do not use up the vertex limit.
  for (size_t i = 0; i < v.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], v[i]) <= 0) --k;
    h[k++] = v[i];
  }
  // Upper hull, right to left. The bound t stops the popping at the end of the lower hull. For a
  // unit square the lower pass leaves (0,0), (1,0), (1,1) and this one adds (0,1) and (0,0) again.
  for (size_t i = v.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], v[i - 1]) <= 0) --k;
    h[k++] = v[i - 1];
  }
  // The last point pushed is the starting corner once more, so it is dropped: five entries become
  // four for the square.
  h.resize(k - 1);
  if (h.size() < 3 || h.size() > b2_maxPolygonVertices) return false;
  // A fan of triangles from the first corner. The sum is twice the real area, 2 for a unit square,
  // and a sliver is turned away before b2PolygonShape::Set has to compute a centroid from it.
  float area = 0;
  for (size_t i = 1; i + 1 < h.size(); ++i) area += cross(h[0], h[i], h[i + 1]);
  if (area <= 16 * b2_epsilon) return false;
  out = std::move(h);
  return true;
}

// Box2D has no ellipses, so a circle takes the longer of the two transformed axes: under scale (2,
// 3) a radius of 1 becomes 3.
float circleScale(const Affine& m) {
  return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// One fixture shape from a collider piece in body space.
struct BuiltShape {
  bool ok = false;
  bool circle = false;
  b2CircleShape c;
  b2PolygonShape p;
};

// A result with ok false means that the piece yields no fixture: buildFixtures skips it, and
// refitFixtures gives up and leaves the collider to a full rebuild.
BuiltShape buildShape(const Collider2D::Piece& piece, const Affine& m) {
  BuiltShape s;
  if (piece.circle) {
    float r = piece.radius * circleScale(m);
    // Written as a negated comparison so that a NaN radius is rejected too.
    if (!(r > b2_linearSlop * 0.5f) || !std::isfinite(r)) return s;
    s.circle = true;
    s.c.m_p = toB2(m.apply(piece.center));
    s.c.m_radius = r;
    s.ok = true;
    return s;
  }
  const float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
  // The axes must be perpendicular, relative to their lengths, and the determinant positive. A
  // mirrored or skewed box, or one with a zero scale, goes through the polygon path instead.
  const bool square = std::fabs(m.a * m.c + m.b * m.d) <= 1e-6f * sx * sy && m.a * m.d - m.b * m.c > 0;
  if (piece.box && square) {
    // Rotated and scaled but not skewed or mirrored: an exact box.
    const float hx = piece.half.x * sx, hy = piece.half.y * sy;
    if (!(hx > b2_linearSlop * 0.25f && hy > b2_linearSlop * 0.25f) || !std::isfinite(hx * hy)) return s;
    s.p.SetAsBox(hx, hy, toB2(m.apply(piece.center)), std::atan2(m.b, m.a));
    s.ok = true;
    return s;
  }
  std::vector<b2Vec2> pts;
  if (!polygonPoints(piece.points, m, pts)) return s;
  s.p.Set(pts.data(), static_cast<int32>(pts.size()));
  s.ok = true;
  return s;
}

// The per-step passes walk records, entities and bodies spread over the heap,
// mostly evicted by Box2D's step since the last pass: each pass asks for the
// record some places ahead, and for what a record points to once it is there.
constexpr size_t kAheadRecord = 16, kAheadTarget = 8;

// Before record i of a pass: the record further on, and the entity and the
// other thing (`also`: its body, its collider's body record) of a nearer one.
template <class Record, class Also>
void prefetchAhead(const std::vector<Record*>& v, size_t i, Also* Record::*also) {
  if (i + kAheadRecord < v.size()) __builtin_prefetch(v[i + kAheadRecord]);
  if (i + kAheadTarget < v.size()) {
    const Record* r = v[i + kAheadTarget];
    // A prefetch is only a hint and does not fault, so a null pointer, such as the body record of
    // a collider that has none, needs no test.
    __builtin_prefetch(r->entity);
    __builtin_prefetch(r->*also);
  }
}

void prefetchBody(const std::vector<BodyRecord*>& v, size_t i) { prefetchAhead(v, i, &BodyRecord::body); }
void prefetchCollider(const std::vector<ColliderRecord*>& v, size_t i) { prefetchAhead(v, i, &ColliderRecord::attached); }

// The entity's world scale; an entity at the top of the tree (nearly every
// body) has its own, read without walking the tree.
Vec3 worldScale(const Entity& e) { return e.parent() ? e.lossyScale() : e.localScale(); }

}  // namespace

// Poses are compared exactly against the last one stored, so an entity that has not moved must
// give the same floats each time. For a nested entity the position is the translation of its world
// matrix.
Pose poseOf(const Entity& e) {
  if (!e.parent()) {
    Vec3 p = e.localPosition();
    return {{p.x, p.y}, e.localEulerAngles().z};
  }
  Affine m = e.worldMatrix();
  return {{m.tx, m.ty}, e.eulerAngles().z};
}

PhysicsWorld& PhysicsWorld::get() { return PhysicsService::current().world(); }

PhysicsWorld::PhysicsWorld() { renew(); }

// The runtime unloads the world before its services end, so every body,
// collider and joint has been removed by now; only the Box2D world is left.
PhysicsWorld::~PhysicsWorld() {
  // world_ is declared before the record lists and is therefore destroyed after them; with the
  // callbacks detached it cannot reach into members that are already gone.
  if (world_) {
    world_->SetDestructionListener(nullptr);
    world_->SetContactListener(nullptr);
    world_->SetContactFilter(nullptr);
  }
}

void PhysicsWorld::renew() {
  // Replacing the pointer destroys the old world along with its bodies and contacts, so this may
  // only happen when no record still points into it.
  world_ = std::make_unique<b2World>(toB2(gravity_));
  world_->SetContactListener(nullptr);  // set while contacts are tracked
  world_->SetContactFilter(this);
  world_->SetDestructionListener(this);
  // A default body is static at the origin with no rotation, so an anchor local to the ground is
  // simply a world position.
  b2BodyDef d;
  ground_ = world_->CreateBody(&d);
  // Pairs hold b2Contact pointers that belonged to the old world.
  pairs_.clear();
  tracking_ = false;
  events_.clear();
  used_ = false;
}

void PhysicsWorld::begin() {
  hook();
  // A world emptied by a scene change starts over, so a run does not depend on
  // what came before it (the broad phase keeps a history otherwise).
  if (bodies_.empty() && colliders_.empty() && joints_.empty() && used_) renew();
  used_ = true;
}

void PhysicsWorld::hook() {
  // Makes the call idempotent, so the add functions can go through it every time.
  if (Engine::get().hasSystem(this)) return;
  Engine::get().addSystem(this, 10);
  events_.clear();
  setDrawPoseProvider([](const Entity& e, float alpha, Vec2& position, float& rotation) {
    return PhysicsWorld::get().drawPose(e, alpha, position, rotation);
  });
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::addBody(Rigidbody2D& rb) {
  begin();
  if (rb.rec_) return;
  Entity& e = rb.entity();
  // One body per entity. The rejected component keeps an empty rec_, which makes later calls for
  // it return early.
  if (byEntity_.count(&e)) {
    Log::error("Rigidbody2D on " + e.path() + ": the entity already has a body; this one is ignored");
    return;
  }
  auto* r = new BodyRecord;
  r->rb = &rb;
  r->entity = &e;
  Pose p = poseOf(e);
  b2BodyDef d;
  d.type = rb.type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody : b2_dynamicBody;
  d.position = toB2(p.p);
  d.angle = p.rot * kDeg2Rad;
  d.enabled = rb.isActiveAndEnabled();
  d.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->body = world_->CreateBody(&d);
  // Body and entity agree from the start, so the next syncBefore sees no move.
  r->last = p;
  // Equal previous and current poses leave nothing to interpolate on the first drawn frames.
  r->prevPos = r->curPos = d.position;
  r->prevAngle = r->curAngle = d.angle;
  r->index = bodies_.size();
  bodies_.push_back(r);
  byEntity_[&e] = r;
  rb.rec_.p = r;
  // Needs rb.rec_ to be set, since it finds the body through it.
  applySettings(rb);
  // Colliders on this entity or below it may have belonged to a higher body or to a static body of
  // their own; they choose again at the next flush.
  markSubtree(e);
}

void PhysicsWorld::removeBody(Rigidbody2D& rb) {
  BodyRecord* r = rb.rec_.p;
  if (!r) return;
  listenIfWanted();
  // Forget the fixture pointers before the body goes. Each collider is queued so that it attaches
  // to a body further up or gets its own static one.
  for (ColliderRecord* c : colliders_)
    if (c->attached == r) {
      c->fixtures.clear();  // Box2D frees them with the body
      c->attached = nullptr;
      c->dirty = true;
      queue(*c);
    }
  looseStale_ = true;
  // This also frees the joints on the body; SayGoodbye hears of each and queues it to be rebuilt.
  world_->DestroyBody(r->body);
  // Removal by swapping with the last: taking B from A, B, C, D gives D index 1, puts it in slot 1
  // and shrinks the list. When r is itself the last, the two assignments change nothing.
  bodies_.back()->index = r->index;
  bodies_[r->index] = bodies_.back();
  bodies_.pop_back();
  byEntity_.erase(r->entity);
  std::erase(writes_, r);
  rb.rec_.p = nullptr;
  delete r;
}

void PhysicsWorld::bodyEnabled(Rigidbody2D& rb, bool on) {
  if (BodyRecord* r = rb.rec_.p) {
    listenIfWanted();
    // Box2D drops a disabled body's contacts and broad-phase entries but keeps its fixtures, so no
    // collider has to be rebuilt when it is enabled again.
    r->body->SetEnabled(on);
  }
}

void PhysicsWorld::applySettings(Rigidbody2D& rb) {
  BodyRecord* r = rb.rec_.p;
  if (!r) return;
  b2Body* b = r->body;
  b2BodyType t = rb.type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody : b2_dynamicBody;
  if (b->GetType() != t) {
    listenIfWanted();
    b->SetType(t);
    if (t == b2_kinematicBody) {
      b->SetLinearVelocity({0, 0});
      b->SetAngularVelocity(0);
    }
    // Restart interpolation from the current pose.
    r->prevPos = r->curPos;
    r->prevAngle = r->curAngle;
  }
  b->SetGravityScale(rb.gravityScale_);
  b->SetLinearDamping(std::max(0.0f, rb.linearDrag_));
  b->SetAngularDamping(std::max(0.0f, rb.angularDrag_));
  b->SetBullet(rb.bullet_);
  if (b->IsFixedRotation() != rb.freezeRotation_) b->SetFixedRotation(rb.freezeRotation_);
  r->freezeX = rb.freezeX_;
  r->freezeY = rb.freezeY_;
  if (t == b2_dynamicBody && (rb.freezeX_ || rb.freezeY_)) {
    b2Vec2 v = b->GetLinearVelocity();
    if (rb.freezeX_) v.x = 0;
    if (rb.freezeY_) v.y = 0;
    b->SetLinearVelocity(v);
  }
  // Must come last: SetType and SetFixedRotation make Box2D recompute the mass from the densities,
  // which would discard a mass set by hand.
  applyMass(*r);
}

// Has to run after each change to a body's fixtures, because Box2D itself only knows the mass that
// follows from density.
void PhysicsWorld::applyMass(BodyRecord& r) {
  b2Body* b = r.body;
  if (b->GetType() != b2_dynamicBody) return;
  b->ResetMassData();
  const Rigidbody2D& rb = *r.rb;
  if (rb.useAutoMass_) return;
  // Summed over the fixtures to learn whether the shapes have any mass of their own; with no
  // fixtures, or all at density 0, there is no inertia to scale.
  float computed = 0;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData fm;
    f->GetMassData(&fm);
    computed += fm.mass;
  }
  // A mass of zero or less is raised to a tiny positive one, as a dynamic body needs.
  const float target = std::max(rb.mass_, 1e-4f);
  b2MassData md;
  b->GetMassData(&md);
  if (computed > 0) {
    // Box2D gives inertia about the body origin, so it is shifted to the centre of mass, scaled by
    // the mass ratio and shifted back. With mass 2, I 3 and the centre 1 away, iCentre is 1; a
    // target of 4 gives 1 * 2 + 4 * 1 = 6.
    float c2 = b2Dot(md.center, md.center);
    float iCentre = md.I - md.mass * c2;
    md.I = iCentre * (target / md.mass) + target * c2;
  } else {
    md.center.SetZero();
    md.I = 0.125f * target;  // a disc of radius 0.5, so a shapeless body still turns
  }
  md.mass = target;
  b->SetMassData(&md);
}

void PhysicsWorld::teleport(Rigidbody2D& rb, Vec2 p, float deg) {
  BodyRecord* r = rb.rec_.p;
  if (!r) return;
  r->body->SetTransform(toB2(p), deg * kDeg2Rad);
  r->body->SetAwake(true);
  // Takes the entity's present pose, not p: the next syncBefore then finds no entity move and
  // leaves the body where it was put.
  r->last = poseOf(*r->entity);
  r->prevPos = r->curPos = toB2(p);
  r->prevAngle = r->curAngle = deg * kDeg2Rad;
}

BodyRecord* PhysicsWorld::recordOf(const Entity& e) const {
  auto it = byEntity_.find(&e);
  return it == byEntity_.end() ? nullptr : it->second;
}

BodyRecord* PhysicsWorld::bodyFor(const Entity& e) const {
  for (const Entity* a = &e; a; a = a->parent())
    if (BodyRecord* r = recordOf(*a)) return r;
  return nullptr;
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::addCollider(Collider2D& c) {
  begin();
  if (c.rec_) return;
  auto* r = new ColliderRecord;
  r->col = &c;
  r->entity = &c.entity();
  r->serial = nextSerial_++;
  r->index = colliders_.size();
  colliders_.push_back(r);
  looseStale_ = true;
  c.rec_.p = r;
  queue(*r);
}

void PhysicsWorld::removeCollider(Collider2D& c) {
  ColliderRecord* r = c.rec_.p;
  if (!r) return;
  // First, because it finds the body to take the fixtures from through attached or fixedBody.
  destroyFixtures(*r);
  if (r->fixedBody) world_->DestroyBody(r->fixedBody);
  // The queue holds bare pointers, so a record must leave it before it is freed.
  if (r->queued) std::erase(dirtyColliders_, r);
  colliders_.back()->index = r->index;
  colliders_[r->index] = colliders_.back();
  colliders_.pop_back();
  looseStale_ = true;
  c.rec_.p = nullptr;
  delete r;
}

void PhysicsWorld::colliderEnabled(Collider2D& c, bool on) {
  ColliderRecord* r = c.rec_.p;
  if (!r) return;
  // Enabling waits for the next flush, while disabling below takes the fixtures out at once.
  if (on) {
    r->dirty = true;
    queue(*r);
    return;
  }
  destroyFixtures(*r);
  if (r->fixedBody) {
    world_->DestroyBody(r->fixedBody);
    r->fixedBody = nullptr;
  }
}

void PhysicsWorld::colliderChanged(Collider2D& c, bool rebuild) {
  ColliderRecord* r = c.rec_.p;
  if (!r) return;
  // With dirty set, flush rebuilds the fixtures. Without it, flush tries refitFixtures first,
  // which keeps the fixtures in place and rebuilds only if that fails.
  if (rebuild) r->dirty = true;
  else r->reshape = true;
  queue(*r);
}

void PhysicsWorld::queue(ColliderRecord& r) {
  // The flag keeps a record in the queue at most once, however many changes arrive before the
  // flush.
  if (r.queued) return;
  r.queued = true;
  dirtyColliders_.push_back(&r);
}

void PhysicsWorld::queue(JointRecord& r) {
  if (r.queued) return;
  r.queued = true;
  dirtyJoints_.push_back(&r);
}

// Descends through nested bodies as well; their colliders are rebuilt but end up on the same
// nearest body as before.
void PhysicsWorld::markSubtree(Entity& e) {
  for (auto& comp : e.components())
    if (auto* c = dynamic_cast<Collider2D*>(comp.get()); c && c->rec_) {
      c->rec_->dirty = true;
      queue(*c->rec_.p);
    }
  for (Entity* ch : e.children()) markSubtree(*ch);
}

// Leaves a collider's own static body alive but empty; the callers decide whether to reuse or
// destroy it.
void PhysicsWorld::destroyFixtures(ColliderRecord& r) {
  b2Body* b = r.attached ? r.attached->body : r.fixedBody;
  if (b && !r.fixtures.empty()) listenIfWanted();  // ending the fixtures' contacts
  if (b)
    for (b2Fixture* f : r.fixtures) b->DestroyFixture(f);
  r.fixtures.clear();
  if (r.attached) {
    // Losing a fixture makes Box2D recompute the mass from what is left, so a mass set by hand has
    // to be put back.
    applyMass(*r.attached);
    looseStale_ = true;
  }
  r.attached = nullptr;
}

// The body pose carries no scale, so the entity's scale stays in the result and ends up in the
// shapes. A child at (6,0) on a body at (5,0) gets the offset (1,0); a collider on the body's own
// entity keeps little more than its scale.
Affine PhysicsWorld::colliderToBody(const ColliderRecord& r) const {
  const Entity& ce = r.col->entity();
  Pose bodyPose = r.attached ? poseOf(*r.attached->entity) : poseOf(ce);
  return poseMatrix(bodyPose).inverse() * ce.worldMatrix();
}

void PhysicsWorld::buildFixtures(ColliderRecord& r) {
  destroyFixtures(r);
  Collider2D& c = *r.col;
  Entity& ce = c.entity();
  if (!c.isActiveAndEnabled() || !ce.isLive()) {
    if (r.fixedBody) {
      world_->DestroyBody(r.fixedBody);
      r.fixedBody = nullptr;
    }
    return;
  }
  BodyRecord* want = bodyFor(ce);
  b2Body* body;
  if (want) {
    if (r.fixedBody) {
      world_->DestroyBody(r.fixedBody);
      r.fixedBody = nullptr;
    }
    body = want->body;
  } else {
    Pose p = poseOf(ce);
    // An existing static body is moved and reused, so a rebuild without an attached body does not
    // create a second one.
    if (!r.fixedBody) {
      b2BodyDef d;
      d.type = b2_staticBody;
      d.position = toB2(p.p);
      d.angle = p.rot * kDeg2Rad;
      r.fixedBody = world_->CreateBody(&d);
    } else {
      r.fixedBody->SetTransform(toB2(p.p), p.rot * kDeg2Rad);
    }
    r.last = p;
    body = r.fixedBody;
  }
  // Set before colliderToBody, which measures against the attached body if there is one and
  // otherwise against the collider's own entity.
  r.attached = want;
  looseStale_ = true;
  r.built = colliderToBody(r);
  r.builtScale = ce.lossyScale();
  // NaN equals nothing, so the next syncBefore is sure to check the scale of the colliders on this
  // entity.
  if (want && want->entity == &ce) want->scaleSeen = {BodyRecord::kUnseen, BodyRecord::kUnseen};

  std::vector<Collider2D::Piece> pieces;
  c.pieces(pieces);
  for (const auto& piece : pieces) {
    BuiltShape s = buildShape(piece, r.built);
    // A skipped piece leaves fewer fixtures than pieces. refitFixtures then fails on the count, so
    // later changes to this collider go through a full rebuild.
    if (!s.ok) continue;
    b2FixtureDef fd;
    fd.shape = s.circle ? static_cast<b2Shape*>(&s.c) : static_cast<b2Shape*>(&s.p);
    fd.density = std::max(0.0f, c.density_);
    fd.friction = std::max(0.0f, c.friction_);
    fd.restitution = std::max(0.0f, c.bounciness_);
    fd.isSensor = c.isTrigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&r);
    r.fixtures.push_back(body->CreateFixture(&fd));
  }
  // Once after the loop, since each CreateFixture may reset the mass from density.
  if (want) applyMass(*want);
}

// Changes shapes in place. Everything is checked and built in a first pass, so a false return
// leaves the fixtures untouched for buildFixtures to replace.
bool PhysicsWorld::refitFixtures(ColliderRecord& r) {
  Collider2D& c = *r.col;
  if (!c.isActiveAndEnabled() || r.fixtures.empty()) return false;
  if (bodyFor(c.entity()) != r.attached) return false;
  Affine m = colliderToBody(r);
  std::vector<Collider2D::Piece> pieces;
  c.pieces(pieces);
  if (pieces.size() != r.fixtures.size()) return false;
  std::vector<BuiltShape> shapes;
  for (size_t i = 0; i < pieces.size(); ++i) {
    BuiltShape s = buildShape(pieces[i], m);
    b2Shape::Type want = s.circle ? b2Shape::e_circle : b2Shape::e_polygon;
    // A fixture cannot change its shape type, so a circle that should become a polygon, or the
    // reverse, needs a rebuild.
    if (!s.ok || r.fixtures[i]->GetType() != want) return false;
    shapes.push_back(s);
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    b2Fixture* f = r.fixtures[i];
    if (shapes[i].circle) {
      auto* cs = static_cast<b2CircleShape*>(f->GetShape());
      cs->m_p = shapes[i].c.m_p;
      cs->m_radius = shapes[i].c.m_radius;
    } else {
      *static_cast<b2PolygonShape*>(f->GetShape()) = shapes[i].p;
    }
    // SetDensity does not update the body's mass; applyMass below does.
    f->SetDensity(std::max(0.0f, c.density_));
  }
  r.built = m;
  r.builtScale = c.entity().lossyScale();
  if (r.attached && r.attached->entity == &c.entity()) r.attached->scaleSeen = {BodyRecord::kUnseen, BodyRecord::kUnseen};
  b2Body* body = r.attached ? r.attached->body : r.fixedBody;
  body->SetTransform(body->GetPosition(), body->GetAngle());  // refresh the broad-phase boxes
  if (r.attached) applyMass(*r.attached);
  return true;
}

// The reference points into splits_, and a later call may reallocate that vector or overwrite the
// slot, so use or copy the pieces before calling again.
const ConvexPieces& PhysicsWorld::convexSplit(const std::vector<Vec2>& path) {
  // Bit for bit (a -0 is not taken for a 0).
  const auto same = [&path](const std::vector<Vec2>& p) {
    // The size test comes first so that memcmp reads equal lengths, and an empty path never passes
    // it a null pointer.
    return p.size() == path.size() && (p.empty() || std::memcmp(p.data(), path.data(), p.size() * sizeof(Vec2)) == 0);
  };
  for (const Split& s : splits_)
    if (same(s.path)) return s.pieces;
  Split s{path, ConvexDecompose(path, 8)};
  if (splits_.size() < kSplitsKept) {
    splits_.push_back(std::move(s));
    return splits_.back().pieces;
  }
  // Once full, slots are replaced in turn: the 17th distinct outline takes slot 0, the 18th slot
  // 1, whether or not the old one was used recently.
  Split& slot = splits_[nextSplit_];
  nextSplit_ = (nextSplit_ + 1) % kSplitsKept;
  slot = std::move(s);
  return slot.pieces;
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::addJoint(HingeJoint2D& j) {
  begin();
  if (j.rec_) return;
  auto* r = new JointRecord;
  r->hj = &j;
  joints_.push_back(r);
  j.rec_.p = r;
  // Built at the next flush, as the bodies it connects may not be registered yet.
  queue(*r);
}

void PhysicsWorld::removeJoint(HingeJoint2D& j) {
  JointRecord* r = j.rec_.p;
  if (!r) return;
  // Box2D does not call SayGoodbye for a joint destroyed explicitly, so the record is not queued
  // again just before it is freed.
  if (r->joint) world_->DestroyJoint(r->joint);
  if (r->queued) std::erase(dirtyJoints_, r);
  std::erase(joints_, r);
  j.rec_.p = nullptr;
  delete r;
}

void PhysicsWorld::jointChanged(HingeJoint2D& j, bool rebuild) {
  JointRecord* r = j.rec_.p;
  if (!r) return;
  if (rebuild) {
    r->dirty = true;
    queue(*r);
    return;
  }
  if (auto* rj = static_cast<b2RevoluteJoint*>(r->joint)) {
    // Box2D wants the lower limit first, so limits entered as 30 and -10 become -10 to 30.
    float lo = std::min(j.lowerAngle_, j.upperAngle_) * kDeg2Rad, hi = std::max(j.lowerAngle_, j.upperAngle_) * kDeg2Rad;
    rj->SetLimits(lo, hi);
    rj->EnableLimit(j.useLimits_);
  }
}

void PhysicsWorld::SayGoodbye(b2Joint* j) {
  // Box2D frees a joint with either of its bodies.
  auto* r = reinterpret_cast<JointRecord*>(j->GetUserData().pointer);
  if (!r) return;
  r->lostBody = true;
  // Anchor B is in world space and can be read only now, while the joint and its bodies still
  // exist.
  r->lostAnchor = j->GetAnchorB();
  r->joint = nullptr;
  r->dirty = true;
  queue(*r);
}

void PhysicsWorld::buildJoint(JointRecord& r) {
  HingeJoint2D& hj = *r.hj;
  if (r.joint) {
    world_->DestroyJoint(r.joint);
    r.joint = nullptr;
  }
  r.dirty = false;
  if (!hj.isActiveAndEnabled()) return;
  Rigidbody2D* own = hj.entity().GetComponent<Rigidbody2D>();
  BodyRecord* a = own ? own->rec_.p : nullptr;
  Rigidbody2D* other = hj.connectedBody_.get();
  BodyRecord* b = other ? other->rec_.p : nullptr;
  if (!a || (other && !b)) {
    // A body that is not live yet (still being created): try again next time.
    r.dirty = true;
    // flush has swapped the queue out by now, so this entry waits for the next flush rather than
    // looping in the current one.
    queue(r);
    return;
  }
  if (a == b) {
    Log::error("HingeJoint2D on " + hj.entity().path() + ": connected to its own body");
    return;
  }
  const Pose pa = poseOf(*a->entity);
  const Vec2 worldAnchor = hj.entity().worldMatrix().apply(hj.anchor_);
  // With its connected body gone, the joint hangs from the world, so the anchor changes from that
  // body's local space to the world point it last held.
  if (!other && r.lostBody) hj.connectedAnchor_ = toVt(r.lostAnchor);
  r.lostBody = false;
  if (hj.autoConfigureConnectedAnchor_)
    hj.connectedAnchor_ = b ? b->entity->InverseTransformPoint(worldAnchor) : worldAnchor;

  b2RevoluteJointDef d;
  d.bodyA = a->body;
  // Uses the pose without scale because Box2D bodies have none; the entity's scale is already in
  // worldAnchor.
  d.localAnchorA = toB2(poseMatrix(pa).inverse().apply(worldAnchor));
  if (b) {
    const Pose pb = poseOf(*b->entity);
    d.bodyB = b->body;
    d.localAnchorB = toB2(poseMatrix(pb).inverse().apply(b->entity->worldMatrix().apply(hj.connectedAnchor_)));
    // Makes the joint angle zero in the pose at build time: with the bodies at 30 and 90 degrees
    // the reference is 60, and the limits count from there.
    d.referenceAngle = (pb.rot - pa.rot) * kDeg2Rad;
  } else {
    d.bodyB = ground_;
    d.localAnchorB = toB2(hj.connectedAnchor_);
    d.referenceAngle = -pa.rot * kDeg2Rad;
  }
  d.enableLimit = hj.useLimits_;
  d.lowerAngle = std::min(hj.lowerAngle_, hj.upperAngle_) * kDeg2Rad;
  d.upperAngle = std::max(hj.lowerAngle_, hj.upperAngle_) * kDeg2Rad;
  d.collideConnected = hj.enableCollision_;
  d.userData.pointer = reinterpret_cast<uintptr_t>(&r);
  r.joint = world_->CreateJoint(&d);
  // A sleeping body would not respond to the new constraint.
  a->body->SetAwake(true);
  if (b) b->body->SetAwake(true);
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::flush() {
  // Box2D forbids creating or destroying anything while it steps, so the queues simply wait.
  if (world_->IsLocked() || (dirtyColliders_.empty() && dirtyJoints_.empty())) return;
  // Goes by index and rereads the size, so a collider queued during the loop is handled in the
  // same flush. Clearing queued first lets a record be queued again.
  for (size_t i = 0; i < dirtyColliders_.size(); ++i) {
    ColliderRecord* r = dirtyColliders_[i];
    r->queued = false;
    if (r->dirty || !refitFixtures(*r)) buildFixtures(*r);
    r->dirty = r->reshape = false;
  }
  dirtyColliders_.clear();
  std::vector<JointRecord*> joints;
  // Swapped out because buildJoint may queue a joint again. A joint removed meanwhile can no
  // longer be found in dirtyJoints_, hence the lookup in joints_ before each build.
  joints.swap(dirtyJoints_);
  for (JointRecord* r : joints) r->queued = false;
  for (JointRecord* r : joints)
    if (std::find(joints_.begin(), joints_.end(), r) != joints_.end()) buildJoint(*r);
}

void PhysicsWorld::syncBefore(float dt) {
  for (size_t i = 0; i < bodies_.size(); ++i) {
    prefetchBody(bodies_, i);
    BodyRecord* r = bodies_[i];
    b2Body* b = r->body;
    r->driven = false;
    if (const Vec3 s = worldScale(*r->entity); !(s.x == r->scaleSeen.x && s.y == r->scaleSeen.y)) checkOwnScale(*r, s);
    if (!b->IsEnabled()) {
      r->fresh = true;  // shown again later: it appears where its entity is then
      continue;
    }
    const Pose now = poseOf(*r->entity);
    // After a step, last holds the pose written back to the entity, so a difference here means
    // that something other than the simulation moved it.
    if (!(now == r->last)) {
      const b2Vec2 p = toB2(now.p);
      const float a = now.rot * kDeg2Rad;
      const b2Vec2 d = p - b->GetPosition();
      const float turn = a - b->GetAngle();
      if (b->GetType() == b2_kinematicBody && !r->fresh && d.Length() <= kMaxDriveDistance &&
          std::fabs(turn) <= kMaxDriveDegrees * kDeg2Rad) {
        r->ownVel = b->GetLinearVelocity();
        r->ownAngVel = b->GetAngularVelocity();
        // The velocity that covers the gap in exactly one step: 0.1 units with dt 0.02 gives 5
        // units per second. syncAfter restores the body's own velocity saved above.
        b->SetLinearVelocity((1.0f / dt) * d);
        b->SetAngularVelocity(turn / dt);
        b->SetAwake(true);
        r->driven = true;
      } else {
        b->SetTransform(p, a);
        b->SetAwake(true);
        // A jump is not interpolated, so it is not drawn as a fast slide.
        r->prevPos = r->curPos = p;
        r->prevAngle = r->curAngle = a;
      }
      r->last = now;
    }
    r->fresh = false;
    if ((r->freezeX || r->freezeY) && b->GetType() == b2_dynamicBody) {
      // Taken after any entity move above, so a frozen axis can still be repositioned by code; it
      // only resists the simulation.
      r->frozenAt = b->GetPosition();
      b2Vec2 v = b->GetLinearVelocity();
      if (r->freezeX) v.x = 0;
      if (r->freezeY) v.y = 0;
      b->SetLinearVelocity(v);
    }
  }
}

// The colliders on a body's own entity follow its scale, checked with the
// body's pose before each step: on a change, those built at another scale are
// fitted again.
void PhysicsWorld::checkOwnScale(BodyRecord& r, Vec3 scale) {
  // Stored first, so the components are not searched again until the scale changes or a collider
  // here is rebuilt.
  r.scaleSeen = {scale.x, scale.y};
  for (auto& comp : r.entity->components()) {
    auto* c = dynamic_cast<Collider2D*>(comp.get());
    ColliderRecord* cr = c ? c->rec_.p : nullptr;
    if (!cr || cr->attached != &r || cr->queued || cr->fixtures.empty()) continue;
    if (!(scale == cr->builtScale)) {
      cr->reshape = true;
      queue(*cr);
    }
  }
}

void PhysicsWorld::checkColliders() {
  if (looseStale_) {
    // Colliders on their body's own entity cannot shift relative to it, so only the others need
    // the checks below.
    loose_.clear();
    for (ColliderRecord* r : colliders_)
      if (!(r->attached && r->attached->entity == r->entity)) loose_.push_back(r);
    looseStale_ = false;
  }
  for (size_t i = 0; i < loose_.size(); ++i) {
    prefetchCollider(loose_, i);
    ColliderRecord* r = loose_[i];
    // Already waiting for a build, or has nothing built that could be out of date.
    if (r->queued || (r->fixtures.empty() && !r->fixedBody)) continue;
    Entity& ce = *r->entity;
    // Catches reparenting: the nearest body above the entity is no longer the one the fixtures sit
    // on.
    if (bodyFor(ce) != r->attached) {
      r->dirty = true;
      queue(*r);
      continue;
    }
    if (!r->attached) {
      const Pose now = poseOf(ce);
      if (!(now == r->last)) {
        r->fixedBody->SetTransform(toB2(now.p), now.rot * kDeg2Rad);
        r->last = now;
      }
      if (!(worldScale(ce) == r->builtScale)) {
        r->reshape = true;
        queue(*r);
      }
    } else if (!near(colliderToBody(*r), r->built)) {
      // The collider moved, turned or scaled relative to its body, as a child entity can while the
      // body itself stays still.
      r->reshape = true;
      queue(*r);
    }
  }
}

void PhysicsWorld::syncAfter() {
  writes_.clear();
  bool nested = false;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    prefetchBody(bodies_, i);
    BodyRecord* r = bodies_[i];
    b2Body* b = r->body;
    if (!b->IsEnabled()) continue;
    if (r->driven) {
      // The drive velocity served this step only. The entity is already at the target, so nothing
      // is written back to it.
      b->SetLinearVelocity(r->ownVel);
      b->SetAngularVelocity(r->ownAngVel);
      r->prevPos = r->curPos = b->GetPosition();
      r->prevAngle = r->curAngle = b->GetAngle();
      continue;
    }
    b2Vec2 p = b->GetPosition();
    const float a = b->GetAngle();
    if ((r->freezeX || r->freezeY) && b->GetType() == b2_dynamicBody) {
      b2Vec2 v = b->GetLinearVelocity();
      if (r->freezeX) p.x = r->frozenAt.x, v.x = 0;
      if (r->freezeY) p.y = r->frozenAt.y, v.y = 0;
      // The solver may have pushed the body along a frozen axis, so that coordinate is put back to
      // its value from before the step.
      if (!(p == b->GetPosition())) b->SetTransform(p, a);
      b->SetLinearVelocity(v);
    }
    r->prevPos = r->curPos;
    r->prevAngle = r->curAngle;
    r->curPos = p;
    r->curAngle = a;
    // A body at rest leaves its entity untouched, which spares it needless transform writes.
    if (p == r->prevPos && a == r->prevAngle) continue;
    Entity& e = *r->entity;
    if (e.parent()) {
      nested = true;
      writes_.push_back(r);
      continue;
    }
    // At the top of the tree the pose written is the entity's pose as read back.
    const float deg = a * kRad2Deg;
    const Vec3 lp = e.localPosition(), le = e.localEulerAngles();
    e.setLocalPosition({p.x, p.y, lp.z});
    e.setLocalEulerAngles({le.x, le.y, deg});
    r->last = {{p.x, p.y}, deg};
  }
  if (!nested) return;
  {
    // Parents first, so a child's world pose is set against its parent's new one.
    auto depth = [](const Entity* e) {
      int d = 0;
      for (; e->parent(); e = e->parent()) ++d;
      return d;
    };
    std::stable_sort(writes_.begin(), writes_.end(),
                     [&](BodyRecord* x, BodyRecord* y) { return depth(x->entity) < depth(y->entity); });
  }
  for (BodyRecord* r : writes_) {
    Entity& e = *r->entity;
    const float deg = r->curAngle * kRad2Deg;
    if (!e.parent()) {
      Vec3 lp = e.localPosition(), le = e.localEulerAngles();
      e.setLocalPosition({r->curPos.x, r->curPos.y, lp.z});
      e.setLocalEulerAngles({le.x, le.y, deg});
    } else {
      // Physics sets only x, y and the z rotation; depth and the other two angles keep their
      // values.
      e.setPosition({r->curPos.x, r->curPos.y, e.position().z});
      Vec3 we = e.eulerAngles();
      we.z = deg;
      e.setEulerAngles(we);
    }
  }
  // Read back in a separate pass, after every write, since moving a parent moves its children too.
  // Storing what the entity really returns keeps rounding in the parent transform from looking
  // like a move at the next step.
  for (BodyRecord* r : writes_) r->last = poseOf(*r->entity);
  writes_.clear();
}

void PhysicsWorld::fixedStep(float dt) {
  // Refuses a nested call, whether from inside this function or from a Box2D callback.
  if (stepping_ || world_->IsLocked()) return;
  // No time passes, but pending changes are still built; going on would divide by dt in
  // syncBefore.
  if (dt <= 0) {
    flush();
    return;
  }
  stepping_ = true;
  dt_ = dt;
  trackContacts();
  syncBefore(dt);
  checkColliders();
  // After both checks, so colliders they queued are fitted before Box2D sees them.
  flush();
  const b2Vec2 g = toB2(gravity_);
  if (!(world_->GetGravity() == g)) world_->SetGravity(g);
  ++stepIndex_;
  world_->Step(dt, kVelocityIterations, kPositionIterations);
  syncAfter();
  static const std::string kBodies = "bodies";
  Stats::gauge(kBodies, static_cast<double>(bodies_.size()));
  stepping_ = false;
  // Contacts are reported only once stepping_ is clear and the world is unlocked, so flush is not
  // turned away during the reactions.
  dispatch();
}

}  // namespace vt::detail
