#include "Script/BossLog.h"

#include <limits>

#include "Script/KnifeFx.h"
#include "Script/Wood.h"
#include "platform/core/Entity.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"

VT_REGISTER(BossLog) { t.field("bonus", &BossLog::bonus); }

void BossLog::Awake() { instance = this; }

void BossLog::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void BossLog::Update() {
  if (paid_) return;
  Wood* log = entity().GetComponentInChildren<Wood>(true);
  if (!log || !log->Level_Win) return;
  paid_ = true;
  if (bonus <= 0) return;
  // The count stops at the largest value it can hold.
  const int apples = vt::Prefs::GetInt("apple");
  const int room = std::numeric_limits<int>::max() - (apples > 0 ? apples : 0);
  vt::Prefs::SetInt("apple", bonus > room ? std::numeric_limits<int>::max() : apples + bonus);
  KnifeFx::Bonus(log->entity().position(), bonus);
}
