/*
 * Keeps the running game's scene list and switches scenes by index, with all state in the current
 * SceneService. LoadScene only stores a request; applyPending later hands it to loadNow, which
 * unloads the world and reads the file. Of several requests stored in between, the last one wins.
 */
#include "platform/core/Scene.h"

#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"

namespace vt {
namespace {
using SceneState = SceneService;
SceneState& st() { return SceneService::current(); }
}  // namespace

void SceneManager::setList(std::vector<std::string> files, std::string game) {
  st().files = std::move(files);
  st().game = std::move(game);
}

const std::string& SceneManager::game() { return st().game; }
const std::vector<std::string>& SceneManager::list() { return st().files; }
int SceneManager::current() { return st().index; }
void SceneManager::LoadScene(int index) { st().pending = index; }
bool SceneManager::hasPending() { return st().pending >= 0; }

bool SceneManager::loadNow(int index) {
  SceneState& s = st();
  if (index < 0 || index >= static_cast<int>(s.files.size())) {
    Log::error("Scene index " + std::to_string(index) + " is not in this game's list of " +
               std::to_string(s.files.size()) + " scenes");
    return false;
  }
  World::get().unload(false);
  Prefs::checkpoint();  // a quiet moment: fold the journal in while nothing plays
  // On failure index keeps the old scene's number, although that scene is already unloaded.
  if (!SceneLoader::loadFile(s.files[index])) return false;
  s.index = index;
  return true;
}

bool SceneManager::applyPending() {
  int p = st().pending;
  // Cleared before loading, so a request made while the scene loads is kept for the next call.
  st().pending = -1;
  return p < 0 || loadNow(p);
}

}  // namespace vt
