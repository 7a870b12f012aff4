/*
 * Keeps the store boxes' marks in step with the preferences and plays the reaction to a refused
 * purchase. Refuse only sets two countdowns and the box to shake; Update runs them down and moves
 * the box around its place in rest_. Only one box shakes at a time.
 */
#include "Scripts/StoreBoxMarks.h"

#include <cmath>
#include <string>

#include "Scripts/CoinPulse.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

using namespace vt;

VT_REGISTER(StoreBoxMarks) {
  t.field("ItemBox", &StoreBoxMarks::ItemBox)
      .field("NoCoins", &StoreBoxMarks::NoCoins)
      .field("noteTime", &StoreBoxMarks::noteTime)
      .field("shakeTime", &StoreBoxMarks::shakeTime);
}

namespace {
Entity* equippedMark(Entity* box) {
  for (Entity* c : box->children())
    if (c->name == "Equipped") return c;
  return nullptr;
}
}  // namespace

void StoreBoxMarks::Awake() { Instance = this; }

void StoreBoxMarks::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// The boxes' resting places, taken once: a purchase can be refused before the
// store panel has first been shown (and so before Start).
void StoreBoxMarks::captureRest() {
  // Matching sizes mean the places are already known, so a later call cannot record a box in
  // mid-shake as its resting place. An empty reference still gets an entry, which keeps rest_ and
  // ItemBox on the same indices.
  if (rest_.size() == ItemBox.size()) return;
  rest_.clear();
  for (const EntityRef& box : ItemBox) rest_.push_back(box ? box->localPosition() : Vec3{});
}

void StoreBoxMarks::Start() {
  captureRest();
  if (NoCoins) NoCoins->SetActive(false);
}

void StoreBoxMarks::Refuse(int index) {
  captureRest();
  note_ = noteTime;
  // Update moves only the box in shaking_, so a box still shaking must be put back before another
  // replaces it, or it would stay displaced.
  if (shaking_ >= 0 && static_cast<size_t>(shaking_) < ItemBox.size() && ItemBox[shaking_])
    ItemBox[shaking_]->setLocalPosition(rest_[shaking_]);
  shaking_ = index >= 0 && static_cast<size_t>(index) < ItemBox.size() ? index : -1;
  shake_ = shakeTime;
  if (CoinPulse::Instance) CoinPulse::Instance->Refuse();
}

void StoreBoxMarks::Update() {
  const int weapon = Prefs::GetInt("weapon");
  for (size_t i = 0; i < ItemBox.size(); ++i) {
    Entity* box = ItemBox[i].get();
    if (!box) continue;
    if (Entity* mark = equippedMark(box))
      mark->SetActive(static_cast<int>(i) == weapon && Prefs::GetInt("my_weapon" + std::to_string(i)) == 1);
  }
  const float dt = Time::deltaTime();
  note_ = note_ > dt ? note_ - dt : 0;
  if (NoCoins) NoCoins->SetActive(note_ > 0);
  if (shaking_ >= 0 && ItemBox[shaking_]) {
    shake_ = shake_ > dt ? shake_ - dt : 0;
    const float k = shakeTime > 0 ? shake_ / shakeTime : 0;
    // The swing fades with k: with 0.2 of 0.4 seconds left, k is 0.5 and the box moves at most 9
    // units. At the end shake_ is 0, so the offset is 0 and the box lands exactly on its resting
    // place.
    ItemBox[shaking_]->setLocalPosition(rest_[shaking_] + Vec3{std::sin(shake_ * 70) * 18 * k, 0, 0});
    if (shake_ <= 0) shaking_ = -1;
  }
}
