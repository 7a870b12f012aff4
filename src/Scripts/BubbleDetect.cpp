/*
 * Turns particle hits into damage, pay and the win. Start borrows the level bar from the main
 * camera's FireMouse, and each hit on a "body" part then lowers that bar, may pay coins, reports
 * to HitFeedback and finally tests for an empty bar.
 */
#include "Scripts/BubbleDetect.h"

#include "Scripts/FireMouse.h"
#include "Scripts/HitFeedback.h"
#include "Scripts/SoundController.h"
#include "Scripts/UIManage.h"
#include "Scripts/WeaponTable.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/render/Camera.h"

using namespace vt;

VT_REGISTER(BubbleDetect) { t.field("cnt", &BubbleDetect::cnt).field("Iscoin", &BubbleDetect::Iscoin); }

void BubbleDetect::Start() {
  target = FindEntity("Player");
  fireMouse = OnMainCamera<FireMouse>();
  uIManage = OnMainCamera<UIManage>();
  if (fireMouse) Slider = fireMouse->Slider;
}

void BubbleDetect::OnParticleCollision(Entity& other) {
  Log::info(other.tag);
  if (other.tag != "body") return;
  if (Entity* parent = other.parent())
    if (Entity* aim = parent->GetChild(5))
      if (Entity* pop = aim->GetChild(0))
        if (auto* ps = pop->GetComponent<ParticleSystem>()) ps->Play();
  ++cnt;
  Log::info(other.tag);
  const weapons::Weapon& gun = weapons::FirstOf(weapons::Kind::Bubble);
  // Read before any pay, so that the report carries only what this hit earned, which is 0 on a hit
  // that pays nothing.
  const int coinsBefore = Prefs::GetInt("coins");
  FireMouse::LowerBar(Slider, gun.bar);
  // cnt is already raised for this hit: at 50 hits per pay, hits 50 and 100 pay and hit 49 does
  // not.
  if (cnt % gun.hitsPerPay == 0) {
    Prefs::Add("coins", gun.coins);
    if (Random::Range(0, 10) == 0 && SoundController::Instance) SoundController::Instance->OnPlayerHit();
  }
  HitFeedback::Report(&other, other.position().xy(), Prefs::GetInt("coins") - coinsBefore, gun.weight);
  // BarValue also gives 0 for a missing bar, so the Slider test keeps an unset bar from winning
  // the level.
  if (Slider && FireMouse::BarValue(Slider) == 0) {
    if (SoundController::Instance) SoundController::Instance->OnFireSound("stop");
    UIManage::IsGameOver = true;
    UIManage::IsGamePlay = false;
    if (uIManage && uIManage->GameOverPanel) uIManage->GameOverPanel->SetActive(true);
    Prefs::Add("level", 1);
    if (fireMouse) fireMouse->ShowWonFace(target);
    entity().SetActive(false);
  }
}
