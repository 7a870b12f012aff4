#pragma once
// What a hit on the target looks like: the struck part flashes, a "+N" rises
// where the coins were earned, a bullet leaves a mark on the part, heavy hits
// shake the screen and knock the dummy off balance for a while. It sits on the
// target; the weapons report their hits to it after the hit step has run.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

class HitFeedback : public vt::Component {
  VT_COMPONENT(HitFeedback)

  static inline HitFeedback* Instance = nullptr;

  vt::Color FlashColor{1, 0.45f, 0.4f, 1};  // tint of a struck part at the moment of the hit
  float flashTime = 0.15f;                   // seconds the tint takes to fade
  vt::EntityRef Popup;                       // "+N" template: a UI element with a Text child "Label"
  vt::EntityRef PopupLayer;                  // the UI rectangle (the whole canvas) that holds the pop-ups
  vt::EntityRef Mark;                        // a bullet mark template (a sprite that fades by itself)
  float knockFrom = 0.3f;                    // hits at least this heavy knock the dummy off balance
  float knockLight = 0.3f;                   // seconds off balance after the lightest of those
  float knockHeavy = 1.6f;                   // ... and after the heaviest
  float shakeFrom = 0.5f;                    // hits at least this heavy shake the screen
  float shake = 0.2f;                        // world units of shake for the heaviest hit

  // A hit on `part` at world point `at` that paid `coins`; weight 0 (a bubble) to
  // 1 (a blast, a gift); a mark is left where a bullet struck.
  void Hit(vt::Entity* part, vt::Vec2 at, int coins, float weight, bool mark = false);
  // Reports a hit to the live target, if there is one.
  static void Report(vt::Entity* part, vt::Vec2 at, int coins, float weight, bool mark = false) {
    if (Instance) Instance->Hit(part, at, coins, weight, mark);
  }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Flash {
    vt::EntityRef part;
    float left = 0;
  };
  std::vector<Flash> flashes_;
  void Tint(vt::Entity* part, float k);
  void PopUp(vt::Vec2 at, int coins);
};
