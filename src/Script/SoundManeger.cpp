/*
 * Routes the game's sound effects through PlaySound, which checks the stored "sound" value before
 * using the shared audio source. Awake decides which copy stays: the first survives scene changes,
 * and a later one hands over its toggle button before it is destroyed. The toggle stores 1 for on
 * and 2 for off, and its picture is redrawn from that value. The named sound methods each pass one
 * clip to PlaySound.
 */
#include "Script/SoundManeger.h"

#include "platform/core/Entity.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

using vt::Prefs;

VT_REGISTER(SoundManager) {
  t.field("Sound", &SoundManager::Sound)
      .field("On", &SoundManager::On)
      .field("Off", &SoundManager::Off)
      .field("playButtonClip", &SoundManager::playButtonClip)
      .field("LevelWinClip", &SoundManager::LevelWinClip)
      .field("KinfekinfeClip", &SoundManager::KinfekinfeClip)
      .field("fusionCllip", &SoundManager::fusionCllip)
      .field("gameOverClip", &SoundManager::gameOverClip)
      .field("muteUnmuteclip", &SoundManager::muteUnmuteclip)
      .field("objectDownClip", &SoundManager::objectDownClip)
      .field("KinfColledClip", &SoundManager::KinfColledClip)
      .field("ButtonClip", &SoundManager::ButtonClip)
      .field("audiosource", &SoundManager::audiosource)
      .method("Click_Sound", &SoundManager::Click_Sound)
      .method("playButtonSound", &SoundManager::playButtonSound)
      .method("OnPrivacyPolicy", &SoundManager::OnPrivacyPolicy)
      .method("LevelWinSound", &SoundManager::LevelWinSound)
      .method("KinfekinfeSound", &SoundManager::KinfekinfeSound)
      .method("FusionSound", &SoundManager::FusionSound)
      .method("GameOverSound", &SoundManager::GameOverSound)
      .method("MuteUnmuteSound", &SoundManager::MuteUnmuteSound)
      .method("ObjectDownSound", &SoundManager::ObjectDownSound)
      .method("KinfColledSound", &SoundManager::KinfColledSound)
      .method("ButtonSound", &SoundManager::ButtonSound);
}

void SoundManager::Awake() {
  if (SoundManager* first = Instance.get(); first && first != this) {
    // The handover comes before the destruction, while the later copy's button and entity can
    // still be read.
    first->Adopt(*this);
    vt::Destroy(gameObject());
  } else {
    vt::DontDestroyOnLoad(gameObject());
    Instance = this;
  }
  // Only a missing key is written, so a stored 2 (off) survives the next start.
  if (!Prefs::HasKey("sound")) Prefs::SetInt("sound", 1);
  if (!Prefs::HasKey("haptic")) Prefs::SetInt("haptic", 1);
}

// A scene loaded again brings its own toggle button, bound to its own copy of
// this component, which removes itself. The live one takes that button over so
// the toggle keeps working, and shows the stored state on it.
void SoundManager::Adopt(SoundManager& later) {
  vt::Button* button = later.Sound.get();
  if (!button) return;
  for (auto& call : button->onClick)
    if (call.target.get() == later.gameObject()) call.target = gameObject();
  Sound = button;
  // The later copy skips its own Start, so the picture has to be set here.
  OnStartCheckAudio("sound", button);
}

void SoundManager::Start() {
  if (Instance.get() != this) return;  // a later copy, going away this frame
  OnStartCheckAudio("sound", Sound.get());
}

void SoundManager::OnDestroy() {
  // A later copy being destroyed must not clear the reference to the live one.
  if (Instance.get() == this) Instance = nullptr;
}

void SoundManager::PlaySound(const vt::AudioClip& clip) {
  if (Prefs::GetInt("sound") != 1) return;
  // A missing output or an invalid clip results in silence.
  if (vt::AudioSource* out = audiosource.get(); out && clip.valid()) out->PlayOneShot(clip);
}

void SoundManager::PlayButtonClick() {
  if (SoundManager* s = Instance.get()) s->PlaySound(s->ButtonClip);
}

void SoundManager::Click_Sound() { ClickOnBtn("sound", Sound.get()); }

void SoundManager::ShowPicture(vt::Button* button, const vt::Sprite& picture) {
  if (!button) return;
  if (auto* image = button->entity().GetComponent<vt::Image>()) image->sprite = picture;
}

void SoundManager::OnStartCheckAudio(const std::string& key, vt::Button* button) {
  // Any value other than 1 shows the Off picture, matching the test in PlaySound.
  ShowPicture(button, Prefs::GetInt(key) == 1 ? On : Off);
}

void SoundManager::ClickOnBtn(const std::string& key, vt::Button* button) {
  // 1 becomes 2, and every other value becomes 1.
  if (Prefs::GetInt(key) == 1) {
    Prefs::SetInt(key, 2);
    ShowPicture(button, Off);
  } else {
    Prefs::SetInt(key, 1);
    ShowPicture(button, On);
  }
  // Played after the new value is stored, so switching on is heard and switching off is silent.
  PlaySound(playButtonClip);
}

// playButtonClip and ButtonClip are separate fields: this method, OnPrivacyPolicy and the toggle
// use the first, ButtonSound and PlayButtonClick the second.
void SoundManager::playButtonSound() { PlaySound(playButtonClip); }
void SoundManager::OnPrivacyPolicy() { PlaySound(playButtonClip); }
void SoundManager::LevelWinSound() { PlaySound(LevelWinClip); }
void SoundManager::KinfekinfeSound() { PlaySound(KinfekinfeClip); }
void SoundManager::FusionSound() { PlaySound(fusionCllip); }
void SoundManager::GameOverSound() { PlaySound(gameOverClip); }
void SoundManager::MuteUnmuteSound() { PlaySound(muteUnmuteclip); }
void SoundManager::ObjectDownSound() { PlaySound(objectDownClip); }
void SoundManager::KinfColledSound() { PlaySound(KinfColledClip); }
void SoundManager::ButtonSound() { PlaySound(ButtonClip); }
