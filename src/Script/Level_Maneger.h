#pragma once
// The knife game's outer loop: builds the live level from the level template
// of the stored "level", removes it on a win, a game over or a return home,
// goes on to the next level, plays the same one again, or skips one after an ad.
// At most one level is live: building one replaces the live one, and every
// change of screen leaves exactly one panel shown.
//
// The stored level keeps counting past the last template: from there the
// templates from index repeatFrom to the last are built again in turn.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Object.h"
#include "platform/physics/ParticleSystem.h"

class Level_Maneger : public vt::Component {
  VT_COMPONENT(Level_Maneger)

  // The one level manager of the scene; set when it is created.
  static inline vt::Ref<Level_Maneger> instance;

  int curront_level = 0;                  // "level" when the manager was created
  std::vector<vt::EntityRef> levals;      // level templates; index = stored "level"
  vt::EntityRef _liveLevel;               // the copy being played, or none
  int appleCount = 0;                     // "apple" when the manager was created, or after AddToAppleCount
  vt::Ref<vt::ParticleSystem> ParticleSystem1;  // celebration effects of a win
  vt::Ref<vt::ParticleSystem> ParticleSystem2;

  // First template built again once the stored level has passed the last one.
  int repeatFrom = 0;

  void Awake() override;
  void OnDestroy() override;

  void CreateLeval();
  void Live_Level_Destroy();
  void LevelWin();
  void NextLeval();
  void GameOver();
  // Adds to the stored apple count (as it stands now) and keeps the sum in appleCount.
  void AddToAppleCount(int amount);
  void Restart();
  void SkipLevel();
  void levelskipad();
  void backbutton();
  void homebtn();

  // The template that builds a stored level (see repeatFrom), or null when
  // there are no templates.
  vt::Entity* levelTemplate(int storedLevel) const;

 private:
  void Build(int storedLevel);
  void ShowCaption(int storedLevel);
  void StopCelebration();
};
