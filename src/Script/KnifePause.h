#pragma once
// The pause overlay of the knife game's play screen: its pause button (and
// Esc) stops the game clock through the command router, as "GAME_PAUSE" does,
// and shows the overlay; resume starts the clock again ("GAME_PLAY"); sound
// toggles the stored "sound" setting through the sound manager's own toggle;
// home resumes the clock and leaves the level as the play screen's home
// button does.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

class KnifePause : public vt::Component {
  VT_COMPONENT(KnifePause)

  vt::EntityRef PausePanel;        // the overlay, hidden while playing
  vt::Ref<vt::Image> SoundImage;   // the overlay's sound button picture
  vt::Sprite On, Off;              // that picture with sound on and off

  void Start() override;
  void Update() override;

  // The play screen's pause button.
  void PauseGame();
  // The overlay's buttons.
  void ResumeGame();
  void PauseSound();
  void PauseHome();

  bool paused() const;

 private:
  void Route(const char* command);
  void ShowSound();
};
