/*
 * All the work happens once, in Start: the shake is requested first, so it comes even without a
 * target, then the target's direct children tagged "body" are pushed.
 */
#include "Scripts/BlastPush.h"

#include "Scripts/RagdollBalance.h"
#include "Scripts/ScreenShake.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"

using namespace vt;

VT_REGISTER(BlastPush) {
  t.field("radius", &BlastPush::radius)
      .field("impulse", &BlastPush::impulse)
      .field("upward", &BlastPush::upward)
      .field("shake", &BlastPush::shake)
      .field("knock", &BlastPush::knock);
}

void BlastPush::Start() {
  ScreenShake::Request(shake);
  Entity* target = FindEntity("Player");
  if (!target || radius <= 0) return;
  const Vec2 c = entity().position().xy();
  for (Entity* part : target->children()) {
    auto* body = part->GetComponent<Rigidbody2D>();
    if (!body || body->isKinematic() || part->tag != "body") continue;
    const Vec2 d = body->position() - c;
    const float dist = d.length();
    if (dist >= radius) continue;
    // Falls off linearly: at 1.1 of a 2.2 radius k is 0.5, so an impulse of 9 gives 4.5 units/s,
    // whatever the mass.
    const float k = 1 - dist / radius;
    // A part at the very centre has no direction of its own and goes straight up.
    Vec2 dir = dist > 1e-4f ? d * (1 / dist) : Vec2{0, 1};
    dir = (dir * (1 - upward) + Vec2{0, upward}).normalized();
    body->AddForce(dir * (impulse * k * body->mass()), ForceMode2D::Impulse);
    ++thrown_;
  }
  if (thrown_ > 0 && RagdollBalance::Instance) RagdollBalance::Instance->Knock(knock);
}
