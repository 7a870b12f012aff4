// The knife game's level flow against the simulated ad service: the next-level,
// restart and skip buttons with ads that show, ads that are missing (no fill,
// not loaded yet) and ads that fail to open; the ad buttons' unavailable look;
// the store's free knife only for a rewarded ad that was shown.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Ads/AdButtonState.h"
#include "Script/KnifeStoreItem.h"
#include "Script/Level_Maneger.h"
#include "Script/StoreManage.h"
#include "Script/Ui_Maneger.h"
#include "ads/support/AdsScene.h"
#include "platform/ads/AdService.h"
#include "platform/ads/Overlay.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

using namespace vt;
using nlohmann::json;
using test::kAllOn;

namespace {

const char* kScene = R"({
  "templates": [{"name": "L0"}, {"name": "L1"}, {"name": "L2"}],
  "entities": [
    {"name": "Api", "components": [{"type": "ApiManager"}]},
    {"name": "Ads", "components": [{"type": "GoogleAds"}]},
    {"name": "LevelManager", "components": [{"type": "Level_Maneger", "levals": ["@L0", "@L1", "@L2"]}]},
    {"name": "UiManager", "components": [{"type": "Ui_Maneger", "HomePanel": "/Home", "PlayPanle": "/Play",
      "GameOverPanel": "/Over", "Winpanal": "/Win", "storemaneger": "/Store"}]},
    {"name": "Home"}, {"name": "Play"},
    {"name": "Over", "children": [
      {"name": "Restart", "components": [{"type": "Button", "onClick": [{"target": "/UiManager", "method": "Restart"}]}]},
      {"name": "Skip", "components": [{"type": "Button", "onClick": [{"target": "/LevelManager", "method": "SkipLevel"}]},
        {"type": "AdButtonState"}],
       "children": [{"name": "SkipLabel", "components": [{"type": "Text", "color": "#ffffff"}]}]}]},
    {"name": "Win", "children": [
      {"name": "Next", "components": [{"type": "Button", "onClick": [{"target": "/UiManager", "method": "NextLevel"}]}]}]},
    {"name": "Store", "components": [{"type": "StoreManage", "KnifeImagesList": ["knife/knife_0", "knife/knife_1"], "KnifePriceList": [0, 500],
      "AdsButton": "/Store/AdButton"}],
     "children": [
      {"name": "Tile1", "components": [{"type": "KnifeStoreItem", "myindex": 1}]},
      {"name": "AdButton", "components": [{"type": "Button", "onClick": [{"target": "..", "method": "Adbtn"}]},
        {"type": "AdButtonState", "rewardedOnly": true}]}]}
  ]
})";

const std::vector<std::string> kPanels = {"Home", "Play", "Over", "Win", "Store"};

std::set<std::string> ShownPanels(test::TestWorld& w) {
  std::set<std::string> shown;
  for (auto& p : kPanels)
    if (Entity* e = w.entity(p); e && e->activeSelf()) shown.insert(p);
  return shown;
}

std::multiset<std::string> LiveLevels() {
  std::multiset<std::string> live;
  World::get().forEachEntity([&](Entity& e) {
    if (e.isLive() && !e.removalPending() && !e.parent() && e.name.size() == 2 && e.name[0] == 'L') live.insert(e.name);
  });
  return live;
}

bool Interactable(test::TestWorld& w, const char* name) { return w.entity(name)->GetComponent<Button>()->interactable; }

// How the ad service behaves in a case.
enum class Service { Fills, NoFill, FailsToOpen, StillLoading, NoLevelAds };

json settingsFor(Service s) {
  switch (s) {
    case Service::NoFill: return {{"ads", {{"fill", 0}}}};
    case Service::FailsToOpen: return {{"ads", {{"fail_show", true}}}};
    case Service::StillLoading: return {{"ads", {{"load_seconds", 1000}}}};
    default: return json::object();
  }
}

json docFor(Service s) {
  json doc = kAllOn;
  if (s == Service::NoLevelAds) doc["level_complete"] = false;
  return doc;
}

