#pragma once
// A particle effect: emits small sprites at a rate and in bursts, moves them
// under gravity for their lifetime, fades their colour and size over it, and
// hands them to the renderer as quads. With collision on, a particle that
// meets a solid collider (not of the emitter's own entity tree) dies there
// and the emitter entity's components hear OnParticleCollision(that entity),
// once per particle.
//
// Shapes emit along the entity's up axis: "cone" from a segment of width
// 2 x radius across it, each particle turned up to `angle` degrees either
// way; "circle" from anywhere in a disc, outward; "point" from the centre in
// every direction. The entity's scale (x) scales sizes, speeds and the shape.
// Simulation follows the game clock (time scale 0 freezes particles).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Draw.h"
#include "platform/core/Math.h"

namespace vt {

template <class T>
struct RecordBuilder;

// A value drawn uniformly from [min, max] for each particle; scene data gives
// a number or [min, max].
struct MinMax {
  float min = 0, max = 0;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
  float draw() const;
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 0;
  static void ReflectRecord(RecordBuilder<ParticleBurst>& b);
};

enum class ParticleShape { Cone, Circle, Point };
enum class SimulationSpace { Local, World };

// What scene data sets on a particle system.
struct ParticleSettings {
  float duration = 5;   // seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;  // plays each time the entity is shown
  float rateOverTime = 10;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  MinMax startLifetime{5};
  MinMax startSpeed{5};
  MinMax startSize{1};
  MinMax startRotation{0};  // degrees
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};  // colour at the end of life (blended over it)
  float endSize = 1;           // size at the end of life, times the start size
  float gravityModifier = 0;   // times the world's gravity
  ParticleShape shape = ParticleShape::Cone;
  float angle = 25;   // cone: degrees either side of up
  float radius = 1;   // cone: half width; circle: radius
  std::string sprite;  // sprite name; empty draws plain squares
  int sortingOrder = 0;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  bool collision = false;
  int maxParticles = 1000;
};

class ParticleSystem : public Component, public ParticleSettings, public DrawSource {
  VT_COMPONENT(ParticleSystem)

  ParticleSystem() { setIdle(true); }
  // A copy takes the settings; it starts with no particles.
  ParticleSystem(const ParticleSystem& o) : Component(o), ParticleSettings(o), DrawSource() { setIdle(true); }

  // Starts a new emission cycle (nothing when already emitting).
  void Play();
  // Stops emitting; the particles already out live on.
  void Stop();
  // Emitting, or a finished cycle's particles still alive (not after Stop).
  bool isPlaying() const;
  bool isEmitting() const { return emitting_; }
  // Emits n particles now, playing or not.
  void Emit(int n);
  // Removes every particle.
  void Clear() {
    particles_.clear();
    setIdle(true);
  }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void collect(std::vector<DrawQuad>& out, float alpha) override;

 private:
  struct Particle {
    Vec2 pos, vel;  // in the simulation space
    float age = 0, life = 1, size = 1, rotation = 0;
  };
  void emitOne();
  void simulate(float dt);
  Affine frame() const;  // simulation space -> world (position and rotation only)

  std::vector<Particle> particles_;
  bool emitting_ = false;
  bool stopped_ = true;  // by Stop (or never played): no longer counts as playing
  float cycleTime_ = 0;
  float emitCarry_ = 0;
};

}  // namespace vt
