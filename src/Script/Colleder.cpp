/*
 * Filters trigger entries by the entity's tag, so anything tagged otherwise passes through
 * untouched, and solid contacts have no effect.
 */
#include "Script/Colleder.h"

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"

VT_REGISTER(Colleder) {}

void Colleder::OnTriggerEnter2D(vt::Collider2D& other) {
  vt::Entity* e = other.gameObject();
  if (e->tag == "CutApple") vt::Destroy(e);
  if (e->tag == "CutWood") vt::Destroy(e);
}

void Colleder::OnCollisionEnter2D(const vt::Collision2D&) {}
