/*
 * Flies a bullet forward and turns its first contact with a body part into one hit. Start
 * schedules the removal and caches the camera's components, which the later steps test before use
 * because a lookup may come back empty. The contact handler then runs in a fixed order: sound,
 * SliderValue, stopping the parts, the push, the report, and the removal of the bullet. The play
 * flags, the bar and the coins are shared with the thrown weapons.
 */
#include "Scripts/MoveBullet.h"

#include "Scripts/FireMouse.h"
#include "Scripts/GunRecoil.h"
#include "Scripts/HitFeedback.h"
#include "Scripts/SoundController.h"
#include "Scripts/UIManage.h"
#include "Scripts/WeaponTable.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"

using namespace vt;
using weapons::Kind;
using weapons::Spawn;
using weapons::Weapon;

VT_REGISTER(MoveBullet) {
  t.field("ISmove", &MoveBullet::ISmove)
      .field("TargetPos", &MoveBullet::TargetPos)
      .field("Iscoin", &MoveBullet::Iscoin)
      .method("SelfDestroy", &MoveBullet::SelfDestroy)
      .method("SliderValue", &MoveBullet::SliderValue);
}

void MoveBullet::Start() {
  // A bullet that hits nothing is removed by this timer; at 20 units per second for 4 seconds it
  // covers about 80 units.
  Invoke("SelfDestroy", kLifetime);
  target = FindEntity("Player");
  fireMouse = OnMainCamera<FireMouse>();
  uIManage = OnMainCamera<UIManage>();
  if (fireMouse) Slider = fireMouse->Slider;
  // The gun that fired this bullet kicks back.
  if (fireMouse && fireMouse->Gun)
    if (auto* recoil = fireMouse->Gun->GetComponent<GunRecoil>()) recoil->Kick();
}

void MoveBullet::Update() {
  if (ISmove) entity().Translate({kSpeed * Time::deltaTime(), 0, 0});
}

void MoveBullet::OnCollisionEnter2D(const Collision2D& col) {
  Entity* other = col.gameObject;
  // Only the first body part a bullet meets is hit, even when it meets two in one step.
  if (!other || other->tag != "body" || !ISmove) return;
  // The chosen gun's bullet; while a weapon without bullets is chosen, a plain one.
  const Weapon* chosen = weapons::Chosen();
  const Weapon& gun = chosen && chosen->spawns == Spawn::Bullets ? *chosen : weapons::FirstOf(Kind::Pistol);
  if (gun.everyHitSounds || Random::Range(0, 4) == 0)
    if (SoundController::Instance) SoundController::Instance->OnPlayerHit();
  // Cleared before the hit is worked out, because the test at the top uses this flag to turn away
  // a second contact.
  ISmove = false;
  // The coins are read before and after SliderValue, so the report gets what this hit really paid,
  // which is 0 when play is closed.
  const int coinsBefore = Prefs::GetInt("coins");
  SliderValue();
  if (Entity* parent = other->parent())
    for (Entity* part : parent->children())
      if (auto* body = part->GetComponent<Rigidbody2D>()) body->setVelocity({0, 0});
  if (auto* body = other->GetComponent<Rigidbody2D>()) {
    // The parts were stopped just above, so the push alone sets the new motion. The minus sign
    // sends a positive push along the bullet's downward axis.
    body->AddForce(entity().up() * -gun.push);
  }
  HitFeedback::Report(other, entity().position().xy(), Prefs::GetInt("coins") - coinsBefore, gun.weight, true);
  Destroy(&entity());
}

void MoveBullet::SelfDestroy() { Destroy(&entity()); }

void MoveBullet::SliderValue() {
  if (UIManage::IsGameOver || !UIManage::IsGamePlay || !fireMouse) return;
  // The bar is tested before it is lowered, so the hit that brings it to 0 does not win yet; the
  // next one does. That winning hit still goes on to pay its coins below, and IsGameOver keeps
  // later hits from adding another level.
  if (FireMouse::BarValue(Slider) == 0) {
    UIManage::IsGameOver = true;
    UIManage::IsGamePlay = false;
    if (uIManage && uIManage->GameOverPanel) uIManage->GameOverPanel->SetActive(true);
    Prefs::Add("level", 1);
    fireMouse->ShowWonFace(target);
  }
  // The amounts are the chosen weapon's when it fires bullets.
  const Weapon* chosen = weapons::Chosen();
  if (!chosen || chosen->spawns != Spawn::Bullets) return;
  FireMouse::LowerBar(Slider, chosen->bar);
  Prefs::Add("coins", chosen->coins);
}
