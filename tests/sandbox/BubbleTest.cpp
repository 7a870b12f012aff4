// The bubble gun: placed by the first press, then emitting while held; every
// bubble on a body part lowers the bar a little, every 50th pays a coin, and
// the bubble that empties the bar wins at once.
#include <gtest/gtest.h>

#include "Scripts/BubbleDetect.h"
#include "Scripts/SoundController.h"
#include "WeaponRange.h"
#include "platform/core/Log.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using sandbox_test::Range;

namespace {

// Places the bubble gun beside the target and returns its emitter.
Entity* placeGun(Range& r) {
  r.tap(Range::kBeside);
  // Without a gun the result is null, and each caller asserts against that before using the
  // emitter. The emitter is the gun's child 3, so reordering the gun's children breaks these
  // tests.
  return r.fire().Gun ? r.fire().Gun->GetChild(3) : nullptr;
}

}  // namespace

// Here the bubbles are really emitted and have to fly to the target, so their number is not fixed.
// The checks therefore ask for a minimum and work out the bar from the counter.
TEST(Bubble, TheFirstPressPlacesTheGunAndLaterPressesBlowBubbles) {
  Range r(17);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* emitter = placeGun(r);
  ASSERT_NE(emitter, nullptr);
  auto* ps = emitter->GetComponent<ParticleSystem>();
  EXPECT_FALSE(ps->isEmitting()) << "placing is all the first press does";
  EXPECT_FALSE(SoundController::Instance->loopSound1);

  const Vec2 near{r.part("Torso").position().x - 1.6f, r.part("Torso").position().y + 0.3f};
  r.pointer.down(near);
  r.w.frames(1);
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_TRUE(SoundController::Instance->loopSound1) << "the bubble loop plays while held";
  // The 600 frames make about 2 s of blowing. The pointer is sent to the same spot each time, so
  // the press stays held and the gun does not wander off.
  for (int i = 0; i < 200; ++i) {
    r.pointer.move(near);
    r.w.frames(3);
  }
  EXPECT_NEAR(r.fire().Gun->position().x, near.x, 0.01f) << "the gun follows the pointer";
  auto* detect = emitter->GetComponent<BubbleDetect>();
  EXPECT_GT(detect->cnt, 20) << "bubbles reach the target";
  // Each hit takes 0.0001 off the bar, so 30 hits would leave 0.997.
  EXPECT_NEAR(r.bar().value, 1 - 0.0001f * detect->cnt, 1e-4f);
  EXPECT_TRUE(Log::has("info body"));

  r.pointer.up(near);
  r.w.frames(1);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_FALSE(SoundController::Instance->loopSound1);
}

// Calls the collision handler directly instead of emitting bubbles, which makes the number of hits
// exact.
TEST(Bubble, EveryFiftiethHitPaysACoin) {
  Range r(17);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* emitter = placeGun(r);
  ASSERT_NE(emitter, nullptr);
  auto* detect = emitter->GetComponent<BubbleDetect>();
  r.w.frames(1);
  Entity& torso = r.part("Torso");
  Entity& floor = *r.w.entity("Floor");
  for (int hit = 1; hit <= 100; ++hit) {
    // One floor hit goes with each torso hit. If the floor counted too, the first coin would
    // already come at hit 25.
    detect->OnParticleCollision(floor);  // not a body part: logged, nothing else
    detect->OnParticleCollision(torso);
    // The division drops the remainder: hit 49 still gives 100, hit 50 gives 101 and hit 100 gives
    // 102.
    EXPECT_EQ(r.coins(), 100 + hit / 50) << "hit " << hit;
  }
  EXPECT_EQ(detect->cnt, 100);
  EXPECT_NEAR(r.bar().value, 1 - 0.01f, 1e-5f);
  EXPECT_TRUE(Log::has("info Box"));
  EXPECT_FALSE(UIManage::IsGameOver);
}

TEST(Bubble, TheBubbleThatEmptiesTheBarWinsAtOnce) {
  Range r(17);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* emitter = placeGun(r);
  ASSERT_NE(emitter, nullptr);
  // The gun has to be blowing first, or the check that the loop sound stops would pass without
  // proving anything.
  r.pointer.down(Range::kBeside);
  r.w.frames(1);
  ASSERT_TRUE(SoundController::Instance->loopSound1);
  // Half of what one bubble takes off, so a single hit would carry the bar below zero. The exact 0
  // expected below shows that it stops there.
  r.setBar(0.00005f);
  emitter->GetComponent<BubbleDetect>()->OnParticleCollision(r.part("Head"));
  EXPECT_EQ(r.bar().value, 0.0f);
  EXPECT_TRUE(UIManage::IsGameOver);
  EXPECT_FALSE(UIManage::IsGamePlay);
  EXPECT_EQ(r.level(), 2);
  EXPECT_TRUE(r.ui().GameOverPanel->activeSelf());
  EXPECT_EQ(r.part("Head").GetComponent<SpriteRenderer>()->sprite.name(), "sandbox/ragdoll/face_won");
  EXPECT_FALSE(emitter->activeSelf()) << "the emitter hides";
  EXPECT_FALSE(SoundController::Instance->loopSound1) << "and the bubble loop stops";
}
