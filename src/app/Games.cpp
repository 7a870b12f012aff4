#include "app/Games.h"

#include "Ads/GoogleAds.h"
#include "platform/core/App.h"
#include "platform/core/Scene.h"

namespace vt {

const std::vector<GameInfo>& Games::all() {
  static const std::vector<GameInfo> games = {
      {"chooser", "Vantorel", {"scenes/chooser.json"}},
      {"knife", "Log Spin", {"scenes/knife.json", "scenes/knife_free.json"}},
      {"sandbox", "Weapon Range", {"scenes/sandbox.json"}},
  };
  return games;
}

const GameInfo* Games::find(const std::string& id) {
  for (auto& g : all())
    if (g.id == id) return &g;
  return nullptr;
}

bool Games::start(const std::string& id, bool now) {
  const GameInfo* g = find(id);
  if (!g) return false;
  std::vector<std::string> files;
  for (auto& s : g->scenes) files.push_back(Assets::path(s));
  // The knife game's banner outlives its scenes with the ad component; it belongs
  // to that game only, and the knife game asks for it again when play starts.
  if (id != "knife")
    if (GoogleAds* ads = GoogleAds::instance.get()) ads->HideTopBanner();
  SceneManager::setList(files, id);
  if (now) return SceneManager::loadNow(0);
  SceneManager::LoadScene(0);
  return true;
}

const std::string& Games::running() { return SceneManager::game(); }

}  // namespace vt
