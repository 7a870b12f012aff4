// Contacts recorded by Box2D's listener during a step and reported to
// components after it; layer filtering; point and segment queries; where
// bodies are drawn between steps.
#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace vt::detail {

// ---------------------------------------------------------------- contacts

std::pair<uint64_t, uint64_t> PhysicsWorld::pairKey(const ColliderRecord& a, const ColliderRecord& b) {
  return a.serial < b.serial ? std::pair{a.serial, b.serial} : std::pair{b.serial, a.serial};
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  if (anyIgnored_) {
    int la = std::clamp(fixtureRecord(fa)->entity->layer, 0, 31);
    int lb = std::clamp(fixtureRecord(fb)->entity->layer, 0, 31);
    if (ignore_[la] & (1u << lb)) return false;
  }
  return b2ContactFilter::ShouldCollide(fa, fb);
}

void PhysicsWorld::setIgnoreLayers(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::error("Physics2D.IgnoreLayerCollision: layers go from 0 to 31, got " + std::to_string(a) + " and " +
               std::to_string(b));
    return;
  }
  if (ignore) {
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
  anyIgnored_ = std::any_of(std::begin(ignore_), std::end(ignore_), [](uint32_t m) { return m != 0; });
}

bool PhysicsWorld::ignoresLayers(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return ignore_[a] & (1u << b);
}

PhysicsWorld::Event PhysicsWorld::contactEvent(b2Contact* c, EventKind k, const Pair& p) const {
  Event ev{k, p.trigger, p.a, p.b};
  if (p.trigger) return ev;
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  const int n = c->GetManifold()->pointCount;
  b2Vec2 pt = n >= 2 ? 0.5f * (wm.points[0] + wm.points[1]) : n == 1 ? wm.points[0] : c->GetFixtureA()->GetBody()->GetPosition();
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  const bool flip = fixtureRecord(fa)->col->handle() != p.a;
  if (flip) std::swap(fa, fb);
  ev.point = toVt(pt);
  ev.normal = toVt(flip ? -wm.normal : wm.normal);
  ev.relVel = toVt(fb->GetBody()->GetLinearVelocityFromWorldPoint(pt) - fa->GetBody()->GetLinearVelocityFromWorldPoint(pt));
  return ev;
}

PhysicsWorld::Pair& PhysicsWorld::touch(b2Contact* c, uint64_t beganStep, bool& began) {
  ColliderRecord* ra = fixtureRecord(c->GetFixtureA());
  ColliderRecord* rb = fixtureRecord(c->GetFixtureB());
  Pair& p = pairs_[pairKey(*ra, *rb)];
  p.contacts.add(c);
  began = p.contacts.size() == 1;
  if (began) {
    p.a = ra->col->handle();
    p.b = rb->col->handle();
    p.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    p.beganStep = beganStep;
  }
  return p;
}

void PhysicsWorld::startTracking() {
  tracking_ = true;
  world_->SetContactListener(this);
  pairs_.clear();
  // Box2D keeps its newest contact first: oldest first here, as they began.
  std::vector<b2Contact*> touching;
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext())
    if (c->IsTouching()) touching.push_back(c);
  bool began;
  for (auto it = touching.rbegin(); it != touching.rend(); ++it) touch(*it, stepIndex_, began);
}

// Called before each step: listeners come and go only outside Box2D's step.
void PhysicsWorld::trackContacts() {
  const bool want = Component::contactListeners() > 0;
  if (want == tracking_) return;
  if (want) {
    startTracking();
  } else {
    tracking_ = false;
    world_->SetContactListener(nullptr);
    pairs_.clear();
  }
}

void PhysicsWorld::BeginContact(b2Contact* c) {
  if (!tracking_) return;  // inside a step, which trackContacts set up for
  bool began;
  Pair& p = touch(c, stepIndex_, began);
  // With no component anywhere overriding a contact handler, a report would
  // reach nobody (and no reaction can add a listener before it is delivered).
  if (began && Component::contactListeners() > 0) events_.push_back(contactEvent(c, EventKind::Begin, p));
}

