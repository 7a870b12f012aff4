/*
 * Emits, moves, collides and draws particles, and reads their settings from JSON. Update first
 * moves the particles that exist, then adds those due from the rate and the bursts, so a new
 * particle is drawn at its starting point before it moves. Particles are stored in the emitter's
 * space or in world space, and emitOne, simulate and collect must agree on which. Hit callbacks
 * run at the end of simulate and may destroy the emitter, so Update looks itself up again before
 * it goes on.
 */
#include "platform/physics/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Entity.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace vt {

template <>
struct Codec<MinMax> {
  static constexpr const char* kind = "a number or [min, max]";
  static void read(const json& j, MinMax& v, LoadContext& c) {
    if (j.is_number()) {
      v = MinMax(j.get<float>());
      return;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
      v = MinMax(j[0].get<float>(), j[1].get<float>());
      // Equal ends pass, so [2, 2] is accepted while [3, 1] is reported.
      if (v.min > v.max) c.fail("expected [min, max] with min <= max");
      return;
    }
    c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  }
};

namespace {
template <class E>
void readChoice(const json& j, E& v, LoadContext& c, std::initializer_list<std::pair<const char*, E>> choices,
                const char* kind) {
  // Names match exactly, including case: "Cone" is not "cone". Text that matches nothing is quoted
  // in the error, and for other JSON types the type is named instead.
  if (j.is_string())
    for (auto& [name, value] : choices)
      if (j.get_ref<const std::string&>() == name) {
        v = value;
        return;
      }
  c.fail(std::string("expected ") + kind + ", got " +
         (j.is_string() ? "\"" + j.get<std::string>() + "\"" : jsonTypeName(j)));
}
}  // namespace

template <>
struct Codec<ParticleShape> {
  static constexpr const char* kind = "\"cone\", \"circle\" or \"point\"";
  static void read(const json& j, ParticleShape& v, LoadContext& c) {
    readChoice(j, v, c, {{"cone", ParticleShape::Cone}, {"circle", ParticleShape::Circle}, {"point", ParticleShape::Point}},
               kind);
  }
};

template <>
struct Codec<SimulationSpace> {
  static constexpr const char* kind = "\"local\" or \"world\"";
  static void read(const json& j, SimulationSpace& v, LoadContext& c) {
    readChoice(j, v, c, {{"local", SimulationSpace::Local}, {"world", SimulationSpace::World}}, kind);
  }
};

void ParticleBurst::ReflectRecord(RecordBuilder<ParticleBurst>& b) {
  b.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count);
}