struct FlowCase {
  const char* name;
  Service service;
  const char* before;  // "win" or "over": the panel the button is pressed on
  const char* button;  // method bound to the button pressed
  bool buttonUsable;   // the button is interactable when pressed
  bool adOnScreen;     // an ad shows after the press (closed by the test)
  std::set<std::string> shownAfter;
  std::multiset<std::string> liveAfter;
  int levelAfter;
};
void PrintTo(const FlowCase& c, std::ostream* o) { *o << c.name; }

std::vector<FlowCase> flowCases() {
  using S = Service;
  return {
      {"NextAfterAnInterstitial", S::Fills, "win", "NextLevel", true, true, {"Play"}, {"L1"}, 1},
      {"NextWithNoFill", S::NoFill, "win", "NextLevel", true, false, {"Play"}, {"L1"}, 1},
      {"NextWhenTheAdFailsToOpen", S::FailsToOpen, "win", "NextLevel", true, false, {"Play"}, {"L1"}, 1},
      {"NextBeforeAnyAdLoaded", S::StillLoading, "win", "NextLevel", true, false, {"Play"}, {"L1"}, 1},
      {"NextWithoutLevelAds", S::NoLevelAds, "win", "NextLevel", true, false, {"Play"}, {"L1"}, 1},
      {"RestartAfterAnInterstitial", S::Fills, "over", "Restart", true, true, {"Play"}, {"L0"}, 0},
      {"RestartWithNoFill", S::NoFill, "over", "Restart", true, false, {"Play"}, {"L0"}, 0},
      {"RestartWhenTheAdFailsToOpen", S::FailsToOpen, "over", "Restart", true, false, {"Play"}, {"L0"}, 0},
      {"RestartBeforeAnyAdLoaded", S::StillLoading, "over", "Restart", true, false, {"Play"}, {"L0"}, 0},
      // A skip costs an ad: with none to show the button is unavailable and the
      // level stays; an ad asked for that fails to open skips all the same.
      {"SkipAfterARewardedAd", S::Fills, "over", "SkipLevel", true, true, {"Play"}, {"L1"}, 1},
      {"SkipWithNoFill", S::NoFill, "over", "SkipLevel", false, false, {"Over"}, {}, 0},
      {"SkipWhenTheAdFailsToOpen", S::FailsToOpen, "over", "SkipLevel", true, false, {"Play"}, {"L1"}, 1},
      {"SkipBeforeAnyAdLoaded", S::StillLoading, "over", "SkipLevel", false, false, {"Over"}, {}, 0},
  };
}

class LevelFlowWithAds : public ::testing::TestWithParam<FlowCase> {};

TEST_P(LevelFlowWithAds, ButtonsLeadOnUnlessTheyCostAnAdThatCannotBeShown) {
  const FlowCase& c = GetParam();
  test::AdsScene s;
  ASSERT_TRUE(s.start(docFor(c.service), settingsFor(c.service), kScene)) << s.w.logText();
  s.w.w.seconds(1);  // loads complete (or fail) where they can
  Ui_Maneger::Instance->StartGame();
  s.w.frames(1);
  if (std::string(c.before) == "win") Level_Maneger::instance->LevelWin();
  else Level_Maneger::instance->GameOver();
  s.w.frames(1);

  const char* pressed = std::string(c.button) == "SkipLevel" ? "Skip" : nullptr;
  if (pressed) {
    EXPECT_EQ(Interactable(s.w.w, pressed), c.buttonUsable);
  }
  EXPECT_EQ(EventSystem::ClickBound(c.button, std::nullopt), c.buttonUsable);
  s.w.frames(2);  // a failure to open is reported in a later frame
  EXPECT_EQ(ads::Overlay::current().fullScreen.shown, c.adOnScreen);
  if (c.adOnScreen) {
    EXPECT_EQ(Prefs::GetInt("level"), 0) << "nothing goes on while the ad is on screen";
    EXPECT_TRUE(LiveLevels().empty());
    s.w.w.seconds(5.1);
    ASSERT_TRUE(ads::AdService::get().closeAd());
    s.w.frames(2);
  }
  EXPECT_EQ(ShownPanels(s.w.w), c.shownAfter);
  EXPECT_EQ(LiveLevels(), c.liveAfter);
  EXPECT_EQ(Prefs::GetInt("level"), c.levelAfter);
}

