/*
 * Ties a button's string argument to a game start; an unknown id is logged and the current game
 * stays.
 */
#include "app/GameChooser.h"

#include "app/Games.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace vt {

VT_REGISTER(GameChooser) { t.method("Play", &GameChooser::Play); }

void GameChooser::Play(std::string game) {
  if (!Games::find(game)) {
    Log::error("No game named \"" + game + "\" to start");
    return;
  }
  Games::start(game);
}

}  // namespace vt
