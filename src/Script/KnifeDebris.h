#pragma once
// A picture flying off the play area: a copy of what a knife (or anything else)
// draws, with no body and no collider, so it takes no part in the game. It
// moves and spins by itself, falls, fades over its last 0.3 s and removes
// itself when its life is over. Debris belongs to no level, so it outlives
// the level it came from.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

class KnifeDebris : public vt::Component {
  VT_COMPONENT(KnifeDebris)

  vt::Vec2 velocity;    // world units per second
  float spin = 0;       // degrees per second, counter-clockwise
  float gravity = 0;    // world units per second squared, downwards
  float life = 1.2f;    // seconds until it removes itself

  void Start() override;
  void Update() override;

  // A copy of what source draws (its own sprite and its shown children's),
  // in source's world placement, flying from there; source is left as it is.
  static vt::Entity* Launch(const vt::Entity& source, vt::Vec2 velocity, float spin, float gravity, float life);

 private:
  float age_ = 0;
  void Fade(vt::Entity& e, float alpha);
};
