// The hit step of every weapon against the real target: what one hit takes
// from the level bar and pays, by the weapon selected at the hit, and the win
// on the hit that finds the bar already empty.
#include <gtest/gtest.h>

#include "Scripts/MoveBullet.h"
#include "Scripts/MoveTarget.h"
#include "WeaponRange.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using sandbox_test::Range;

namespace {

// What hits the torso: a copy of the weapon's own template put on it, a bullet
// put on it, or a bomb dropped onto the target from above.
enum class By { Template, Bullet, Bomb };

void hitOnce(Range& r, By by, int templateIndex) {
  const Vec2 torso = r.part("Torso").position().xy();
  switch (by) {
    case By::Template: r.spawn(r.fire().WeaponList[templateIndex], torso); break;
    case By::Bullet: r.spawn(r.fire().Bullet, torso); break;
    case By::Bomb: r.tap({torso.x, torso.y + 1.7f}); break;
  }
  r.w.seconds(by == By::Bomb ? 2.0 : 0.15);
}

}  // namespace

TEST(WeaponHit, EachWeaponLowersTheBarAndPaysItsOwnAmounts) {
  struct Case {
    const char* what;
    int weapon;
    By by;
    int templateIndex;
    float bar;
    int coins;
  };
  const Case cases[] = {
      {"knife 0", 0, By::Template, 0, 0.005f, 1},
      {"knife 1", 1, By::Template, 1, 0.005f, 1},
      {"combat knife", 2, By::Template, 2, 0.009f, 2},
      {"star 3", 3, By::Template, 3, 0.012f, 3},
      {"star 4", 4, By::Template, 4, 0.012f, 3},
      {"sword", 5, By::Template, 5, 0.012f, 2},
      {"grenade", 6, By::Bomb, 0, 0.015f, 2},
      {"sticky grenade", 7, By::Bomb, 0, 0.015f, 2},
      {"cluster bomb", 8, By::Bomb, 0, 0.015f, 2},
      {"gas bomb", 9, By::Bomb, 0, 0.015f, 2},
      {"rocket", 10, By::Template, 10, 0.01f, 2},
      {"homing rocket", 11, By::Template, 11, 0.005f, 2},
      {"pistol bullet", 12, By::Bullet, 0, 0.005f, 1},
      {"burst gun bullet", 13, By::Bullet, 0, 0.005f, 1},
      {"rifle bullet", 14, By::Bullet, 0, 0.005f, 1},
      {"scoped rifle bullet", 15, By::Bullet, 0, 0.005f, 1},
      {"machine gun bullet", 16, By::Bullet, 0, 0.06f, 20},
      {"a bullet after switching to a blade", 5, By::Bullet, 0, 0, 0},
      {"a bullet while the bubble gun is chosen", 17, By::Bullet, 0, 0, 0},
      {"a knife after switching to a gun", 12, By::Template, 0, 0, 0},
      {"a rocket after switching to the bubble gun", 17, By::Template, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Range r(c.weapon);
    ASSERT_TRUE(r.loaded) << r.w.log();
    hitOnce(r, c.by, c.templateIndex);
    EXPECT_NEAR(r.bar().value, 1.0f - c.bar, 1e-5f);
    EXPECT_EQ(r.coins(), 100 + c.coins);
    EXPECT_FALSE(UIManage::IsGameOver);
  }
}

TEST(WeaponHit, TheHitThatFindsTheBarEmptyWinsAndStillPays) {
  struct Case {
    const char* what;
    int weapon;
    By by;
    int templateIndex;
    int coins;  // per hit
  };
  for (Case c : {Case{"pistol", 12, By::Bullet, 0, 1}, Case{"throwing star", 3, By::Template, 3, 3},
                 Case{"rocket", 10, By::Template, 10, 2}}) {
    SCOPED_TRACE(c.what);
    Range r(c.weapon);
    ASSERT_TRUE(r.loaded) << r.w.log();
    r.setBar(0.004f);
    r.ui().IsCoin = false;  // no coin shower after the win: only hits pay here
    hitOnce(r, c.by, c.templateIndex);
    EXPECT_EQ(r.bar().value, 0.0f) << "clamped at the lower end";
    EXPECT_EQ(r.coins(), 100 + c.coins);
    EXPECT_FALSE(UIManage::IsGameOver) << "the hit that empties the bar does not win";
    EXPECT_EQ(r.level(), 1);

    hitOnce(r, c.by, c.templateIndex);
    EXPECT_TRUE(UIManage::IsGameOver);
    EXPECT_FALSE(UIManage::IsGamePlay);
    EXPECT_EQ(r.level(), 2);
    EXPECT_EQ(r.coins(), 100 + 2 * c.coins) << "the winning hit pays too";
    EXPECT_TRUE(r.ui().GameOverPanel->activeSelf());
    EXPECT_EQ(r.part("Head").GetComponent<SpriteRenderer>()->sprite.name(), "sandbox/ragdoll/face_won");

    const int paid = r.coins();
    hitOnce(r, c.by, c.templateIndex);
    EXPECT_EQ(r.coins(), paid) << "after the win hits change nothing";
    EXPECT_EQ(r.level(), 2);
  }
}

TEST(WeaponHit, ABulletHitsOnePartOnlyAndIsGone) {
  Range r(12);
  ASSERT_TRUE(r.loaded) << r.w.log();
  // Between the torso and the upper arm: the bullet touches both in one step.
  const Vec2 torso = r.part("Torso").position().xy();
  const Vec2 arm = r.part("UpperArmR").position().xy();
  r.spawn(r.fire().Bullet, (torso + arm) * 0.5f);
  r.w.seconds(0.1);
  EXPECT_EQ(r.coins(), 101);
  EXPECT_EQ(sandbox_test::countNamed("Bullet"), 0);
}

// Coins and the level stop at the largest value the store holds: the hit, the
// win and the coin shower after it add nothing past it and never wrap.
TEST(WeaponHit, CountersStopAtTheTopOfTheRange) {
  struct Case {
    const char* what;
    int weapon;
    By by;
    int templateIndex;
  };
  for (Case c : {Case{"pistol", 12, By::Bullet, 0}, Case{"throwing star", 3, By::Template, 3},
                 Case{"grenade", 6, By::Bomb, 0}}) {
    SCOPED_TRACE(c.what);
    Range r(c.weapon);
    ASSERT_TRUE(r.loaded) << r.w.log();
    Prefs::SetInt("coins", 2147483647 - 1);
    Prefs::SetInt("level", 2147483647);
    r.setBar(0);
    hitOnce(r, c.by, c.templateIndex);
    EXPECT_TRUE(UIManage::IsGameOver) << "the hit won";
    r.w.seconds(3.5);  // the coin shower: 15 coins of 2
    EXPECT_EQ(r.coins(), 2147483647);
    EXPECT_EQ(r.level(), 2147483647);
  }
}