void PhysicsWorld::EndContact(b2Contact* c) {
  if (!tracking_) return;  // Box2D only calls while pairs are kept
  auto it = pairs_.find(pairKey(*fixtureRecord(c->GetFixtureA()), *fixtureRecord(c->GetFixtureB())));
  if (it == pairs_.end()) return;
  Pair& p = it->second;
  p.contacts.remove(c);
  if (!p.contacts.empty()) return;
  if (Component::contactListeners() > 0) events_.push_back({EventKind::End, p.trigger, p.a, p.b});
  pairs_.erase(it);
}

void PhysicsWorld::dispatch() {
  // Reactions may run a step of their own; the outer pass keeps the buffers.
  std::vector<Event> localEvents, localStays;
  const bool outer = !dispatching_;
  std::vector<Event>& evs = outer ? eventBuf_ : localEvents;
  std::vector<Event>& stays = outer ? stayBuf_ : localStays;
  evs.clear();
  stays.clear();
  evs.swap(events_);
  // Contacts that go on are reported only where a component of either side
  // listens for them (which components listen is decided here, before any
  // reaction of this step runs); the contact's manifold is read only then.
  if (Component::stayListeners() > 0)
    for (auto& [key, p] : pairs_)
      if (p.beganStep != stepIndex_ && !p.contacts.empty() && listensForStay(p))
        stays.push_back(contactEvent(p.contacts.front(), EventKind::Begin, p));
  dispatching_ = true;
  for (const Event& e : evs) deliver(e, false);
  for (const Event& e : stays) deliver(e, true);
  dispatching_ = !outer;
}

bool PhysicsWorld::listensForStay(const Pair& p) const {
  auto listens = [&](Handle h) {
    auto* c = static_cast<Collider2D*>(ObjectTable::lookup(h));
    if (!c) return false;
    auto any = [&](const Entity& e) {
      for (auto& comp : e.components()) {
        const TypeInfo& t = comp->type();
        if (p.trigger ? t.staysTrigger : t.staysCollision) return true;
      }
      return false;
    };
    if (any(c->entity())) return true;
    Rigidbody2D* rb = c->rec_ && c->rec_->attached ? c->rec_->attached->rb : nullptr;
    return rb && &rb->entity() != &c->entity() && any(rb->entity());
  };
  return listens(p.a) || listens(p.b);
}

// One event reaches both sides, as they were when its delivery began: a
// reaction that removes the other side does not stop that side hearing this
// contact. A contact with an entity already marked for removal is not reported
// to either side.
void PhysicsWorld::deliver(const Event& e, bool stay) {
  auto* a = static_cast<Collider2D*>(ObjectTable::lookup(e.a));
  auto* b = static_cast<Collider2D*>(ObjectTable::lookup(e.b));
  if (!a || !b || sideGone(*a) || sideGone(*b)) return;
  const size_t base = scratch_.size();
  gatherSide(*a);
  const size_t mid = scratch_.size();
  gatherSide(*b);
  const size_t end = scratch_.size();
  deliverSide(*a, *b, e, true, stay, base, mid);
  if (ObjectTable::lookup(e.a) && ObjectTable::lookup(e.b)) deliverSide(*b, *a, e, false, stay, mid, end);
  scratch_.resize(base);
}

Rigidbody2D* PhysicsWorld::bodyOf(Collider2D& c) { return c.rec_ && c.rec_->attached ? c.rec_->attached->rb : nullptr; }

bool PhysicsWorld::sideGone(Collider2D& c) {
  if (c.entity().removalPending()) return true;
  Rigidbody2D* body = bodyOf(c);
  return body && body->entity().removalPending();
}

void PhysicsWorld::gatherSide(Collider2D& self) {
  auto add = [&](Entity& e) {
    for (auto& comp : e.components())
      if (!comp->removalPending()) scratch_.push_back(comp->handle());
  };
  add(self.entity());
  Rigidbody2D* selfBody = bodyOf(self);
  if (selfBody && &selfBody->entity() != &self.entity()) add(selfBody->entity());
}

