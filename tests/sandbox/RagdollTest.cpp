// The ragdoll target of the real scene: its parts and joints, standing on the
// floor inside the walls, and its jump every 5 s while play is open.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/JumpPlayer.h"
#include "WeaponRange.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using sandbox_test::Range;

TEST(Ragdoll, IsMadeOfJointedBodyPartsWithAFaceAndAnAimPoint) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* player = r.w.entity("Player");
  ASSERT_GE(player->childCount(), 10u);
  int jointed = 0;
  for (Entity* part : player->children()) {
    SCOPED_TRACE(part->name);
    EXPECT_EQ(part->tag, "body");
    EXPECT_NE(part->GetComponent<Rigidbody2D>(), nullptr);
    EXPECT_NE(part->GetComponent<Collider2D>(), nullptr);
    EXPECT_NE(part->GetComponent<SpriteRenderer>(), nullptr);
    if (auto* joint = part->GetComponent<HingeJoint2D>()) {
      ++jointed;
      EXPECT_TRUE(joint->useLimits());
      ASSERT_NE(joint->connectedBody(), nullptr);
      EXPECT_EQ(joint->connectedBody()->entity().parent(), player) << "joined to another part";
    }
  }
  EXPECT_EQ(jointed, static_cast<int>(player->childCount()) - 1) << "one tree of joints";
  EXPECT_EQ(player->GetChild(0)->GetComponent<SpriteRenderer>()->sprite.name(), "sandbox/ragdoll/face_normal");
  Entity* pop = player->GetChild(5)->GetChild(0);
  ASSERT_NE(pop, nullptr);
  EXPECT_NE(pop->GetComponent<ParticleSystem>(), nullptr) << "the bubble-hit effect";
  const auto& parts = player->GetComponent<JumpPlayer>()->PlayerParts;
  EXPECT_EQ(parts.size(), player->childCount());
}

TEST(Ragdoll, FallsOntoTheFloorAndStaysInViewWhenPushedHard) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  UIManage::IsGamePlay = false;  // no jumps
  Entity* player = r.w.entity("Player");
  auto lowest = [&] {
    float y = 100;
    for (Entity* part : player->children()) y = std::min(y, part->position().y);
    return y;
  };
  r.w.seconds(3);
  EXPECT_GT(lowest(), -3.2f) << "on the floor, not through it";
  for (Vec2 push : {Vec2{40000, 20000}, Vec2{-40000, 30000}, Vec2{0, 60000}}) {
    r.body("Torso").AddForce(push);
    r.w.seconds(2.5);
    for (Entity* part : player->children()) {
      SCOPED_TRACE(part->name);
      const Vec3 p = part->position();
      EXPECT_GT(p.x, -2.9f);
      EXPECT_LT(p.x, 2.9f);
      EXPECT_GT(p.y, -3.3f);
      EXPECT_LT(p.y, 5.0f);
    }
  }
}

TEST(Ragdoll, JumpsEveryFiveSecondsWhilePlayIsOpenAndNotAfterAWin) {
  // Highest upward speed of the torso over a stretch of time.
  auto rise = [](Range& r, double seconds) {
    float best = -100;
    for (double end = Time::time() + seconds; Time::time() < end;) {
      r.w.frames(1);
      best = std::max(best, r.body("Torso").velocity().y);
    }
    return best;
  };
  {
    SCOPED_TRACE("open");
    Range r(0);
    ASSERT_TRUE(r.loaded) << r.w.log();
    EXPECT_LT(rise(r, 4.9), 3.0f) << "no jump in the first 5 s";
    EXPECT_GT(rise(r, 0.3), 6.0f) << "the jump at 5 s";
    rise(r, 4.6);
    EXPECT_GT(rise(r, 0.4), 6.0f) << "and again at 10 s";
  }
  {
    SCOPED_TRACE("closed");
    Range r(0);
    ASSERT_TRUE(r.loaded) << r.w.log();
    UIManage::IsGamePlay = false;
    EXPECT_LT(rise(r, 5.2), 3.0f);
    EXPECT_TRUE(r.w.entity("Player")->GetComponent<JumpPlayer>()->IsInvoking("Jump")) << "the jumps wait";
  }
  {
    SCOPED_TRACE("won");
    Range r(0);
    ASSERT_TRUE(r.loaded) << r.w.log();
    UIManage::IsGameOver = true;
    UIManage::IsGamePlay = false;
    r.w.seconds(5.1);
    EXPECT_FALSE(r.w.entity("Player")->GetComponent<JumpPlayer>()->IsInvoking("Jump")) << "stopped for good";
    UIManage::IsGameOver = false;
    UIManage::IsGamePlay = true;
    EXPECT_LT(rise(r, 5.2), 3.0f);
  }
}
