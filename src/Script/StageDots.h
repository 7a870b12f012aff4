#pragma once
// The stage progress of the live level on the play panel: one dot per stage,
// left to right and centred, cleared stages filled, the current one larger,
// and the last one drawn as the boss stage (in the boss colour on a boss
// level). Dots beyond the level's stage count are hidden.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

class StageDots : public vt::Component {
  VT_COMPONENT(StageDots)

  std::vector<vt::EntityRef> Dots;  // the dot images, as many as the longest level has stages
  vt::Sprite DotSprite;             // an ordinary stage
  vt::Sprite BossSprite;            // the last stage
  vt::Color Cleared{1, 0.8f, 0.25f, 1};
  vt::Color Current{1, 1, 1, 1};
  vt::Color Ahead{1, 1, 1, 0.35f};
  vt::Color BossColor{1, 0.35f, 0.3f, 1};
  float spacing = 56;        // canvas units between dot centres
  float currentScale = 1.3f; // the stage being played

  void Update() override;

  // Stages of the live level (0 with none), and how many of them are cleared.
  static int StageCount();
  static int ClearedCount();

 private:
  bool tooFew_ = false;  // reported once: the level has more stages than dots
};