void PhysicsWorld::deliverSide(Collider2D& self, Collider2D& other, const Event& e, bool selfIsA, bool stay, size_t from,
                               size_t to) {
  Rigidbody2D* otherBody = bodyOf(other);
  Collision2D col;
  if (!e.trigger) {
    col.gameObject = otherBody ? &otherBody->entity() : &other.entity();
    col.collider = &other;
    col.otherCollider = &self;
    col.rigidbody = otherBody;
    col.point = e.point;
    col.normal = selfIsA ? -e.normal : e.normal;  // from the other side toward this one
    col.relativeVelocity = selfIsA ? e.relVel : -e.relVel;
  }
  for (size_t i = from; i < to; ++i) {
    auto* c = static_cast<Component*>(ObjectTable::lookup(scratch_[i]));
    if (!c) continue;
    if (e.trigger) {
      if (stay) c->OnTriggerStay2D(other);
      else if (e.kind == EventKind::Begin) c->OnTriggerEnter2D(other);
      else c->OnTriggerExit2D(other);
    } else {
      if (stay) c->OnCollisionStay2D(col);
      else if (e.kind == EventKind::Begin) c->OnCollisionEnter2D(col);
      else c->OnCollisionExit2D(col);
    }
  }
}

// ---------------------------------------------------------------- queries

std::vector<Collider2D*> PhysicsWorld::overlapPoint(Vec2 p) {
  flush();
  struct Query : b2QueryCallback {
    b2Vec2 p;
    std::vector<ColliderRecord*> hits;
    bool ReportFixture(b2Fixture* f) override {
      if (f->TestPoint(p)) hits.push_back(fixtureRecord(f));
      return true;
    }
  } q;
  q.p = toB2(p);
  b2AABB box;
  box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
  world_->QueryAABB(&q, box);
  std::sort(q.hits.begin(), q.hits.end(), [](ColliderRecord* x, ColliderRecord* y) { return x->serial < y->serial; });
  q.hits.erase(std::unique(q.hits.begin(), q.hits.end()), q.hits.end());
  std::vector<Collider2D*> out;
  for (ColliderRecord* r : q.hits) out.push_back(r->col);
  return out;
}

Physics2D::Hit PhysicsWorld::linecast(Vec2 a, Vec2 b, const std::function<bool(Collider2D&)>& accept) {
  Physics2D::Hit hit;
  if ((b - a).length() <= 1e-7f) return hit;
  struct Cast : b2RayCastCallback {
    const std::function<bool(Collider2D&)>* accept;
    Physics2D::Hit* hit;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      if (f->IsSensor()) return -1;
      Collider2D& c = *fixtureRecord(f)->col;
      if (*accept && !(*accept)(c)) return -1;
      *hit = {&c, toVt(point), toVt(normal), fraction};
      return fraction;
    }
  } cast;
  cast.accept = &accept;
  cast.hit = &hit;
  world_->RayCast(&cast, toB2(a), toB2(b));
  return hit;
}

bool PhysicsWorld::drawPose(const Entity& e, float alpha, Vec2& position, float& rotation) const {
  for (const Entity* a = &e; a; a = a->parent()) {
    BodyRecord* r = recordOf(*a);
    if (!r || r->driven || !r->body->IsEnabled()) continue;
    const Pose now = poseOf(*a);
    if (!(now == r->last)) continue;  // moved by code since the step: draw where it is
    const b2Vec2 ip = r->prevPos + alpha * (r->curPos - r->prevPos);
    const float ia = (r->prevAngle + alpha * (r->curAngle - r->prevAngle)) * kRad2Deg;
    if (a == &e) {
      position = toVt(ip);
      rotation = ia;
      return true;
    }
    const Affine rel = poseMatrix(now).inverse() * e.worldMatrix();
    const Affine drawn = Affine::TRS(toVt(ip), ia, {1, 1}) * rel;
    position = {drawn.tx, drawn.ty};
    rotation = e.eulerAngles().z + (ia - now.rot);
    return true;
  }
  return false;
}

}  // namespace vt::detail