INSTANTIATE_TEST_SUITE_P(Buttons, LevelFlowWithAds, ::testing::ValuesIn(flowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The skip button follows the ad layer: unavailable and dimmed while no ad can
// be shown, usable again once one has loaded.
TEST(AdButtonLook, DimmedUntilAnAdLoadsThenUsable) {
  test::AdsScene s;
  ASSERT_TRUE(s.start(kAllOn, {{"ads", {{"load_seconds", 2}}}}, kScene)) << s.w.logText();
  Level_Maneger::instance->GameOver();
  s.w.frames(1);
  Text* label = s.w.w.entity("SkipLabel")->GetComponent<Text>();
  EXPECT_FALSE(Interactable(s.w.w, "Skip"));
  EXPECT_FLOAT_EQ(label->color.a, 0.45f);
  EXPECT_FALSE(EventSystem::ClickBound("SkipLevel", std::nullopt)) << "an unavailable button takes no press";
  ASSERT_TRUE(s.waitLoaded());
  s.w.frames(1);
  EXPECT_TRUE(Interactable(s.w.w, "Skip"));
  EXPECT_FLOAT_EQ(label->color.a, 1.0f);
  EXPECT_EQ(label->color.r, 1.0f);
  // Videos switched off: the skip would pick the ready rewarded ad, which may
  // not show, so the press would come to nothing.
  ApiManager::instance->adsData.video = false;
  s.w.frames(1);
  EXPECT_FALSE(Interactable(s.w.w, "Skip"));
}

struct StoreCase {
  const char* name;
  Service service;
  bool buttonUsable;
  bool adOnScreen;
  bool knifeGiven;
};
void PrintTo(const StoreCase& c, std::ostream* o) { *o << c.name; }

class StoreAdButton : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreAdButton, GivesTheKnifeOnlyForAShownRewardedAd) {
  const StoreCase& c = GetParam();
  test::AdsScene s;
  ASSERT_TRUE(s.start(docFor(c.service), settingsFor(c.service), kScene)) << s.w.logText();
  s.w.w.seconds(1);
  Ui_Maneger::Instance->Store();
  s.w.frames(1);
  StoreManage::instence->SetKnife(1, s.w.w.entity("Tile1")->GetComponent<KnifeStoreItem>());
  Entity* button = s.w.w.entity("AdButton");
  button->SetActive(true);  // shown for a knife not owned while ad offers are on
  s.w.frames(1);
  EXPECT_EQ(Interactable(s.w.w, "AdButton"), c.buttonUsable);
  EXPECT_EQ(EventSystem::ClickBound("Adbtn", std::nullopt), c.buttonUsable);
  s.w.frames(2);
  EXPECT_EQ(ads::Overlay::current().fullScreen.shown, c.adOnScreen);
  if (c.adOnScreen) {
    EXPECT_EQ(Prefs::GetInt("item1"), 0);
    s.w.w.seconds(1);
    ASSERT_TRUE(ads::AdService::get().closeAd());
    s.w.frames(2);
  }
  EXPECT_EQ(Prefs::GetInt("item1"), c.knifeGiven ? 1 : 0);
  EXPECT_EQ(Prefs::GetInt("selected"), c.knifeGiven ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Services, StoreAdButton,
                         ::testing::Values(StoreCase{"RewardedAdShown", Service::Fills, true, true, true},
                                           StoreCase{"NoFill", Service::NoFill, false, false, false},
                                           StoreCase{"StillLoading", Service::StillLoading, false, false, false},
                                           StoreCase{"FailsToOpen", Service::FailsToOpen, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
