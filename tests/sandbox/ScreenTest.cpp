// The weapon range's game screen: first-start values, which screen shows,
// the labels, StartGame and Retry with the play-state flags, and the coin
// shower after a win.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Coins.h"
#include "Scripts/SoundController.h"
#include "Scripts/UIManage.h"
#include "ScreenScene.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Each test gets a TestWorld, and the statics are reset before and after it, because RetryInt,
// IsGameOver and IsGamePlay belong to no scene and would carry over into the next test. SetUp only
// fills the scene list. Nothing is loaded until start(), so a test can first put values into Prefs
// and the statics for the scene to find as it comes up.
struct Screen : ::testing::Test {
  test::TestWorld w;
  void SetUp() override {
    UIManage::resetStatics();
    sandbox_test::useScene(sandbox_test::kScreenScene, "screen");
  }
  void TearDown() override { UIManage::resetStatics(); }
  void start() {
    ASSERT_TRUE(SceneManager::loadNow(0)) << w.log();
    w.frames(1);
  }
  UIManage& ui() { return *w.entity("Main Camera")->GetComponent<UIManage>(); }
  bool shown(const char* path) { return FindEntity("Canvas")->Find(path)->activeSelf(); }
  std::string label(const char* path) { return FindEntity("Canvas")->Find(path)->GetComponent<Text>()->text; }
  // Skips coins already marked for removal, so the result holds just those still in play.
  std::vector<Entity*> coins() {
    std::vector<Entity*> out;
    World::get().forEachEntity([&](Entity& e) {
      if (e.isLive() && !e.removalPending() && e.GetComponent<Coins>()) out.push_back(&e);
    });
    return out;
  }
};

}  // namespace

TEST_F(Screen, FirstStartSetsLevelAndStartingCoins) {
  struct Case {
    const char* what;
    int level, weapon0, coins;
    int levelAfter, coinsAfter;
  };
  // Before weapon 0 is bought the balance is raised to its price when below it, and kept
  // when above it (the 200-coin gift taken before the first purchase is not lost).
  for (Case c : {Case{"fresh install", 0, 0, 0, 1, 50}, Case{"coins before weapon 0 are kept", 3, 0, 480, 3, 480},
                 Case{"a balance below the price is raised to it", 3, 0, 20, 3, 50},
                 Case{"exactly the price", 3, 0, 50, 3, 50},
                 Case{"weapon 0 bought", 4, 1, 480, 4, 480}, Case{"weapon 0 bought, no coins", 2, 1, 0, 2, 0},
                 Case{"the reset looks for a 0 only", 2, 2, 480, 2, 480}}) {
    SCOPED_TRACE(c.what);
    // A level of 0 in the table leaves the key unset, so the first row checks that a missing level
    // becomes 1. Weapon and coins are written even when they are 0.
    if (c.level) Prefs::SetInt("level", c.level);
    Prefs::SetInt("my_weapon0", c.weapon0);
    Prefs::SetInt("coins", c.coins);
    start();
    EXPECT_EQ(Prefs::GetInt("level"), c.levelAfter);
    EXPECT_EQ(Prefs::GetInt("coins"), c.coinsAfter);
    const std::string level = "Level: " + std::to_string(c.levelAfter);
    EXPECT_EQ(label("StartPanel/Level"), level);
    EXPECT_EQ(label("GamePlayPanel/Level"), level);
    EXPECT_EQ(label("GameOverPanel/Level"), level);
    EXPECT_EQ(label("Coins"), std::to_string(c.coinsAfter));
    // Opens an empty in-memory store, so no key written by this row or by the scene reaches the
    // next one.
    Prefs::open(":memory:");
  }
}

TEST_F(Screen, LabelsFollowTheStoreEveryFrame) {
  start();
  // Only the store changes here and nothing notifies the screen, so the new texts one frame later
  // show that the labels are read from Prefs again.
  Prefs::SetInt("coins", 1234);
  Prefs::SetInt("level", 9);
  w.frames(1);
  EXPECT_EQ(label("Coins"), "1234");
  EXPECT_EQ(label("GamePlayPanel/Level"), "Level: 9");
}

