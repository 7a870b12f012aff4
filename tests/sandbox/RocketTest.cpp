// Rockets explode on their first contact of any kind and score only when that
// contact is a body part; the homing rocket keeps turning toward its part.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/MoveTarget.h"
#include "WeaponRange.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider2D.h"

using namespace vt;
using sandbox_test::Range;

// The logged line carries the tag of whatever was struck: ragdoll parts are tagged body, the wall
// has no tag. The balance starts at 100, so only the second row should end at 102.
TEST(Rocket, ExplodesOnWhatItMeetsFirstAndScoresOnlyOnTheTarget) {
  struct Case {
    const char* what;
    float x;  // where it starts, level with the torso
    int coins;
    const char* logged;
  };
  for (Case c : {Case{"behind the left wall", -4.2f, 0, "info Untagged"}, Case{"in the open", -2.0f, 2, "info body"}}) {
    SCOPED_TRACE(c.what);
    Range r(10);
    ASSERT_TRUE(r.loaded) << r.w.log();
    Entity* rocket = r.spawn(r.fire().WeaponList[10], {c.x, r.part("Torso").position().y});
    r.w.seconds(0.5);
    EXPECT_FALSE(rocket->GetComponent<MoveTarget>()->ISmove) << "stopped";
    EXPECT_TRUE(Log::has(c.logged)) << r.w.log();
    EXPECT_EQ(r.coins(), 100 + c.coins);
    Entity* blast = r.w.entity("Blast");
    ASSERT_NE(blast, nullptr);
    EXPECT_TRUE(blast->activeSelf());
    // The blast must be detached from the rocket, or it would vanish when the rocket is removed.
    EXPECT_EQ(blast->parent(), nullptr);
    EXPECT_FALSE(rocket->GetChild(0)->activeSelf()) << "the rocket itself is gone from view";
    EXPECT_FALSE(rocket->GetComponent<Collider2D>()->enabled());
    const float stoppedAt = rocket->position().x;
    r.w.seconds(0.5);
    EXPECT_EQ(rocket->position().x, stoppedAt);
    // The three waits add up to 2.1 s after the spawn, so the blast has to come early in the first
    // one.
    r.w.seconds(1.1);
    EXPECT_EQ(r.w.entity("W10"), nullptr) << "removed 2 s after the blast";
  }
}

TEST(Rocket, TheHomingRocketTurnsTowardItsPartEveryFrame) {
  Range r(11);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* rocket = r.spawn(r.fire().WeaponList[11], {2.0f, 3.5f});
  r.w.frames(1);
  auto* move = rocket->GetComponent<MoveTarget>();
  EXPECT_GE(move->followPartInt, 0);
  EXPECT_LE(move->followPartInt, 5);
  // Fixes the choice among the six parts, so that the wanted angle can be worked out below.
  move->followPartInt = 0;  // the head
  for (int i = 0; i < 40; ++i) {
    r.w.frames(1);
    const Vec3 head = r.part("Head").position(), o = rocket->position();
    const float want = std::atan2(head.y - o.y, head.x - o.x) * kRad2Deg;
    // The remainder folds the difference into -180 to 180, so 359 against 1 counts as -2 degrees,
    // not 358.
    EXPECT_NEAR(std::remainder(rocket->worldRotation() - want, 360.0f), 0, 3.0f) << "frame " << i;
  }
}
