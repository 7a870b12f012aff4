/*
 * A spawned gift looks up the player and the main camera's controllers, moves along one of its own
 * axes and acts on its first contact with a "body" part. That contact checks for a win, stops the
 * target, pushes the struck part, lowers the bar, pays coins and reports to HitFeedback. The
 * disabled collider marks the gift as spent.
 */
#include "Scripts/GiftMove.h"

#include "Scripts/FireMouse.h"
#include "Scripts/HitFeedback.h"
#include "Scripts/SoundController.h"
#include "Scripts/UIManage.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"

using namespace vt;

VT_REGISTER(GiftMove) {
  t.field("weaponPos", &GiftMove::weaponPos)
      .field("Speed", &GiftMove::Speed)
      .field("Iscoin", &GiftMove::Iscoin)
      .method("SalfDestroy", &GiftMove::SalfDestroy)
      .method("StronW", &GiftMove::StronW);
}

void GiftMove::Start() {
  target = FindEntity("Player");
  fireMouse = OnMainCamera<FireMouse>();
  uIManage = OnMainCamera<UIManage>();
  if (fireMouse) Slider = fireMouse->Slider;
  // The timer is what removes a gift that did not win, whether it hit or missed; after a hit it
  // flies on with its collider off.
  Invoke("SalfDestroy", kLifetime);
  if (entity().tag == "stong") InvokeRepeating("StronW", 0, 1);
}

void GiftMove::Update() {
  const float step = Speed * Time::deltaTime();
  if (weaponPos == 0) entity().Translate({0, step, 0});
  else if (weaponPos == 1) entity().Translate({-step, 0, 0});
}

void GiftMove::OnCollisionEnter2D(const Collision2D& col) {
  Entity* other = col.gameObject;
  if (!other || other->tag != "body") return;
  auto* own = entity().GetComponent<Collider2D>();
  // The collider goes off at the first hit; contacts of that same step are not hits of their own.
  if (own && !own->enabled()) return;
  if (SoundController::Instance) SoundController::Instance->OnPlayerHit();
  // Kept so that the report at the end can give the coins this hit earned, 50 or 20, as a
  // difference.
  const int coinsBefore = Prefs::GetInt("coins");
  // The bar is tested before this hit lowers it, so the hit that empties it does not win; a later
  // one does. The winning hit still runs on through the push and the payment below.
  if (FireMouse::BarValue(Slider) == 0) {
    UIManage::IsGameOver = true;
    UIManage::IsGamePlay = false;
    Prefs::Add("level", 1);
    if (fireMouse) fireMouse->ShowWonFace(target);
    if (uIManage && uIManage->GameOverPanel) uIManage->GameOverPanel->SetActive(true);
    Destroy(&entity());
  }
  // Old motion is cleared first, so the push starts from a standstill.
  if (target)
    for (Entity* part : target->children())
      if (auto* body = part->GetComponent<Rigidbody2D>()) body->setVelocity({0, 0});
  auto* hit = other->GetComponent<Rigidbody2D>();
  if (weaponPos == 1) {
    if (hit) hit->AddRelativeForce({-kPush, 0});
    if (own) own->setEnabled(false);
    FireMouse::LowerBar(Slider, 0.6f);
    Prefs::Add("coins", 50);
  } else {
    const Vec2 up = entity().up();
    if (hit) hit->AddRelativeForce({kPush * up.x, kPush * up.y});
    if (own) own->setEnabled(false);
    FireMouse::LowerBar(Slider, 0.21f);
    Prefs::Add("coins", 20);
  }
  // Weight 1 is the top of the scale and, with HitFeedback's default thresholds, brings both the
  // knock and the shake.
  HitFeedback::Report(other, entity().position().xy(), Prefs::GetInt("coins") - coinsBefore, 1);
}

void GiftMove::SalfDestroy() { Destroy(&entity()); }

void GiftMove::StronW() {
  if (SoundController::Instance) SoundController::Instance->OnSpaine();
}