// The settings are members of the base ParticleSettings. The cast turns each member pointer into
// one of ParticleSystem, the type being registered.
#define VT_PARTICLE_FIELD(name) \
  field(#name, static_cast<decltype(ParticleSettings::name) ParticleSystem::*>(&ParticleSettings::name))

VT_REGISTER(ParticleSystem) {
  t.VT_PARTICLE_FIELD(duration)
      .VT_PARTICLE_FIELD(looping)
      .VT_PARTICLE_FIELD(playOnAwake)
      .VT_PARTICLE_FIELD(rateOverTime)
      .VT_PARTICLE_FIELD(bursts)
      .VT_PARTICLE_FIELD(startLifetime)
      .VT_PARTICLE_FIELD(startSpeed)
      .VT_PARTICLE_FIELD(startSize)
      .VT_PARTICLE_FIELD(startRotation)
      .VT_PARTICLE_FIELD(startColor)
      .VT_PARTICLE_FIELD(endColor)
      .VT_PARTICLE_FIELD(endSize)
      .VT_PARTICLE_FIELD(gravityModifier)
      .VT_PARTICLE_FIELD(shape)
      .VT_PARTICLE_FIELD(angle)
      .VT_PARTICLE_FIELD(radius)
      .VT_PARTICLE_FIELD(sprite)
      .VT_PARTICLE_FIELD(sortingOrder)
      .VT_PARTICLE_FIELD(simulationSpace)
      .VT_PARTICLE_FIELD(collision)
      .VT_PARTICLE_FIELD(maxParticles)
      .method("Play", &ParticleSystem::Play)
      .method("Stop", &ParticleSystem::Stop)
      .method("Clear", &ParticleSystem::Clear);
}
#undef VT_PARTICLE_FIELD

// Equal ends skip the generator, so a fixed setting does not advance the random sequence.
float MinMax::draw() const { return min == max ? min : Random::Range(min, max); }

void ParticleSystem::Play() {
  // Playing again while emitting does not restart the cycle.
  if (emitting_) return;
  emitting_ = true;
  stopped_ = false;
  cycleTime_ = 0;
  emitCarry_ = 0;
}

// Particles already in flight live on, but isPlaying turns false at once. When a cycle that does
// not loop runs out, stopped_ stays false, and isPlaying holds until the last particle is gone.
void ParticleSystem::Stop() {
  emitting_ = false;
  stopped_ = true;
}

bool ParticleSystem::isPlaying() const { return emitting_ || (!stopped_ && !particles_.empty()); }

void ParticleSystem::Emit(int n) {
  // The cap counts live particles, so whatever exceeds maxParticles is dropped, not queued.
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) emitOne();
  if (!particles_.empty()) setIdle(false);
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

// Unlike Stop, this also discards the live particles.
void ParticleSystem::OnDisable() {
  emitting_ = false;
  stopped_ = true;
  particles_.clear();
  setIdle(true);
}

// Scale is left out because emitOne already multiplies it into position, speed and size; including
// it here would apply it twice.
Affine ParticleSystem::frame() const {
  detail::Pose p = detail::poseOf(entity());
  return Affine::TRS(p.p, p.rot, {1, 1});
}

void ParticleSystem::emitOne() {
  const float k = std::fabs(entity().lossyScale().x);
  Vec2 pos{}, dir{0, 1};
  switch (shape) {
    case ParticleShape::Cone: {
      pos = {Random::Range(-radius, radius) * k, 0};
      const float a = Random::Range(-angle, angle) * kDeg2Rad;
      // Angle 0 points along +y and a positive angle leans towards -x: 90 degrees gives {-1, 0}.
      dir = {-std::sin(a), std::cos(a)};
      break;
    }
    case ParticleShape::Circle: {
      // The square root spreads particles evenly over the area: a draw of 0.25 gives half the
      // radius, which encloses a quarter of the disc.
      const float r = radius * std::sqrt(Random::Range(0.0f, 1.0f)) * k;
      const float a = Random::Range(0.0f, 360.0f) * kDeg2Rad;
      dir = {std::cos(a), std::sin(a)};
      pos = dir * r;
      break;
    }
    case ParticleShape::Point: {
      const float a = Random::Range(0.0f, 360.0f) * kDeg2Rad;
      dir = {std::cos(a), std::sin(a)};
      break;
    }
  }
  Particle p;
  p.vel = dir * (startSpeed.draw() * k);
  p.pos = pos;
  // A lifetime above zero keeps the division by life in collect valid.
  p.life = std::max(startLifetime.draw(), 1e-4f);
  p.size = startSize.draw() * k;
  p.rotation = startRotation.draw();
  // World particles take the emitter's pose once, here, so they do not follow it when it moves
  // later.
  if (simulationSpace == SimulationSpace::World) {
    const Affine f = frame();
    p.pos = f.apply(p.pos);
    p.vel = f.applyVector(p.vel);
    p.rotation += detail::poseOf(entity()).rot;
  }
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (particles_.empty()) {  // nothing to move (colliders are still brought up to date, as for a cast)
    if (collision) detail::PhysicsWorld::get().flush();
    return;
  }
  Vec2 g = Physics2D::gravity() * gravityModifier;
  const bool local = simulationSpace == SimulationSpace::Local;
  const Affine f = frame();
  // Gravity is a world direction, while local velocities are in the emitter's frame.
  if (local) g = f.inverse().applyVector(g);
  std::vector<Handle> hits;
  Entity& self = entity();
  // Colliders on this entity or below it do not stop its own particles.
  const auto notMine = [&self](Collider2D& c) { return &c.entity() != &self && !self.isAncestorOf(&c.entity()); };
  if (collision) detail::PhysicsWorld::get().flush();
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    // Survivors are packed to the front in their old order. kept never passes i, so no unread
    // particle is overwritten.
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) continue;
    p.vel += g * dt;
    const Vec2 next = p.pos + p.vel * dt;
    if (collision) {
      // The cast needs world points and covers the whole step, so a fast particle cannot skip over
      // a thin collider.
      const Vec2 a = local ? f.apply(p.pos) : p.pos, b = local ? f.apply(next) : next;
      if (Physics2D::Hit hit = detail::PhysicsWorld::get().linecast(a, b, notMine)) {
        hits.push_back(hit.collider->entity().handle());
        continue;
      }
    }
    p.pos = next;
    particles_[kept++] = p;
  }
  particles_.resize(kept);
  if (particles_.empty()) setIdle(true);
  if (hits.empty()) return;
  // Reactions last: they may stop, clear or remove this emitter. Like contacts,
  // none reaches a component or an entity marked for removal.
  std::vector<Handle> listeners;
  // Handles are collected first because a callback may change the component list.
  for (auto& c : self.components()) listeners.push_back(c->handle());
  for (Handle h : hits)
    for (Handle l : listeners) {
      // Both are looked up again for each call, since an earlier callback may have destroyed
      // either one. Two particles hitting the same entity give two calls.
      auto* other = static_cast<Entity*>(ObjectTable::lookup(h));
      auto* c = static_cast<Component*>(ObjectTable::lookup(l));
      if (other && c && !c->removalPending() && !other->removalPending()) c->OnParticleCollision(*other);
    }
}

