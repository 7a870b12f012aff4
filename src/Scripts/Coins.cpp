/*
 * Waits for a trigger contact with "Box", then starts the fade by a delayed call; the name given
 * to Invoke must match the one registered for FadeOut.
 */
#include "Scripts/Coins.h"

#include "platform/core/Registry.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Animator.h"

using namespace vt;

VT_REGISTER(Coins) { t.method("FadeOut", &Coins::FadeOut); }

void Coins::OnTriggerEnter2D(Collider2D& other) {
  if (other.entity().tag != "Box") return;
  if (auto* own = entity().GetComponent<Collider2D>()) own->setTrigger(false);
  Invoke("FadeOut", kFadeDelay);
}

void Coins::FadeOut() {
  if (auto* anim = entity().GetComponent<Animator>()) anim->SetBool("play", true);
}
