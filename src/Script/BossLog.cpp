/*
 * Watches the Wood under its entity each frame and pays the apple bonus once, when that log
 * reports a win.
 */
#include "Script/BossLog.h"

#include "Script/KnifeFx.h"
#include "Script/Wood.h"
#include "platform/core/Entity.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"

VT_REGISTER(BossLog) { t.field("bonus", &BossLog::bonus); }

void BossLog::Awake() { instance = this; }

void BossLog::OnDestroy() {
  // A newer BossLog may have taken over instance; it must stay registered.
  if (instance.get() == this) instance = nullptr;
}

void BossLog::Update() {
  if (paid_) return;
  Wood* log = entity().GetComponentInChildren<Wood>(true);
  if (!log || !log->Level_Win) return;
  // Set before the bonus test, so a bonus of zero also ends the search.
  paid_ = true;
  if (bonus <= 0) return;
  vt::Prefs::Add("apple", bonus);  // saturating at the largest count
  KnifeFx::Bonus(log->entity().position(), bonus);
}
