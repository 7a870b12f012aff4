#pragma once
// The ad layer in a small scene: ApiManager reading a configuration document
// from a file, GoogleAds, and an AdCaller standing in for the game.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "Ads/ApiManager.h"
#include "Ads/GoogleAds.h"
#include "ads/support/AdCaller.h"
#include "ads/support/AdsWorld.h"
#include "ads/support/HttpsServer.h"

namespace vt::test {

inline const nlohmann::json kAllOn = {{"ads", true},  {"banner", true}, {"inter", true},
                                      {"policy", ""}, {"video", true},  {"level_complete", true}};

inline const char* kAdsScene = R"({"entities": [
  {"name": "Api", "components": [{"type": "ApiManager"}]},
  {"name": "Ads", "components": [{"type": "GoogleAds"}]},
  {"name": "Caller", "components": [{"type": "AdCaller"}]}
]})";

inline const std::string kInterLoaded =
    "info Interstitial ad loaded !!{\"unit\":\"ca-app-pub-3940256099942544/1033173712\",\"format\":\"interstitial\","
    "\"network\":\"test\"}";

struct AdsScene {
  TempDir dir;
  AdsWorld w;
  GoogleAds* g = nullptr;
  AdCaller* caller = nullptr;

  // Loads the scene with doc as the configuration; settings are merged over
  // {config_file, ads.load_seconds 0.1}. Runs until the ad service has started
  // (when doc turns ads on).
  bool start(const nlohmann::json& doc, const nlohmann::json& settings = nlohmann::json::object(),
             const char* scene = kAdsScene) {
    std::ofstream(dir.file("doc.json")) << doc.dump();
    nlohmann::json s = {{"config_file", dir.file("doc.json")}, {"ads", {{"load_seconds", 0.1}}}};
    if (settings.is_object()) s.merge_patch(settings);
    w.settings(s);
    AdCaller::calls().clear();
    if (!w.loadScene(scene)) return false;
    w.frames(3);  // the document arrives, then the service reports its start
    g = GoogleAds::instance.get();
    Entity* c = w.w.entity("Caller");
    caller = c ? c->GetComponent<AdCaller>() : nullptr;
    return g != nullptr;
  }
  bool loaded() const { return g && g->interstitialAd && g->rewardedAd; }
  bool waitLoaded() { return w.until([this] { return loaded(); }, 3000); }
};

}  // namespace vt::test
