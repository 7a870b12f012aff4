#pragma once
// The real weapon-range scene, loaded for the home screen and store tests,
// with short-cuts to its pieces and to the sounds it plays.
#include <gtest/gtest.h>

#include "ScreenScene.h"
#include "Scripts/HomePanel.h"
#include "Scripts/SoundController.h"
#include "Scripts/Store.h"
#include "Scripts/UIManage.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "support/TestWorld.h"

namespace sandbox_test {

struct HomeScene : ::testing::Test {
  vt::test::TestWorld w;
  void SetUp() override {
    UIManage::resetStatics();  // the game's own; the engine is the test world's, fresh
    useSandboxScene();
  }
  void TearDown() override { UIManage::resetStatics(); }
  void start() {
    ASSERT_TRUE(vt::SceneManager::loadNow(0)) << w.log();
    w.frames(1);
  }
  vt::Entity* find(const std::string& path) {
    vt::Entity* e = vt::FindEntity("Canvas")->Find(path);
    EXPECT_NE(e, nullptr) << path;
    return e;
  }
  HomePanel& home() { return *vt::FindEntity("HomePanel")->GetComponent<HomePanel>(); }
  Store& store() { return *find("GamePlayPanel/Home/StoreRoot/Store")->GetComponent<Store>(); }
  bool shown(const std::string& path) { return find(path)->activeInHierarchy(); }
  std::string picture(const std::string& path) { return find(path)->GetComponent<vt::Image>()->sprite.name(); }
  float storeX() { return find("GamePlayPanel/Home/StoreRoot/Store")->localPosition().x; }
  // Presses the scene's button bound to the method (and argument), as a player would.
  void click(const std::string& method, std::optional<int> arg = std::nullopt) {
    ASSERT_TRUE(vt::EventSystem::ClickBound(method, arg)) << "no shown button for " << method;
  }
  // Lets the main sound source fall silent and forgets the log, so that the
  // next sound on it shows as its pitch line.
  void quiet() {
    if (auto* s = SoundController::Instance) s->aSource->Stop();
    vt::Log::clearCaptured();
  }
  bool heardPitch(const char* pitch) { return vt::Log::has(std::string("info ") + pitch); }
};

}  // namespace sandbox_test