TEST_F(Screen, RetryCountChoosesTheFirstScreen) {
  for (int retries : {0, 1, 5}) {
    SCOPED_TRACE(retries);
    // Has to be set before start(), because the first panel is chosen while the scene comes up: 0
    // gives StartPanel, any other tested count goes straight to GamePlayPanel.
    UIManage::RetryInt = retries;
    start();
    EXPECT_EQ(shown("StartPanel"), retries == 0);
    EXPECT_EQ(shown("GamePlayPanel"), retries != 0);
    EXPECT_FALSE(shown("GameOverPanel"));
    const Sprite& bg = FindEntity("Background")->GetComponent<SpriteRenderer>()->sprite;
    ASSERT_TRUE(bg.valid());
    auto& list = ui().BGLIst;
    // The picture differs from start to start, so the test can only ask that it is one of the
    // list.
    EXPECT_NE(std::find(list.begin(), list.end(), bg), list.end()) << bg.name();
  }
}

TEST_F(Screen, EveryBackgroundComesUpAcrossStarts) {
  std::set<std::string> seen;
  // If the four pictures are equally likely, the chance that one is missing after 40 starts is
  // about 4 * 0.75^40, or 1 in 25,000.
  for (int i = 0; i < 40; ++i) {
    start();
    seen.insert(FindEntity("Background")->GetComponent<SpriteRenderer>()->sprite.name());
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Screen, StartGameOpensPlayOnlyAfterTheTutorialPurchase) {
  for (int info : {0, 1, 2}) {
    SCOPED_TRACE(info);
    Prefs::SetInt("info", info);
    UIManage::RetryInt = 0;
    start();
    w.seconds(1);  // earlier sounds have ended
    // Drops what loading and earlier rounds logged, so the "info 1.7" looked for below can only
    // come from StartGame.
    Log::clearCaptured();
    // Both statics get values that StartGame has to change (3 to 0, true to false); with their
    // reset values the checks could pass without it doing anything.
    UIManage::RetryInt = 3;
    UIManage::IsGameOver = true;
    ui().StartGame();
    // Play opens for exactly 1. With 0 or 2 the game panel still shows, but IsGamePlay stays
    // false.
    EXPECT_EQ(UIManage::IsGamePlay, info == 1);
    EXPECT_FALSE(UIManage::IsGameOver);
    EXPECT_EQ(UIManage::RetryInt, 0);
    EXPECT_FALSE(shown("StartPanel"));
    EXPECT_TRUE(shown("GamePlayPanel"));
    EXPECT_TRUE(Log::has("info 1.7")) << "the button sound plays at pitch 1.7";
    Log::clearCaptured();
  }
}

TEST_F(Screen, RetryReloadsStraightIntoPlayKeepingFlagsAndSound) {
  start();
  ui().StartGame();
  SoundController* sound = SoundController::Instance;
  ASSERT_NE(sound, nullptr);
  for (int retry = 1; retry <= 2; ++retry) {
    UIManage::IsGameOver = true;  // a win
    UIManage::IsGamePlay = false;
    // A reference rather than a raw pointer, since it turns false once the entity is gone and can
    // still be tested after the reload.
    EntityRef oldCamera = w.entity("Main Camera");
    ui().Retry();
    EXPECT_TRUE(UIManage::IsGamePlay);
    EXPECT_FALSE(UIManage::IsGameOver);
    // Counts 1, then 2: the number is static, so reloading the scene does not set it back.
    EXPECT_EQ(UIManage::RetryInt, retry);
    w.frames(2);
    EXPECT_FALSE(oldCamera) << "the scene was loaded again";
    EXPECT_NE(w.entity("Main Camera"), nullptr);
    EXPECT_TRUE(shown("GamePlayPanel"));
    EXPECT_FALSE(shown("StartPanel"));
    // The flag that a shower clears is set in the reloaded UIManage, so the next win can throw
    // coins again.
    EXPECT_TRUE(ui().IsCoin);
    EXPECT_EQ(SoundController::Instance, sound) << "the first controller survives";
    int controllers = 0;
    World::get().forEachEntity([&](Entity& e) {
      if (e.isLive() && !e.removalPending() && e.GetComponent<SoundController>()) ++controllers;
    });
    EXPECT_EQ(controllers, 1) << "the reloaded copy removes itself";
  }
}

TEST_F(Screen, CoinShowerThrowsFifteenCoinsOverThreeSecondsOnce) {
  // With weapon 0 unbought, the first start would raise the 7 coins to 50 and the sums below would
  // not hold.
  Prefs::SetInt("my_weapon0", 1);
  Prefs::SetInt("coins", 7);
  start();
  UIManage::IsGameOver = true;
  UIManage::IsGamePlay = false;
  w.frames(1);  // the frame that starts the shower
  EXPECT_FALSE(ui().IsCoin);
  struct Mark {
    double at;  // seconds since the shower started
    size_t coins;
  };
  double t0 = 0;
  // One coin comes every 0.2 s, and the marks lie 0.01 s to either side of a throw: none at 0.19,
  // one at 0.21, 14 at 2.99, 15 at 3.01. The mark at 8 s shows that the shower does not start
  // again.
  for (Mark m : {Mark{0.19, 0}, Mark{0.21, 1}, Mark{1.01, 5}, Mark{2.99, 14}, Mark{3.01, 15}, Mark{8, 15}}) {
    w.seconds(m.at - t0);
    t0 = m.at;
    SCOPED_TRACE(m.at);
    size_t made = 0;
    World::get().forEachEntity([&](Entity& e) {
      if (!e.isTemplate() && e.GetComponent<Coins>()) ++made;  // landed coins may be faded out and gone
    });
    EXPECT_EQ(made, m.coins);
    // Each coin pays 2 when it is thrown, not when it lands, so the full shower ends at 7 + 2 * 15
    // = 37.
    EXPECT_EQ(Prefs::GetInt("coins"), 7 + 2 * static_cast<int>(m.coins));
  }
}

TEST_F(Screen, CoinsRiseFromAboveTheAimPoint) {
  start();
  UIManage::IsGameOver = true;
  w.frames(1);
  w.seconds(0.2);
  auto made = coins();
  ASSERT_EQ(made.size(), 1u);
  Vec3 p = made[0]->position();
  // The player stands at x = 1 and its sixth child at (0.5, 1) from it, so the aim point is (1.5,
  // 1) and the coin starts at y = 1 + 0.5 = 1.5.
  EXPECT_NEAR(p.x, 1.5f, 0.1f);
  EXPECT_GT(p.y, 1.5f - 0.01f) << "spawned at the aim point + 0.5 and pushed up";
  w.seconds(0.1);
  EXPECT_GT(made[0]->position().y, p.y) << "the upward force moves it";
}

TEST(ScreenScene, ShowerCoinsLandOnTheFloorFadeAndGo) {
  test::TestWorld w;
  UIManage::resetStatics();
  sandbox_test::useSandboxScene();
  ASSERT_TRUE(SceneManager::loadNow(0)) << w.log();
  w.frames(1);
  UIManage::IsGameOver = true;
  // Returns the coins present and, among them, those whose collider is no longer a trigger. A coin
  // falls as a trigger and turns solid on landing, so the second number counts landed coins.
  auto live = [] {
    size_t n = 0, solid = 0;
    World::get().forEachEntity([&](Entity& e) {
      if (!e.isLive() || e.removalPending() || !e.GetComponent<Coins>()) return;
      ++n;
      if (!e.GetComponent<Collider2D>()->isTrigger()) ++solid;
    });
    return std::pair{n, solid};
  };
  // The last coin leaves at about 3.0 s, so all 15 exist at 3.1 s. They have landed by 5.1 s and
  // are gone by 11.1 s.
  w.seconds(3.1);
  EXPECT_EQ(live().first, 15u);
  w.seconds(2);
  World::get().forEachEntity([&](Entity& e) {
    if (e.isLive() && !e.removalPending() && e.GetComponent<Coins>() && e.GetComponent<Collider2D>()->isTrigger())
      ADD_FAILURE() << "a coin still falling at " << e.position().x << ", " << e.position().y;
  });
  EXPECT_EQ(live().second, 15u) << "every coin has landed on the floor";
  w.seconds(6);
  EXPECT_EQ(live().first, 0u) << "faded out and removed";
  // rfind with position 0 matches only at the start of the line, so a message that merely contains
  // "error" further on does not fail the test.
  for (const std::string& line : Log::captured()) EXPECT_NE(line.rfind("error", 0), 0u) << line;
  UIManage::resetStatics();
}
