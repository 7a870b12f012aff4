/*
 * Handles the first touch and continued contact alike through Push, which skips entities on other
 * layers or without a body and hands on just the x and y of its force, both 0.
 */
#include "Scripts/PlayerHad.h"

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody2D.h"

using namespace vt;

VT_REGISTER(PlayerHad) {}

void PlayerHad::OnCollisionEnter2D(const Collision2D& col) { Push(col); }
void PlayerHad::OnCollisionStay2D(const Collision2D& col) { Push(col); }

void PlayerHad::Push(const Collision2D& col) {
  if (!col.gameObject || col.gameObject->layer != kPushedLayer) return;
  auto* body = col.gameObject->GetComponent<Rigidbody2D>();
  if (!body) return;
  const Vec3 force = Vec3{0, 0, 1} * kPush;
  body->AddForce({force.x, force.y});
}
