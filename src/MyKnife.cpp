/*
 * Gives the entity its look at start, using kinfe's static helpers for both the skin and the
 * collider.
 */
#include "MyKnife.h"

#include "Script/kinfe.h"
#include "platform/core/Registry.h"

VT_REGISTER(MyKnife) {
  t.field("spriteRenderer", &MyKnife::spriteRenderer).field("polygonCollider", &MyKnife::polygonCollider);
}

void MyKnife::Start() {
  vt::SpriteRenderer* r = spriteRenderer.get();
  if (!r) return;
  vt::Sprite skin;
  // Without a selected skin the renderer keeps its own sprite, and the collider is fitted to that.
  if (kinfe::SelectedSkin(skin)) r->sprite = skin;
  kinfe::FitCollider(polygonCollider.get(), r->sprite);
}
