#pragma once
// The chooser's buttons: starts the game named by the button's argument.
#include <string>

#include "platform/core/Component.h"

namespace vt {

class GameChooser : public Component {
  VT_COMPONENT(GameChooser)
  // Starts a game ("knife", "sandbox", or "chooser" to come back) at the end of this frame.
  void Play(std::string game);
};

}  // namespace vt
