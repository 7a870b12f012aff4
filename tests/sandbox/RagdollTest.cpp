// The ragdoll target of the real scene: its parts and joints, standing on the
// floor inside the walls, and its jump every 5 s while play is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Scripts/JumpPlayer.h"
#include "Scripts/RagdollBalance.h"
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

namespace {
// The widest gap, over the ragdoll's own joints, between a joint's point on a part
// and its point on the part it is joined to.
float widestJointGap(Entity* player) {
  float worst = 0;
  for (Entity* part : player->children()) {
    auto* joint = part->GetComponent<HingeJoint2D>();
    if (!joint || !joint->connectedBody()) continue;
    const Vec2 a = part->TransformPoint(joint->anchor());
    const Vec2 b = joint->connectedBody()->entity().TransformPoint(joint->connectedAnchor());
    worst = std::max(worst, (a - b).length());
  }
  return worst;
}
// Seconds out of the stretch in which the torso stood: upright and at about its
// standing height above the floor.
double secondsStanding(Range& r, double seconds) {
  double standing = 0;
  for (double end = Time::time() + seconds; Time::time() < end;) {
    const double t0 = Time::time();
    r.w.frames(1);
    Entity& torso = r.part("Torso");
    float tilt = std::fmod(std::fabs(torso.worldRotation()), 360.0f);
    if (tilt > 180) tilt = 360 - tilt;
    if (tilt < 25 && torso.position().y > -1.6f) standing += Time::time() - t0;
  }
  return standing;
}
}  // namespace

TEST(Ragdoll, StandsMostOfTheTimeAndGetsUpAgainAfterAKnockDown) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  UIManage::IsGamePlay = false;  // no jumps
  r.w.seconds(1);
  EXPECT_GT(secondsStanding(r, 9), 8.5) << "left alone it stays on its feet";
  // Knocked flat by a heavy push (as an explosion gives), it lies a moment and gets up.
  ASSERT_NE(RagdollBalance::Instance, nullptr);
  RagdollBalance::Instance->Knock(1.5f);  // what a blast does besides its push
  r.body("Torso").AddForce({-30000, 8000});
  r.body("Head").AddForce({-20000, 0});
  float lowest = 100;
  for (double end = Time::time() + 1.5; Time::time() < end;) {
    r.w.frames(1);
    lowest = std::min(lowest, r.part("Torso").position().y);
  }
  EXPECT_LT(lowest, -1.8f) << "down for a moment (it stands at -1.2)";
  r.w.seconds(1.5);
  EXPECT_GT(secondsStanding(r, 2), 1.9) << "and up again within 3 s of the blow";
}

TEST(Ragdoll, FallsWithWeight) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  UIManage::IsGamePlay = false;
  r.w.seconds(1);
  // Lifted 3 units (every part together) and let go: it is back on the floor quickly.
  for (Entity* part : r.w.entity("Player")->children())
    if (auto* body = part->GetComponent<Rigidbody2D>()) {
      body->setPosition(body->position() + Vec2{0, 3});
      body->setVelocity({0, 0});
    }
  const float top = r.part("Torso").position().y;
  r.w.seconds(0.5);
  EXPECT_LT(r.part("Torso").position().y, top - 1.9f) << "half a second drops it about 2 units (floaty: 1.2)";
}

TEST(Ragdoll, AFastDragToTheTopOfTheScreenKeepsTheLimbsJoined) {
  for (const char* grabbed : {"Torso", "Head", "HandR", "FootL"}) {
    SCOPED_TRACE(grabbed);
    Range r(0);
    ASSERT_TRUE(r.loaded) << r.w.log();
    r.w.seconds(1);
    Entity* player = r.w.entity("Player");
    const Vec2 at = r.part(grabbed).position().xy();
    r.pointer.down(at);
    r.w.frames(1);
    float worst = 0;
    // Up to the top of the view in a twentieth of a second, then held there and shaken.
    for (int i = 1; i <= 15; ++i) {
      r.pointer.move({at.x, at.y + (4.9f - at.y) * static_cast<float>(i) / 15});
      r.w.frames(1);
      worst = std::max(worst, widestJointGap(player));
    }
    for (int i = 0; i < 300; ++i) {
      r.pointer.move({at.x + ((i / 20) % 2 ? 2.5f : -2.5f), 4.9f});
      r.w.frames(1);
      worst = std::max(worst, widestJointGap(player));
    }
    EXPECT_LT(worst, 0.25f) << "limbs pulled apart";
    r.pointer.up({at.x, 4.9f});
    r.w.frames(1);
  }
}

TEST(Ragdoll, KeepsItsFeetUnderPistolFire) {
  Range r(12);
  ASSERT_TRUE(r.loaded) << r.w.log();
  UIManage::IsGamePlay = true;
  r.w.seconds(0.5);
  const int before = r.coins();
  double standing = 0;
  for (int shot = 0; shot < 12; ++shot) {  // about three shots a second (reloads included)
    r.tap(Range::kBeside);
    standing += secondsStanding(r, 0.3);
  }
  EXPECT_GT(r.coins(), before + 5) << "the shots hit";
  EXPECT_GT(standing, 3.0) << "out of 3.6 s";
}
