#pragma once
// The knife game's sound gate: plays a clip once on its one output while the
// stored "sound" setting is 1, keeps that setting with its on/off toggle button
// and creates the "haptic" setting. One instance lives for the whole run; a
// later copy (a scene loaded again) removes itself.
//
//   if (auto* s = SoundManager::Instance.get()) s->PlaySound(s->KinfColledClip);
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"

class SoundManager : public vt::Component {
  VT_COMPONENT(SoundManager)

  // The one live sound manager.
  static inline vt::Ref<SoundManager> Instance;

  vt::Ref<vt::Button> Sound;  // the toggle; its Image shows On or Off
  vt::Sprite On;
  vt::Sprite Off;
  vt::AudioClip playButtonClip;
  vt::AudioClip LevelWinClip;
  vt::AudioClip KinfekinfeClip;
  vt::AudioClip fusionCllip;
  vt::AudioClip gameOverClip;
  vt::AudioClip muteUnmuteclip;
  vt::AudioClip objectDownClip;
  vt::AudioClip KinfColledClip;
  vt::AudioClip ButtonClip;
  vt::Ref<vt::AudioSource> audiosource;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Plays clip once, over whatever is playing, when "sound" is exactly 1.
  void PlaySound(const vt::AudioClip& clip);
  // The toggle button's handler.
  void Click_Sound();

  // One clip each, for buttons and animation events of the scene.
  void playButtonSound();
  void OnPrivacyPolicy();
  void LevelWinSound();
  void KinfekinfeSound();
  void FusionSound();
  void GameOverSound();
  void MuteUnmuteSound();
  void ObjectDownSound();
  void KinfColledSound();
  void ButtonSound();

  // Plays the button click through the live sound manager, if there is one.
  static void PlayButtonClick();

 private:
  void OnStartCheckAudio(const std::string& key, vt::Button* button);
  void ClickOnBtn(const std::string& key, vt::Button* button);
  void ShowPicture(vt::Button* button, const vt::Sprite& picture);
  void Adopt(SoundManager& later);
};
