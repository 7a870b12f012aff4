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
#include "Fresh.h"
#include "Samples.h"
#include "Worlds.h"

using namespace vt;

namespace vt::physbench {

constexpr int kSteps = 100;
constexpr float kDt = 0.02f;
constexpr float kRadius = 0.25f;

// Empties the world of the benchmark's engine (bench::Fresh) between parts of a benchmark.
void freshWorld() {
  World::get().unload(true);
  World::get().flushRemovals();
}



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

// ---------------------------------------------------------------- frames
// A physics-only world as the program runs it: N circles in the box and the
// ragdoll dropped above them, frames of 1/300 s with a 50 Hz step, every
// body's place read each frame. Raw Box2D does the same with the same world
// (stepping when a step is due, reading every body) in blocks of frames of
// the same run taken in turn; reports each one's mean per frame and their ratio.
constexpr double kFrameDt = 1.0 / 300;
constexpr int kWorldBlock = 300;

Vec2 ragdollOffset(int n) { return {0, 1.5f + (n / columns(n) + 1) * 0.55f}; }

std::vector<Entity*> buildOursWorld(int n) {
  oursStatic(container(n));
  std::vector<Entity*> read;
  for (int i = 0; i < n; ++i) {
    Rigidbody2D* rb = oursBody(circleAt(i, n));
    rb->entity().AddComponent<CircleCollider2D>()->setRadius(kRadius);
    read.push_back(&rb->entity());
  }
  const Vec2 off = ragdollOffset(n);
  std::vector<Rigidbody2D*> parts;
  for (const Box& b : kParts) {
    Rigidbody2D* rb = oursBody(b.centre + off);
    rb->entity().AddComponent<BoxCollider2D>()->setSize(b.half * 2);
    parts.push_back(rb);
    read.push_back(&rb->entity());
  }
  for (const Hinge& h : kHinges) {
    auto* j = parts[h.child]->entity().AddComponent<HingeJoint2D>();
    j->setAnchor(h.anchor - kParts[h.child].centre);
    j->setConnectedBody(parts[h.parent]);
  }
  return read;
}

std::unique_ptr<b2World> buildRawWorld(int n, std::vector<b2Body*>& read) {
  auto w = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  for (int i = 0; i < n; ++i) read.push_back(rawBody(*w, circleAt(i, n)));
  const Vec2 off = ragdollOffset(n);
  std::vector<b2Body*> parts;
  for (const Box& b : kParts) parts.push_back(rawBody(*w, b.centre + off));
  read.insert(read.end(), parts.begin(), parts.end());
  rawStatic(*w, container(n));
  b2CircleShape c;
  c.m_radius = kRadius;
  for (int i = 0; i < n; ++i) rawFixture(read[static_cast<size_t>(i)], c);
  for (size_t i = 0; i < parts.size(); ++i) {
    b2PolygonShape s;
    s.SetAsBox(kParts[i].half.x, kParts[i].half.y);
    rawFixture(parts[i], s);
  }
  for (const Hinge& h : kHinges) {
    // The anchors in each body's space as ours works them out from the
    // child's local anchor (the float rounding included), so that both
    // step exactly the same world.
    const Affine child = Affine::TRS(kParts[h.child].centre + off, 0, {1, 1});
    const Affine parent = Affine::TRS(kParts[h.parent].centre + off, 0, {1, 1});
    const Vec2 world = child.apply(h.anchor - kParts[h.child].centre);
    const Vec2 connected = parent.inverse().apply(world);
    const Vec2 la = child.inverse().apply(world), lb = parent.inverse().apply(parent.apply(connected));
    b2RevoluteJointDef d;
    d.bodyA = parts[static_cast<size_t>(h.child)];
    d.bodyB = parts[static_cast<size_t>(h.parent)];
    d.localAnchorA = {la.x, la.y};
    d.localAnchorB = {lb.x, lb.y};
    d.referenceAngle = 0;
    w->CreateJoint(&d);
  }
  return w;
}

// One play of the world from its start in a fresh runtime, ours and raw in
// blocks of frames: each world's settled frames in the order played, and where
// its bodies are at the end.
struct WorldPlay {
  std::vector<double> oursMs, rawMs;
  double oursSum = 0, rawSum = 0;
  size_t bodies = 0;
};

WorldPlay playWorld(int n, long frames) {
  using Clock = std::chrono::steady_clock;
  vt::bench::Fresh fresh;
  WorldPlay out;
  freshWorld();
  Engine::Options o;
  o.fixedDt = kFrameDt;
  Engine::get().configure(o);
  std::vector<Entity*> ours = buildOursWorld(n);
  std::vector<b2Body*> rawBodies;
  std::unique_ptr<b2World> raw = buildRawWorld(n, rawBodies);
  double rawClock = 0, sink = 0;
  for (long frame = 0; frame < frames; ++frame) {
    // Blocks in the order ours, raw, raw, ours, and again: a block's place in
    // the alternation is not neutral (two identical raw worlds, one in each
    // place of a plain alternation, read 1.01 to 1.02 apart at N = 1000, the
    // gap following the place, not the world), so each world gets both alike.
    const long block = frame / kWorldBlock;
    const bool rawTurn = block % 4 == 1 || block % 4 == 2;
    const bool settled = frame % kWorldBlock >= 6;  // one step into the block
    const auto t0 = Clock::now();
    double sum = 0;
    if (!rawTurn) {
      Engine::get().frame();
      for (Entity* e : ours) {
        const Vec3 p = e->position();
        sum += p.x + p.y + e->eulerAngles().z;
      }
    } else {
      rawClock += kFrameDt;
      for (int steps = 0; rawClock >= kDt - 1e-9 && steps < Engine::kMaxStepsPerFrame; ++steps) {
        raw->Step(kDt, 8, 3);
        rawClock -= kDt;
      }
      for (b2Body* b : rawBodies) sum += b->GetPosition().x + b->GetPosition().y + b->GetAngle();
    }
    sink += sum;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (settled) (rawTurn ? out.rawMs : out.oursMs).push_back(ms);
  }
  benchmark::DoNotOptimize(sink);
  out.bodies = Physics2D::bodyCount();
  // Where the bodies are at the end: equal when both stepped the same world alike.
  for (Entity* e : ours) out.oursSum += e->position().x + e->position().y;
  for (b2Body* b : rawBodies) out.rawSum += b->GetPosition().x + b->GetPosition().y;
  freshWorld();
  return out;
}

// The world played `plays` times, each `frames` frames. Each play's own ratio
// (the mean of our frames over raw's) and the median of those (ratio, with
// ours_mean_us and raw_mean_us the medians of each side). Every play steps the
// same worlds frame for frame, so each frame's least time over the plays is
// what its work costs, and what the machine adds at random falls on one play:
// least_ours_mean_us, least_raw_mean_us and least_ratio are worked out from each
// frame's least over the plays, each world's own.
void runWorldFrames(benchmark::State& state, long frames, int plays) {
  const int n = static_cast<int>(state.range(0));
  std::vector<WorldPlay> runs;
  for (auto _ : state)
    for (int k = 0; k < plays; ++k) runs.push_back(playWorld(n, frames));
  using bench::Samples;
  auto median = [&](auto figure) { return Samples::median(runs, figure); };
  std::vector<double> allOurs;
  for (const WorldPlay& p : runs) allOurs.insert(allOurs.end(), p.oursMs.begin(), p.oursMs.end());
  state.counters["p50_ms"] = Samples::percentile(allOurs, 50);
  state.counters["p99_ms"] = Samples::percentile(allOurs, 99);
  state.counters["max_ms"] = Samples::percentile(allOurs, 100);
  state.counters["ours_mean_us"] = median([](const WorldPlay& p) { return Samples::mean(p.oursMs) * 1000; });
  state.counters["raw_mean_us"] = median([](const WorldPlay& p) { return Samples::mean(p.rawMs) * 1000; });
  state.counters["ratio"] = median([](const WorldPlay& p) {
    const double raw = Samples::mean(p.rawMs);
    return raw > 0 ? Samples::mean(p.oursMs) / raw : 0;
  });
  const WorldPlay& first = runs.front();
  for (const WorldPlay& p : runs)
    if (p.oursMs.size() != first.oursMs.size() || p.rawMs.size() != first.rawMs.size() || p.oursSum != first.oursSum ||
        p.rawSum != first.rawSum) {
      state.SkipWithError("the plays did not step the same worlds");
      return;
    }
  const double lo = Samples::mean(Samples::least(runs, &WorldPlay::oursMs));
  const double lr = Samples::mean(Samples::least(runs, &WorldPlay::rawMs));
  state.counters["least_ours_mean_us"] = lo * 1000;
  state.counters["least_raw_mean_us"] = lr * 1000;
  state.counters["least_ratio"] = lr > 0 ? lo / lr : 0;
  state.counters["bodies"] = static_cast<double>(first.bodies);
  state.counters["ours_checksum"] = first.oursSum;
  state.counters["raw_checksum"] = first.rawSum;
  state.counters["plays"] = plays;
}

}  // namespace vt::physbench

