#include "Script/Level_Maneger.h"

#include <string>

#include "Ads/GoogleAds.h"
#include "Script/LevelScript.h"
#include "Script/SoundManeger.h"
#include "Script/Ui_Maneger.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"


using vt::Prefs;

VT_REGISTER(Level_Maneger) {
  t.field("curront_level", &Level_Maneger::curront_level)
      .field("levals", &Level_Maneger::levals)
      .field("appleCount", &Level_Maneger::appleCount)
      .field("ParticleSystem1", &Level_Maneger::ParticleSystem1)
      .field("ParticleSystem2", &Level_Maneger::ParticleSystem2)
      .field("repeatFrom", &Level_Maneger::repeatFrom)
      .method("CreateLeval", &Level_Maneger::CreateLeval)
      .method("Live_Level_Destroy", &Level_Maneger::Live_Level_Destroy)
      .method("LevelWin", &Level_Maneger::LevelWin)
      .method("NextLeval", &Level_Maneger::NextLeval)
      .method("GameOver", &Level_Maneger::GameOver)
      .method("AddToAppleCount", &Level_Maneger::AddToAppleCount)
      .method("Restart", &Level_Maneger::Restart)
      .method("SkipLevel", &Level_Maneger::SkipLevel)
      .method("levelskipad", &Level_Maneger::levelskipad)
      .method("backbutton", &Level_Maneger::backbutton)
      .method("homebtn", &Level_Maneger::homebtn);
}

namespace {
Ui_Maneger* screens() { return Ui_Maneger::Instance.get(); }

// The one place this class talks to the ad layer: a rewarded ad if one can be
// shown, else an interstitial, with then() run when it closes; else nothing.
// An ad that is asked for and then fails to open runs then() all the same:
// the player offered to watch, and the press must not come to nothing.
void ShowAdThen(Level_Maneger* self, void (Level_Maneger::*then)()) {
  GoogleAds* ads = GoogleAds::instance.get();
  if (!ads || !ads->rewardedAd) return;
  if (ads->rewardedAd->canShow()) {
    ads->ShowRewardedAd(RewardAfter_Method(self, then), RewardAfter_Method(self, then));
    return;
  }
  if (!ads->interstitialAd) return;
  if (ads->interstitialAd->canShow())
    ads->ShowInterstitialAd(InterAfter_Method(self, then), InterAfter_Method(self, then));
}

// Leaves exactly one panel shown, through the screen manager's panelmanage.
void ShowOnly(const std::string Ui_Maneger::*name) {
  if (Ui_Maneger* ui = screens()) ui->panelmanage(ui->*name);
}
}  // namespace

void Level_Maneger::Awake() {
  instance = this;
  curront_level = Prefs::GetInt("level");
  appleCount = Prefs::GetInt("apple");
}

void Level_Maneger::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

vt::Entity* Level_Maneger::levelTemplate(int storedLevel) const {
  const int n = static_cast<int>(levals.size());
  if (n == 0) return nullptr;
  int index = storedLevel < 0 ? 0 : storedLevel;
  if (index >= n) {
    const int from = repeatFrom < 0 ? 0 : (repeatFrom >= n ? n - 1 : repeatFrom);
    index = from + (index - n) % (n - from);
  }
  return levals[index].get();
}

// One level is live at a time: whatever builds a level replaces the live one.
void Level_Maneger::Build(int storedLevel) {
  Live_Level_Destroy();
  vt::Entity* source = levelTemplate(storedLevel);
  if (!source) {
    vt::Log::error("No level template to build for level " + std::to_string(storedLevel + 1LL));
    return;
  }
  _liveLevel = vt::Instantiate(source);
  // The next level's log (with what is stuck in it) is drawn first as it
  // appears: its pictures are made meanwhile, so that level starts without a hitch.
  if (vt::Entity* next = levelTemplate(storedLevel + 1))
    if (auto* script = next->GetComponent<LevelScript>())
      if (vt::Entity* log = script->obstical.get()) vt::SpriteRenderer::prepare(*log, LevelScript::kAppearFrom);
}

void Level_Maneger::ShowCaption(int storedLevel) {
  Ui_Maneger* ui = screens();
  if (!ui) return;
  if (vt::Text* caption = ui->levelshow.get()) caption->text = "LEVEL : " + std::to_string(storedLevel + 1LL);
}

void Level_Maneger::StopCelebration() {
  if (auto* p = ParticleSystem1.get()) p->Stop();
  if (auto* p = ParticleSystem2.get()) p->Stop();
}

void Level_Maneger::CreateLeval() {
  const int level = Prefs::GetInt("level");
  Build(level);
  ShowCaption(level);
}

void Level_Maneger::Live_Level_Destroy() {
  if (vt::Entity* live = _liveLevel.get()) vt::Destroy(live);
}

void Level_Maneger::LevelWin() {
  ShowOnly(&Ui_Maneger::WINPANEL);
  Live_Level_Destroy();
}

void Level_Maneger::GameOver() {
  ShowOnly(&Ui_Maneger::GOVERPANEL);
  Live_Level_Destroy();
}

void Level_Maneger::NextLeval() {
  const int next = Prefs::Add("level", 1);
  Build(next);
  ShowCaption(next);
  StopCelebration();
}

// Apple cuts and purchases change the stored count behind appleCount's back, so
// it is read again first: adding to the count read at creation would undo them.
void Level_Maneger::AddToAppleCount(int amount) {
  appleCount = Prefs::Add("apple", amount);
}

void Level_Maneger::Restart() {
  SoundManager::PlayButtonClick();
  ShowOnly(&Ui_Maneger::PLAYPANEL);
  Live_Level_Destroy();
  CreateLeval();
}

void Level_Maneger::SkipLevel() {
  SoundManager::PlayButtonClick();
  ShowAdThen(this, &Level_Maneger::levelskipad);
}

void Level_Maneger::levelskipad() {
  const int next = Prefs::Add("level", 1);
  Live_Level_Destroy();
  ShowOnly(&Ui_Maneger::PLAYPANEL);
  ShowCaption(next);
  Build(next);
}

void Level_Maneger::backbutton() {
  SoundManager::PlayButtonClick();
  ShowOnly(&Ui_Maneger::HOMEPANEL);
}

void Level_Maneger::homebtn() {
  SoundManager::PlayButtonClick();
  Live_Level_Destroy();
  ShowOnly(&Ui_Maneger::HOMEPANEL);
}
