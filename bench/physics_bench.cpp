// Physics step cost, ours against raw Box2D on the same world in the same run:
// circles falling into a box (10, 100, 1000) and one ragdoll of 11 boxes
// joined by hinges falling onto the ground. Each iteration builds the world
// (not timed) and times 100 fixed steps from the same start; compare the
// Ours/Raw pairs (per-step time = reported time / 100), or read the
// Overhead benchmarks, which step both in turn and report the ratio.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "Samples.h"

using namespace vt;

namespace vt::physbench {

constexpr int kSteps = 100;
constexpr float kDt = 0.02f;
constexpr float kRadius = 0.25f;

void freshWorld() {
  World::get().unload(true);
  World::get().flushRemovals();
  Scheduler::get().clear();
  Tween::KillAll();
  Engine::get().reset();
  Time::reset();
  Log::capture(true);
}

struct Box {
  Vec2 centre, half;
};

// The container: a floor and two walls around a square grid of circles.
int columns(int n) { return static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))); }
std::vector<Box> container(int n) {
  const float w = columns(n) * 0.6f + 1;
  return {{{0, -0.5f}, {w, 0.5f}}, {{-w, 20}, {0.5f, 20}}, {{w, 20}, {0.5f, 20}}};
}
Vec2 circleAt(int i, int n) {
  const int cols = columns(n);
  return {(i % cols - cols / 2.0f) * 0.55f + (i / cols % 2) * 0.1f, 1 + (i / cols) * 0.55f};
}

// The ragdoll: boxes, and hinges (child part, parent part, world anchor).
const Box kParts[11] = {
    {{0, 2.0f}, {0.3f, 0.2f}},       {{0, 2.6f}, {0.3f, 0.4f}},       {{0, 3.25f}, {0.2f, 0.2f}},
    {{-0.55f, 2.8f}, {0.25f, 0.08f}}, {{-1.05f, 2.8f}, {0.25f, 0.07f}}, {{0.55f, 2.8f}, {0.25f, 0.08f}},
    {{1.05f, 2.8f}, {0.25f, 0.07f}},  {{-0.15f, 1.5f}, {0.09f, 0.3f}},  {{-0.15f, 0.9f}, {0.08f, 0.3f}},
    {{0.15f, 1.5f}, {0.09f, 0.3f}},   {{0.15f, 0.9f}, {0.08f, 0.3f}},
};
struct Hinge {
  int child, parent;
  Vec2 anchor;
};
const Hinge kHinges[10] = {{1, 0, {0, 2.2f}},      {2, 1, {0, 3.0f}},      {3, 1, {-0.3f, 2.8f}}, {4, 3, {-0.8f, 2.8f}},
                           {5, 1, {0.3f, 2.8f}},   {6, 5, {0.8f, 2.8f}},   {7, 0, {-0.15f, 1.8f}}, {8, 7, {-0.15f, 1.2f}},
                           {9, 0, {0.15f, 1.8f}},  {10, 9, {0.15f, 1.2f}}};
const std::vector<Box> kGround = {{{0, -0.5f}, {10, 0.5f}}};

// ---------------------------------------------------------------- ours

void oursStatic(const std::vector<Box>& boxes) {
  for (const Box& b : boxes) {
    Entity* e = World::get().createEntity("wall");
    e->setLocalPosition({b.centre.x, b.centre.y, 0});
    e->AddComponent<BoxCollider2D>()->setSize(b.half * 2);
  }
}

Rigidbody2D* oursBody(Vec2 at) {
  Entity* e = World::get().createEntity("body");
  e->setLocalPosition({at.x, at.y, 0});
  auto* rb = e->AddComponent<Rigidbody2D>();
  rb->setUseAutoMass(true);
  return rb;
}

void buildOursCircles(int n) {
  oursStatic(container(n));
  for (int i = 0; i < n; ++i) oursBody(circleAt(i, n))->entity().AddComponent<CircleCollider2D>()->setRadius(kRadius);
}

void buildOursRagdoll() {
  oursStatic(kGround);
  std::vector<Rigidbody2D*> parts;
  for (const Box& b : kParts) {
    Rigidbody2D* rb = oursBody(b.centre);
    rb->entity().AddComponent<BoxCollider2D>()->setSize(b.half * 2);
    parts.push_back(rb);
  }
  for (const Hinge& h : kHinges) {
    auto* j = parts[h.child]->entity().AddComponent<HingeJoint2D>();
    j->setAnchor(h.anchor - kParts[h.child].centre);
    j->setConnectedBody(parts[h.parent]);
  }
}

template <class Build>
void runOurs(benchmark::State& state, Build build) {
  bench::Samples t(state);  // one step each
  for (auto _ : state) {
    state.PauseTiming();
    freshWorld();
    build();
    Physics2D::Simulate(0);  // builds the shapes and joints, as the first frame does
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      auto s = t.time();
      Physics2D::Simulate(kDt);
    }
  }
  // Where the bodies ended up: equal to the raw run's when both stepped the same world.
  double sum = 0;
  World::get().forEachEntity([&](Entity& e) {
    if (e.GetComponent<Rigidbody2D>()) sum += e.position().x + e.position().y;
  });
  state.counters["bodies"] = Physics2D::bodyCount();
  state.counters["checksum"] = sum;
  freshWorld();
}

