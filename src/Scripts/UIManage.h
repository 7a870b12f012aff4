#pragma once
// The weapon range's game screen: the start, play and game-over screens, the
// coin and level labels, a random background, the play-state flags every
// component of the game consults, the coin shower after a win, and Retry.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Sequence.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Text.h"

class UIManage : public vt::Component {
  VT_COMPONENT(UIManage)

  vt::Ref<vt::Text> Coins;          // the coin balance
  vt::Ref<vt::Text> Level;          // level number on the play screen
  vt::Ref<vt::Text> LevelStart;     // level number on the start screen
  vt::Ref<vt::Text> GameOverLevel;  // level number on the game-over screen
  std::vector<vt::Sprite> BGLIst;   // background pictures, one picked per scene start
  vt::EntityRef BGOBG;              // the background entity (a SpriteRenderer)
  vt::EntityRef GameOverPanel;
  vt::EntityRef StartPanel;
  vt::EntityRef GamePlayPanel;
  // Play-state flags of the whole process; they outlive Retry's scene reload.
  static inline bool IsGameOver = false;  // a win has happened and play is over
  static inline bool IsGamePlay = false;  // the player may act
  static inline int RetryInt = 0;         // Retry calls since the last StartGame
  vt::EntityRef CoinPre;                  // the coin template
  bool IsCoin = true;                     // the coin shower has not run in this scene
  vt::EntityRef target;                   // the target, "Player"

  // Coins thrown by one shower, each worth kCoinValue.
  static constexpr int kShowerCoins = 15;
  static constexpr int kCoinValue = 2;
  // The balance a player starts from before buying weapon 0 (its price).
  static constexpr int kStartCoins = 50;

  void Start() override;
  void Update() override;

  // The start screen's play button: leaves the start screen.
  void StartGame();
  // The game-over screen's button: reloads the scene straight into play.
  void Retry();
  // The coin shower, run once after a win.
  vt::Sequence CoinCreat();

  // Puts the flags back as they are when the program starts (tests).
  static void resetStatics();

 private:
  void PickBackground();
};