void ParticleSystem::Update() {
  const float dt = Time::deltaTime();
  if (dt <= 0) return;
  // Taken before simulate, because afterwards this object may no longer exist and its members must
  // not be read until the lookup succeeds.
  const Handle me = handle();
  simulate(dt);
  if (!ObjectTable::lookup(me) || !emitting_) return;
  const float cycle = std::max(duration, 1e-3f);
  float from = cycleTime_, to = cycleTime_ + dt;
  // Each pass covers the part of the frame that lies in one cycle. With duration 1, cycleTime_
  // 0.75 and dt 0.5, the first pass covers 0.75 to 1 and the second 0 to 0.25.
  for (int guard = 0; guard < 1000; ++guard) {
    const float end = std::min(to, cycle);
    emitCarry_ += std::max(0.0f, rateOverTime) * (end - from);
    // The fraction carries over so that low rates still emit: at 0.4 particles a frame, the third
    // frame reaches 1.2, emits one and keeps 0.2.
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    // The range includes from but not end, so a burst on the boundary between two frames fires
    // once, and one at time 0 fires at the start of each cycle.
    for (const auto& b : bursts)
      if (b.time >= from && b.time < end) Emit(b.count);
    if (to < cycle) {
      cycleTime_ = to;
      return;
    }
    if (!looping) {
      emitting_ = false;
      cycleTime_ = cycle;
      return;
    }
    from = 0;
    to -= cycle;
  }
}

void ParticleSystem::collect(std::vector<DrawQuad>& out, float) {
  if (!gameObject() || !entity().isLive() || !entity().activeInHierarchy() || !enabled()) return;
  const bool local = simulationSpace == SimulationSpace::Local;
  const Affine f = frame();
  const float turn = local ? detail::poseOf(entity()).rot : 0;
  const float z = entity().position().z;
  for (const Particle& p : particles_) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    DrawQuad q;
    q.sprite = sprite;
    q.center = local ? f.apply(p.pos) : p.pos;
    // endSize is a factor on the starting size: size 2 with endSize 0.5 is drawn at 1.5 halfway
    // through its life.
    const float s = p.size * Lerp(1.0f, endSize, t);
    q.size = {s, s};
    q.rotation = p.rotation + turn;
    q.color = {Lerp(startColor.r, endColor.r, t), Lerp(startColor.g, endColor.g, t), Lerp(startColor.b, endColor.b, t),
               Lerp(startColor.a, endColor.a, t)};
    q.sortingOrder = sortingOrder;
    q.z = z;
    out.push_back(q);
  }
}

}  // namespace vt
