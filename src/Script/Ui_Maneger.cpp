#include "Script/Ui_Maneger.h"

#include <string>

#include "Ads/ApiManager.h"
#include "Ads/GoogleAds.h"
#include "Script/Level_Maneger.h"
#include "Script/SoundManeger.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

using vt::Prefs;

VT_REGISTER(Ui_Maneger) {
  t.field("HomePanel", &Ui_Maneger::HomePanel)
      .field("PlayPanle", &Ui_Maneger::PlayPanle)
      .field("GameOverPanel", &Ui_Maneger::GameOverPanel)
      .field("Winpanal", &Ui_Maneger::Winpanal)
      .field("storemaneger", &Ui_Maneger::storemaneger)
      .field("Appleltext", &Ui_Maneger::Appleltext)
      .field("levelshow", &Ui_Maneger::levelshow)
      .method("panelmanage", &Ui_Maneger::panelmanage)
      .method("StartGame", &Ui_Maneger::StartGame)
      .method("LevelClear", &Ui_Maneger::LevelClear)
      .method("Home", &Ui_Maneger::Home)
      .method("NextLevel", &Ui_Maneger::NextLevel)
      .method("NEXTCLICK", &Ui_Maneger::NEXTCLICK)
      .method("Restart", &Ui_Maneger::Restart)
      .method("restarAD", &Ui_Maneger::restarAD)
      .method("Store", &Ui_Maneger::Store);
}

namespace {
Level_Maneger* levels() { return Level_Maneger::instance.get(); }

// The ad layer, in one place: the banner at the start of play, and the
// interstitial offered between levels.
void ShowBanner() {
  ApiManager* api = ApiManager::instance.get();
  GoogleAds* ads = GoogleAds::instance.get();
  if (api && ads && api->is_banner()) ads->ShowTopBanner();
}

bool InterBetweenLevels() {
  ApiManager* api = ApiManager::instance.get();
  return api && api->is_level_complete() && api->is_inter();
}

// The step after the interstitial runs when it closes; when no interstitial
// can be shown, or the one asked for fails to open, it runs without one, so
// that no missing ad (offline, no fill) ever holds the player up.
void ShowInterThen(Ui_Maneger* self, void (Ui_Maneger::*then)()) {
  GoogleAds* ads = GoogleAds::instance.get();
  if (ads && ads->ShowInterstitialAd(InterAfter_Method(self, then), InterAfter_Method(self, then))) return;
  (self->*then)();
}
}  // namespace

void Ui_Maneger::Show(const vt::EntityRef& panel, bool on) {
  if (vt::Entity* e = panel.get()) e->SetActive(on);
}

void Ui_Maneger::Awake() { Instance = this; }

void Ui_Maneger::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void Ui_Maneger::Start() {
  vt::Time::setTargetFrameRate(300);
  panelmanage(HOMEPANEL);
  ShowApples();
}

void Ui_Maneger::Update() { ShowApples(); }

void Ui_Maneger::ShowApples() {
  if (vt::Text* label = Appleltext.get()) label->text = std::to_string(Prefs::GetInt("apple"));
}

void Ui_Maneger::panelmanage(std::string arg) {
  Show(HomePanel, false);
  Show(PlayPanle, false);
  Show(GameOverPanel, false);
  Show(Winpanal, false);
  Show(storemaneger, false);
  if (arg == HOMEPANEL) Show(HomePanel, true);
  else if (arg == PLAYPANEL) Show(PlayPanle, true);
  else if (arg == GOVERPANEL) Show(GameOverPanel, true);
  else if (arg == WINPANEL) Show(Winpanal, true);
  else if (arg == SETTINGPANAL) {
  } else if (arg == STOREMANEGER) Show(storemaneger, true);
}

void Ui_Maneger::StartGame() {
  ShowBanner();
  SoundManager::PlayButtonClick();
  panelmanage(PLAYPANEL);
  if (Level_Maneger* l = levels()) l->CreateLeval();
}

void Ui_Maneger::LevelClear() {
  panelmanage(WINPANEL);
  if (Level_Maneger* l = levels()) l->Live_Level_Destroy();
}

// Home takes the live level away with it: a level left running behind the
// home screen would go on turning, and a later start would build a second one.
void Ui_Maneger::Home() {
  SoundManager::PlayButtonClick();
  panelmanage(HOMEPANEL);
  if (Level_Maneger* l = levels()) l->Live_Level_Destroy();
}

void Ui_Maneger::NextLevel() {
  SoundManager::PlayButtonClick();
  if (InterBetweenLevels()) ShowInterThen(this, &Ui_Maneger::NEXTCLICK);
  else NEXTCLICK();
}

void Ui_Maneger::NEXTCLICK() {
  panelmanage(PLAYPANEL);
  if (Level_Maneger* l = levels()) l->NextLeval();
}

void Ui_Maneger::Restart() {
  SoundManager::PlayButtonClick();
  if (InterBetweenLevels()) ShowInterThen(this, &Ui_Maneger::restarAD);
  else restarAD();
}

void Ui_Maneger::restarAD() {
  panelmanage(PLAYPANEL);
  if (Level_Maneger* l = levels()) l->CreateLeval();
}

void Ui_Maneger::Store() {
  SoundManager::PlayButtonClick();
  panelmanage(STOREMANEGER);
}
