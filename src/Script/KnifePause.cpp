/*
 * Ties the pause overlay to the game clock. The panel's own active state is the paused flag, so no
 * second flag can disagree with it. PauseGame and ResumeGame each test it, send a command through
 * Route and switch the panel.
 */
#include "Script/KnifePause.h"

#include <string>

#include "Script/ConstClass.h"
#include "Script/Level_Maneger.h"
#include "Script/SoundManeger.h"
#include "Script/control.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

VT_REGISTER(KnifePause) {
  t.field("PausePanel", &KnifePause::PausePanel)
      .field("SoundImage", &KnifePause::SoundImage)
      .field("On", &KnifePause::On)
      .field("Off", &KnifePause::Off)
      .method("PauseGame", &KnifePause::PauseGame)
      .method("ResumeGame", &KnifePause::ResumeGame)
      .method("PauseSound", &KnifePause::PauseSound)
      .method("PauseHome", &KnifePause::PauseHome);
}

void KnifePause::Start() {
  if (PausePanel) PausePanel->SetActive(false);
}

void KnifePause::Update() {
  // Redrawn each frame while the overlay shows, so a setting changed elsewhere also reaches the
  // picture.
  if (paused()) ShowSound();
}

bool KnifePause::paused() const { return PausePanel && PausePanel->activeSelf(); }

// The clock goes through the router's own commands when it is there.
void KnifePause::Route(const char* command) {
  // The std::string makes this a comparison of text, not of pointers. Without a router, a name
  // other than GAME_PAUSE starts the clock.
  if (Control* c = Control::Instance.get()) c->AdsManage(command);
  else vt::Time::setTimeScale(std::string(command) == ConstClass::GAME_PAUSE ? 0.0f : 1.0f);
}

void KnifePause::ShowSound() {
  if (vt::Image* img = SoundImage.get()) img->sprite = vt::Prefs::GetInt("sound") == 1 ? On : Off;
}

void KnifePause::PauseGame() {
  // A repeated press while paused ends here, with no second click sound or pause command.
  if (!PausePanel || paused()) return;
  SoundManager::PlayButtonClick();
  Route(ConstClass::GAME_PAUSE);
  PausePanel->SetActive(true);
  ShowSound();
}

void KnifePause::ResumeGame() {
  if (!paused()) return;
  SoundManager::PlayButtonClick();
  PausePanel->SetActive(false);
  Route(ConstClass::GAME_PLAY);
}

void KnifePause::PauseSound() {
  if (SoundManager* s = SoundManager::Instance.get()) s->Click_Sound();
  ShowSound();
}

void KnifePause::PauseHome() {
  if (PausePanel) PausePanel->SetActive(false);
  // The clock is restarted before leaving, or the home screen would be entered with time stopped.
  // No click is played here because homebtn plays it.
  Route(ConstClass::GAME_PLAY);
  if (Level_Maneger* l = Level_Maneger::instance.get()) l->homebtn();
}
