#pragma once
// The pause overlay of the weapon range's play screen: its pause button (and
// Esc) stops the game clock and closes play while the overlay is up; resume
// opens both again as they were; sound toggles "SoundPref" as the home
// controls' sound button does; home reloads the scene onto the start screen.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

class SandboxPause : public vt::Component {
  VT_COMPONENT(SandboxPause)

  vt::EntityRef PausePanel;              // the overlay, hidden while playing
  vt::Ref<vt::Image> SoundImage;         // the overlay's sound button picture
  std::vector<vt::Sprite> SoundSprites;  // [0] sound on, [1] sound off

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
  void ShowSound();
  bool wasPlay_ = false;  // whether play was open when the overlay came up
};
