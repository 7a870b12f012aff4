/*
 * Counts down from the first frame through Invoke, which finds RemovePiece by its registered name
 * "OnDestroy".
 */
#include "Scripts/Blast_Destroy.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/World.h"

using namespace vt;

VT_REGISTER(Blast_Destroy) { t.field("IsMove", &Blast_Destroy::IsMove).method("OnDestroy", &Blast_Destroy::RemovePiece); }

void Blast_Destroy::Start() { Invoke("OnDestroy", kLifetime); }

void Blast_Destroy::Update() {
  if (entity().tag != "mag" || !IsMove) return;
  float deg = std::fmod(entity().worldRotation(), 360.0f);
  if (deg < 0) deg += 360.0f;
  // The sine of half the angle stays within 0 and 1, so each frame turns 20 to 21 degrees whatever
  // the frame time; at 180 it is 21.
  const float qz = std::sin(deg * 0.5f * kDeg2Rad);
  entity().Rotate({0, 0, qz + 20});
}

void Blast_Destroy::OnCollisionEnter2D(const Collision2D&) { IsMove = false; }

void Blast_Destroy::RemovePiece() { Destroy(&entity()); }
