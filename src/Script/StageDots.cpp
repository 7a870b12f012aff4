/*
 * Redraws the row of stage dots from the live level on each Update, so no other code has to report
 * progress to it. StageCount and ClearedCount read the level and the log, and Update turns those
 * two numbers into each dot's visibility, place, size, picture and colour. With no live level the
 * count is 0 and the whole row is hidden.
 */
#include "Script/StageDots.h"

#include <string>

#include "Script/BossLog.h"
#include "Script/LevelScript.h"
#include "Script/Wood.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/Image.h"

VT_REGISTER(StageDots) {
  t.field("Dots", &StageDots::Dots)
      .field("DotSprite", &StageDots::DotSprite)
      .field("BossSprite", &StageDots::BossSprite)
      .field("Cleared", &StageDots::Cleared)
      .field("Current", &StageDots::Current)
      .field("Ahead", &StageDots::Ahead)
      .field("BossColor", &StageDots::BossColor)
      .field("spacing", &StageDots::spacing)
      .field("currentScale", &StageDots::currentScale);
}

int StageDots::StageCount() {
  LevelScript* level = LevelScript::instance.get();
  return level ? static_cast<int>(level->stage.size()) : 0;
}

int StageDots::ClearedCount() {
  LevelScript* level = LevelScript::instance.get();
  if (!level) return 0;
  // On a win every stage counts as cleared, so no dot index equals the count and none is drawn as
  // current.
  if (Wood* log = Wood::instance.get(); log && log->Level_Win) return StageCount();
  return level->LiveStag;
}

void StageDots::Update() {
  const int n = StageCount(), cleared = ClearedCount();
  const int shown = n < static_cast<int>(Dots.size()) ? n : static_cast<int>(Dots.size());
  // The flag is never reset, so the error is logged once per component rather than on each Update.
  if (n > shown && !tooFew_) {
    tooFew_ = true;
    vt::Log::error("StageDots on " + entity().path() + ": " + std::to_string(Dots.size()) + " dots for a level of " +
                   std::to_string(n) + " stages");
  }
  LevelScript* level = LevelScript::instance.get();
  const bool boss = level && level->entity().GetComponent<BossLog>();
  for (int i = 0; i < static_cast<int>(Dots.size()); ++i) {
    vt::Entity* dot = Dots[i].get();
    // An empty slot is skipped, but its place in the row stays free.
    if (!dot) continue;
    if (i >= shown) {
      if (dot->activeSelf()) dot->SetActive(false);
      continue;
    }
    if (!dot->activeSelf()) dot->SetActive(true);
    vt::Vec3 p = dot->localPosition();
    // Five stages at spacing 56 put the dots at -112, -56, 0, 56 and 112.
    p.x = (static_cast<float>(i) - static_cast<float>(n - 1) / 2) * spacing;
    dot->setLocalPosition(p);
    const bool last = i == n - 1, current = i == cleared;
    const float k = current ? currentScale : 1;
    dot->setLocalScale({k, k, 1});
    if (auto* img = dot->GetComponent<vt::Image>()) {
      img->sprite = last && BossSprite.valid() ? BossSprite : DotSprite;
      // The order matters: a beaten boss dot takes the cleared colour, and an unbeaten one keeps
      // the boss colour even while it is current.
      if (i < cleared) img->color = Cleared;
      else if (last && boss) img->color = BossColor;
      else img->color = current ? Current : Ahead;
    }
  }
}