// ---------------------------------------------------------------- raw Box2D
// The same world built in the order ours builds it (bodies when their
// components are made, fixed colliders' bodies and all fixtures at the first
// step), so both runs step exactly the same simulation.

b2Body* rawBody(b2World& w, Vec2 at) {
  b2BodyDef d;
  d.type = b2_dynamicBody;
  d.position.Set(at.x, at.y);
  d.angularDamping = 0.05f;
  return w.CreateBody(&d);
}

void rawFixture(b2Body* body, const b2Shape& shape) {
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.density = body->GetType() == b2_dynamicBody ? 1 : 0;
  fd.friction = 0.4f;
  body->CreateFixture(&fd);
}

void rawStatic(b2World& w, const std::vector<Box>& boxes) {
  for (const Box& b : boxes) {
    b2BodyDef d;
    d.position.Set(b.centre.x, b.centre.y);
    b2PolygonShape s;
    s.SetAsBox(b.half.x, b.half.y);
    rawFixture(w.CreateBody(&d), s);
  }
}

std::unique_ptr<b2World> buildRawCircles(int n) {
  auto w = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  std::vector<b2Body*> bodies;
  for (int i = 0; i < n; ++i) bodies.push_back(rawBody(*w, circleAt(i, n)));
  rawStatic(*w, container(n));
  b2CircleShape c;
  c.m_radius = kRadius;
  for (b2Body* b : bodies) rawFixture(b, c);
  return w;
}

std::unique_ptr<b2World> buildRawRagdoll() {
  auto w = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  std::vector<b2Body*> parts;
  for (const Box& b : kParts) parts.push_back(rawBody(*w, b.centre));
  rawStatic(*w, kGround);
  for (size_t i = 0; i < parts.size(); ++i) {
    b2PolygonShape s;
    s.SetAsBox(kParts[i].half.x, kParts[i].half.y);
    rawFixture(parts[i], s);
  }
  for (const Hinge& h : kHinges) {
    b2RevoluteJointDef d;
    d.Initialize(parts[h.child], parts[h.parent], {h.anchor.x, h.anchor.y});
    w->CreateJoint(&d);
  }
  return w;
}

template <class Build>
void runRaw(benchmark::State& state, Build build) {
  bench::Samples t(state);  // one step each
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<b2World> w = build();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      auto s = t.time();
      w->Step(kDt, 8, 3);
    }
    state.PauseTiming();
    double sum = 0;
    for (b2Body* b = w->GetBodyList(); b; b = b->GetNext())
      if (b->GetType() == b2_dynamicBody) sum += b->GetPosition().x + b->GetPosition().y;
    state.counters["checksum"] = sum;
    w.reset();
    state.ResumeTiming();
  }
}

// Ours and raw stepped in turn inside one iteration, so a busy machine slows
// both alike; reports microseconds per step of each and their ratio.
template <class BuildOurs, class BuildRaw>
void runBoth(benchmark::State& state, BuildOurs ours, BuildRaw raw) {
  using Clock = std::chrono::steady_clock;
  double oursSec = 0, rawSec = 0;
  for (auto _ : state) {
    freshWorld();
    ours();
    Physics2D::Simulate(0);
    auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) Physics2D::Simulate(kDt);
    auto t1 = Clock::now();
    std::unique_ptr<b2World> w = raw();
    auto t2 = Clock::now();
    for (int i = 0; i < kSteps; ++i) w->Step(kDt, 8, 3);
    auto t3 = Clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t3 - t2).count();
    oursSec += a;
    rawSec += b;
    state.SetIterationTime(a + b);
  }
  const double steps = static_cast<double>(state.iterations()) * kSteps;
  state.counters["ours_us"] = oursSec / steps * 1e6;
  state.counters["raw_us"] = rawSec / steps * 1e6;
  state.counters["overhead"] = oursSec / rawSec;
  freshWorld();
}

}  // namespace vt::physbench

static void BM_PhysicsCircles_Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  physbench::runOurs(state, [n] { physbench::buildOursCircles(n); });
}
static void BM_PhysicsCircles_Raw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  physbench::runRaw(state, [n] { return physbench::buildRawCircles(n); });
}
static void BM_PhysicsRagdoll_Ours(benchmark::State& state) { physbench::runOurs(state, physbench::buildOursRagdoll); }
static void BM_PhysicsRagdoll_Raw(benchmark::State& state) { physbench::runRaw(state, physbench::buildRawRagdoll); }

BENCHMARK(BM_PhysicsCircles_Ours)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsCircles_Raw)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsRagdoll_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsRagdoll_Raw)->Unit(benchmark::kMicrosecond);

static void BM_PhysicsOverhead_Circles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  physbench::runBoth(state, [n] { physbench::buildOursCircles(n); }, [n] { return physbench::buildRawCircles(n); });
}
static void BM_PhysicsOverhead_Ragdoll(benchmark::State& state) {
  physbench::runBoth(state, physbench::buildOursRagdoll, physbench::buildRawRagdoll);
}
BENCHMARK(BM_PhysicsOverhead_Circles)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsOverhead_Ragdoll)->UseManualTime()->Unit(benchmark::kMicrosecond);