static void BM_PhysicsCircles_Ours(benchmark::State& state) {
  vt::bench::Fresh fresh;
  const int n = static_cast<int>(state.range(0));
  physbench::runOurs(state, [n] { physbench::buildOursCircles(n); });
}
static void BM_PhysicsCircles_Raw(benchmark::State& state) {
  vt::bench::Fresh fresh;
  const int n = static_cast<int>(state.range(0));
  physbench::runRaw(state, [n] { return physbench::buildRawCircles(n); });
}
static void BM_PhysicsRagdoll_Ours(benchmark::State& state) { vt::bench::Fresh fresh; physbench::runOurs(state, physbench::buildOursRagdoll); }
static void BM_PhysicsRagdoll_Raw(benchmark::State& state) { vt::bench::Fresh fresh; physbench::runRaw(state, physbench::buildRawRagdoll); }

BENCHMARK(BM_PhysicsCircles_Ours)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsCircles_Raw)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsRagdoll_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsRagdoll_Raw)->Unit(benchmark::kMicrosecond);

static void BM_PhysicsOverhead_Circles(benchmark::State& state) {
  vt::bench::Fresh fresh;
  const int n = static_cast<int>(state.range(0));
  physbench::runBoth(state, [n] { physbench::buildOursCircles(n); }, [n] { return physbench::buildRawCircles(n); });
}
static void BM_PhysicsOverhead_Ragdoll(benchmark::State& state) {
  vt::bench::Fresh fresh;
  physbench::runBoth(state, physbench::buildOursRagdoll, physbench::buildRawRagdoll);
}
BENCHMARK(BM_PhysicsOverhead_Circles)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Five plays of each in one benchmark: one play's ratio moves by about 0.03 on a quiet machine.
static void BM_PhysicsWorldFrames(benchmark::State& state) { physbench::runWorldFrames(state, 6000, 5); }
BENCHMARK(BM_PhysicsWorldFrames)->Arg(100)->Arg(500)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsOverhead_Ragdoll)->UseManualTime()->Unit(benchmark::kMicrosecond);
