/*
 * Opens and closes a pause overlay whose active flag is itself the paused state. PauseGame saves
 * whether play was open, closes it and stops the clock; ResumeGame puts both back, and PauseHome
 * resets the shared flags before loading scene 0.
 */
#include "Scripts/SandboxPause.h"

#include "Scripts/SoundController.h"
#include "Scripts/UIManage.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace vt;

VT_REGISTER(SandboxPause) {
  t.field("PausePanel", &SandboxPause::PausePanel)
      .field("SoundImage", &SandboxPause::SoundImage)
      .field("SoundSprites", &SandboxPause::SoundSprites)
      .method("PauseGame", &SandboxPause::PauseGame)
      .method("ResumeGame", &SandboxPause::ResumeGame)
      .method("PauseSound", &SandboxPause::PauseSound)
      .method("PauseHome", &SandboxPause::PauseHome);
}

namespace {
void tap() {
  if (SoundController* s = SoundController::Instance) s->OnButtonTap();
}
}  // namespace

void SandboxPause::Start() {
  if (PausePanel) PausePanel->SetActive(false);
}

void SandboxPause::Update() {
  // Refreshed every frame while the overlay is up, so the picture follows the preference even if
  // something else changes it.
  if (paused()) ShowSound();
}

bool SandboxPause::paused() const { return PausePanel && PausePanel->activeSelf(); }

void SandboxPause::ShowSound() {
  const size_t i = Prefs::GetInt("SoundPref") == 0 ? 0 : 1;
  if (Image* img = SoundImage.get(); img && i < SoundSprites.size()) img->sprite = SoundSprites[i];
}

void SandboxPause::PauseGame() {
  // A second call while paused would save the closed state in wasPlay_, and resuming would then
  // leave play shut.
  if (!PausePanel || paused()) return;
  tap();
  wasPlay_ = UIManage::IsGamePlay;
  UIManage::IsGamePlay = false;  // no weapon, drag, jump or gift while the overlay is up
  Time::setTimeScale(0);
  PausePanel->SetActive(true);
  ShowSound();
}

void SandboxPause::ResumeGame() {
  if (!paused()) return;
  tap();
  PausePanel->SetActive(false);
  // Restores the saved value instead of true, so a pause taken while play was closed does not open
  // it.
  UIManage::IsGamePlay = wasPlay_;
  Time::setTimeScale(1);
}

void SandboxPause::PauseSound() {
  // The tap comes before the switch, so it is heard when sound is being turned off and silent when
  // it is being turned on.
  tap();
  if (SoundController* s = SoundController::Instance) s->OnGameSound();
  ShowSound();
}

void SandboxPause::PauseHome() {
  tap();
  if (PausePanel) PausePanel->SetActive(false);
  Time::setTimeScale(1);
  // The start screen comes with a scene load that follows no retry.
  UIManage::RetryInt = 0;
  // These flags are static and outlive the scene load, so they are reset by hand.
  UIManage::IsGameOver = false;
  UIManage::IsGamePlay = false;
  SceneManager::LoadScene(0);
}
