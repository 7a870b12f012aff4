/*
 * Runs the game screen from scene start to coin shower. Start chooses the panel by RetryInt: 0
 * opens the start screen, any other value goes straight to play, which is how a retry skips the
 * start screen. Update copies the coin and level preferences into the labels each frame and starts
 * CoinCreat once IsGameOver is set. The play-state flags are static, so a scene load does not
 * reset them and StartGame and Retry must set them themselves.
 */
#include "Scripts/UIManage.h"

#include <string>

#include "Scripts/SoundController.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;

VT_REGISTER(UIManage) {
  t.field("Coins", &UIManage::Coins)
      .field("Level", &UIManage::Level)
      .field("LevelStart", &UIManage::LevelStart)
      .field("GameOverLevel", &UIManage::GameOverLevel)
      .field("BGLIst", &UIManage::BGLIst)
      .field("BGOBG", &UIManage::BGOBG)
      .field("GameOverPanel", &UIManage::GameOverPanel)
      .field("StartPanel", &UIManage::StartPanel)
      .field("GamePlayPanel", &UIManage::GamePlayPanel)
      .field("CoinPre", &UIManage::CoinPre)
      .field("IsCoin", &UIManage::IsCoin)
      .method("StartGame", &UIManage::StartGame)
      .method("Retry", &UIManage::Retry);
}

namespace {
void show(const EntityRef& e, bool on) {
  if (e) e->SetActive(on);
}
void playButton() {
  if (SoundController::Instance)
    SoundController::Instance->playClip(SoundController::Instance->ButtonTep, 0.5f, 1.7f);
}
}  // namespace

void UIManage::resetStatics() {
  IsGameOver = false;
  IsGamePlay = false;
  RetryInt = 0;
}

void UIManage::Start() {
  show(GameOverPanel, false);
  show(StartPanel, false);
  show(GamePlayPanel, false);
  target = FindEntity("Player");
  if (Prefs::GetInt("level") == 0) Prefs::SetInt("level", 1);
  // Until weapon 0 is bought the balance is kept at no less than its price, so the
  // tutorial purchase is always possible; coins earned or given meanwhile stay.
  if (Prefs::GetInt("my_weapon" + std::to_string(0)) == 0 && Prefs::GetInt("coins") < kStartCoins)
    Prefs::SetInt("coins", kStartCoins);
  if (RetryInt != 0) {
    PickBackground();
    show(GamePlayPanel, true);
  } else {
    show(StartPanel, true);
    PickBackground();
  }
}

void UIManage::PickBackground() {
  if (BGLIst.empty()) {
    Log::error("UIManage: BGLIst has no backgrounds to pick from");
    return;
  }
  int index = Random::Range(0, static_cast<int>(BGLIst.size()));
  if (BGOBG)
    if (auto* sr = BGOBG->GetComponent<SpriteRenderer>()) sr->sprite = BGLIst[index];
}

void UIManage::Update() {
  if (Coins) Coins->text = std::to_string(Prefs::GetInt("coins"));
  for (Text* label : {Level.get(), LevelStart.get(), GameOverLevel.get()})
    if (label) label->text = "Level: " + std::to_string(Prefs::GetInt("level"));
  // IsGameOver stays true over many frames, so IsCoin is cleared first; otherwise each frame would
  // start another shower.
  if (IsGameOver && IsCoin) {
    IsCoin = false;
    StartSequence(CoinCreat());
  }
}

Sequence UIManage::CoinCreat() {
  // A full shower runs 15 rounds at least 0.2 seconds apart and pays 30 coins over about 3
  // seconds. Payment and sound come before the template check, so with no CoinPre one round still
  // pays 2 coins before the shower ends.
  for (int spawned = 0; spawned < kShowerCoins;) {
    co_await WaitSeconds{0.2f};
    Prefs::Add("coins", kCoinValue);
    if (SoundController::Instance)
      SoundController::Instance->playClip(SoundController::Instance->CoinSound, 0.5f, 1);
    if (!CoinPre) {
      Log::error("UIManage: no coin template (CoinPre) for the coin shower");
      co_return;
    }
    // The aim point is the target's sixth child; without it, the target itself.
    Vec3 aim{};
    if (target) {
      Entity* point = target->GetChild(5);
      aim = point ? point->position() : target->position();
    }
    CoinPre->setPosition({aim.x, aim.y + 0.5f, 0});
    Entity* coin = Instantiate(CoinPre.get());
    ++spawned;
    if (auto* body = coin ? coin->GetComponent<Rigidbody2D>() : nullptr) {
      body->AddForce({0, 400});
      // A 1 adds a push to the right and a 0 one to the left; any other value leaves the coin with
      // the upward push alone.
      int r = Random::Range(0, 3);
      if (r == 1) body->AddForce({100, 0});
      else if (r == 0) body->AddForce({-100, 0});
    }
  }
}

void UIManage::Retry() {
  playButton();
  IsGameOver = false;
  IsGamePlay = true;
  // This must be non-zero before the new scene's Start reads it, or the start screen would open
  // again.
  RetryInt = RetryInt + 1;
  SceneManager::LoadScene(0);
}

void UIManage::StartGame() {
  playButton();
  RetryInt = 0;
  // Unless the "info" preference is 1, the play panel opens with IsGamePlay still false.
  IsGamePlay = Prefs::GetInt("info") == 1;
  IsGameOver = false;
  show(StartPanel, false);
  show(GamePlayPanel, true);
}
