#pragma once
// Desktop conventions around the games: F3 shows a small frame-rate and
// frame-time overlay, M toggles a master mute kept in the settings
// ("audio.mute", apart from the games' own sound keys), Esc pauses and resumes
// play and on a game's home screen goes back to the game chooser (through the
// same shown buttons a player would press), and Space or Enter press where the
// pointer is, as a tap on the game.
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Object.h"

namespace vt {

class Text;

class Desktop : public EngineSystem {
 public:
  Desktop();
  void input() override;
  void afterFrame() override;

  // The overlay's text for a frame interval and frame cost (tests).
  static std::string overlayText(double fps, float frameMs, float updateMs, float renderMs);
  static void toggleMute();

 private:
  void toggleOverlay();
  Ref<Entity> overlay_;
  Ref<Text> label_;
  double lastUpdate_ = 0;
  double intervalSum_ = 0;
  int intervals_ = 0;
  double lastFrameAt_ = -1;
  bool actionHeld_ = false;  // Space or Enter holds a press
};

}  // namespace vt
