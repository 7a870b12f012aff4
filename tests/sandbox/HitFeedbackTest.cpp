// What hits look like on the real weapon range: the struck part flashes, "+N"
// rises where coins were earned, bullets leave marks and kick the gun back,
// blasts shake the screen and throw the dummy, the gas cloud works on the
// parts inside it, and every drop of the level bar breaks off a chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Scripts/BarDrop.h"
#include "Scripts/CoinPulse.h"
#include "Scripts/GasCloud.h"
#include "Scripts/GunRecoil.h"
#include "Scripts/HitFeedback.h"
#include "Scripts/ScreenShake.h"
#include "WeaponRange.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace vt;
using sandbox_test::countNamed;
using sandbox_test::Range;

namespace {

// Runs frames until the test holds (or the time runs out); whether it held.
bool within(Range& r, double seconds, const std::function<bool()>& test) {
  // A frame runs before each test, so the state at the moment of the call is never tested. A test
  // that returns false every time turns this into a sampler that runs for the whole period.
  for (double end = Time::time() + seconds; Time::time() < end;) {
    r.w.frames(1);
    if (test()) return true;
  }
  return false;
}

bool tinted(Entity* part) {
  const Color c = part->GetComponent<SpriteRenderer>()->color;
  // The colour alone cannot tell a flash from gas, so callers have to choose a moment when only
  // the one they mean can be there.
  return c.b < 0.9f;  // both the hit flash and the gas take out blue
}

// The body part that carries a bullet mark, or null.
Entity* markedPart(Range& r) {
  for (Entity* part : r.w.entity("Player")->children())
    for (Entity* c : part->children())
      if (c->name == "HitMark" && c->isLive() && !c->removalPending()) return part;
  return nullptr;
}

// The texts sit one level below each pop-up, and children without a Text are passed over. Pop-ups
// already due for removal are left out.
std::vector<std::string> popups(Range& r) {
  std::vector<std::string> out;
  for (Entity* pop : r.w.entity("PopupLayer")->children())
    if (pop->isLive() && !pop->removalPending())
      for (Entity* c : pop->children())
        if (auto* t = c->GetComponent<Text>()) out.push_back(t->text);
  return out;
}

float torsoSpeed(Range& r) { return r.body("Torso").velocity().length(); }

}  // namespace

// The order follows how quickly each effect fades: the kick is checked two frames after the press,
// the mark and flash on the frame that pays the coin, and then the end of each effect in turn.
TEST(HitFeedback, ABulletFlashesThePartPopsUpItsCoinLeavesAMarkAndKicksTheGun) {
  Range r(12);
  ASSERT_TRUE(r.loaded) << r.w.log();
  r.w.seconds(0.5);
  const int before = r.coins();
  r.pointer.down(Range::kBeside);
  r.w.frames(2);
  Entity* gun = r.fire().Gun.get();
  ASSERT_NE(gun, nullptr);
  auto* recoil = gun->GetComponent<GunRecoil>();
  ASSERT_NE(recoil, nullptr);
  EXPECT_GT(recoil->Amount(), 0.5f) << "the shot kicks the gun";
  // Child 0 is the picture of the gun facing right, so a kick back moves it towards negative x.
  EXPECT_LT(gun->GetChild(0)->localPosition().x, -0.05f) << "its picture jumps back";
  r.pointer.up(Range::kBeside);
  // The wait ends on the very frame the coin arrives, while the flash is still fresh. A fixed wait
  // could miss it.
  ASSERT_TRUE(within(r, 1, [&] { return r.coins() > before; })) << "the bullet hits";
  EXPECT_EQ(r.coins(), before + 1);
  Entity* part = markedPart(r);
  ASSERT_NE(part, nullptr) << "a mark where the bullet struck";
  EXPECT_TRUE(tinted(part)) << "the struck part flashes";
  // Comparing the whole list also rules out a second pop-up for the same hit.
  EXPECT_EQ(popups(r), std::vector<std::string>{"+1"});
  r.w.seconds(0.3);
  EXPECT_NEAR(gun->GetChild(0)->localPosition().x, 0, 1e-3f) << "the gun is back in place";
  EXPECT_FALSE(tinted(part)) << "the flash is over";
  r.w.seconds(1);
  EXPECT_TRUE(popups(r).empty()) << "the pop-up has risen and gone";
  r.w.seconds(2.5);
  EXPECT_EQ(markedPart(r), nullptr) << "the mark fades away";
}

// Calls Hit directly to set the weight freely. The cases place the point where shaking begins
// somewhere between 0.25 and 0.7.
TEST(HitFeedback, LightHitsLeaveTheScreenStillHeavyOnesShakeIt) {
  struct Case {
    float weight;
    bool shakes;
  };
  for (Case c : {Case{0, false}, Case{0.25f, false}, Case{0.7f, true}, Case{1, true}}) {
    SCOPED_TRACE(c.weight);
    Range r(0);
    ASSERT_TRUE(r.loaded) << r.w.log();
    ASSERT_NE(HitFeedback::Instance, nullptr);
    ASSERT_NE(ScreenShake::Instance, nullptr);
    const Vec3 camera = r.w.entity("Main Camera")->position();
    HitFeedback::Instance->Hit(&r.part("Torso"), {0, -1.2f}, 0, c.weight);
    // Read before another frame runs, so the shake must already have been started by the call
    // itself.
    EXPECT_EQ(ScreenShake::Instance->amount() > 0, c.shakes);
    r.w.seconds(0.6);
    EXPECT_EQ(ScreenShake::Instance->amount(), 0);
    const Vec3 after = r.w.entity("Main Camera")->position();
    EXPECT_NEAR(after.x, camera.x, 1e-4f) << "the camera is back where it was";
    EXPECT_NEAR(after.y, camera.y, 1e-4f);
  }
}

TEST(HitFeedback, ABombBlastShakesTheScreenAndThrowsTheDummy) {
  Range r(6);
  ASSERT_TRUE(r.loaded) << r.w.log();
  r.w.seconds(0.5);
  const int before = r.coins();
  r.tap({0.3f, 0.5f});  // dropped onto the dummy's head
  // Waits for both the explosion and the payment, so the sampling below starts only after the hit
  // has counted. The 2 s leave room for the 1.5 s fuse.
  ASSERT_TRUE(within(r, 2, [&] { return countNamed("Blast") > 0 && r.coins() > before; })) << r.w.log();
  float fastest = 0, shake = 0;
  // Returning false keeps the sampling going for the full 0.4 s, and the result is ignored on
  // purpose. Shake and speed may peak on different frames, so each keeps its own maximum.
  within(r, 0.4, [&] {
    fastest = std::max(fastest, torsoSpeed(r));
    shake = std::max(shake, ScreenShake::Instance->amount());
    return false;
  });
  EXPECT_GT(shake, 0.1f);
  EXPECT_GT(fastest, 5.0f) << "the dummy is thrown";
}

TEST(HitFeedback, TheGasCloudTintsAndShakesThePartsInsideItUntilItIsGone) {
  Range r(9);
  ASSERT_TRUE(r.loaded) << r.w.log();
  r.w.seconds(0.5);
  r.tap({0.3f, 0.5f});
  GasCloud* cloud = nullptr;
  ASSERT_TRUE(within(r, 2.5, [&] {
    World::get().forEachEntity([&](Entity& e) {
      // Templates and inactive entities are passed over, because a cloud that has not been
      // released yet may already exist in that form. Only one at work in the scene ends the wait.
      if (auto* g = e.GetComponent<GasCloud>(); g && e.activeInHierarchy() && !e.isTemplate()) cloud = g;
    });
    return cloud != nullptr;
  }));
  r.w.frames(2);
  EXPECT_GE(cloud->inside(), 3) << "the cloud reaches the dummy";
  int green = 0;
  for (Entity* part : r.w.entity("Player")->children()) green += tinted(part);
  // At least as many, not exactly as many: the hit flash also counts as a tint and may colour a
  // part outside the cloud.
  EXPECT_GE(green, cloud->inside());
  // The cloud pointer must not be used after this wait, since its entity has been removed by then.
  r.w.seconds(2.2);  // the cloud is removed 2 s after it appears
  for (Entity* part : r.w.entity("Player")->children()) {
    SCOPED_TRACE(part->name);
    EXPECT_FALSE(tinted(part)) << "its own colour again";
  }
}

TEST(HitFeedback, EveryDropOfTheBarBreaksOffAChunkThatFallsAway) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  auto& drop = *r.fire().Slider->GetComponent<BarDrop>();
  EXPECT_EQ(drop.falling(), 0u);
  r.setBar(0.995f);  // a knife's drop, 0.5 %
  r.w.frames(1);
  // Exactly one chunk may be falling here, which is why the search below can simply take the child
  // with that name.
  ASSERT_EQ(drop.falling(), 1u);
  Entity* chunk = nullptr;
  for (Entity* c : r.fire().Slider->children())
    if (c->name == "BarChunk") chunk = c;
  ASSERT_NE(chunk, nullptr);
  // A drop of 0.5 % would make a very thin chunk, so the minimum width has to apply.
  EXPECT_GE(chunk->GetComponent<RectTransform>()->sizeDelta.x, drop.minWidth) << "wide enough to be seen";
  const float y0 = chunk->localPosition().y;
  r.w.seconds(0.35);
  EXPECT_LT(chunk->localPosition().y, y0 - 20) << "it falls";
  // 0.85 s after the drop, when the chunk must be gone from the count.
  r.w.seconds(0.5);
  EXPECT_EQ(drop.falling(), 0u);
  r.setBar(1);  // a rise breaks nothing
  r.w.frames(1);
  EXPECT_EQ(drop.falling(), 0u);
}

// Writes the stored balance directly, without any hit, so the counter has to notice the change by
// itself.
TEST(HitFeedback, TheCoinCounterGlowsAndCountsUpWhatARunOfHitsEarned) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* counter = r.w.entity("CoinCounter");
  auto& pulse = *counter->GetComponent<CoinPulse>();
  Entity* gain = r.w.entity("Gain");
  Text& label = *r.ui().Coins;
  // Remembered before the first rise, as the glow is recognised only by its difference from this
  // colour.
  const Color plain = label.color;
  EXPECT_FALSE(gain->activeSelf());
  for (int i = 1; i <= 3; ++i) {
    Prefs::SetInt("coins", Prefs::GetInt("coins") + 2);
    r.w.frames(2);
    EXPECT_NE(label.color, plain) << "the label glows";
    // The rises come about 0.3 s apart, soon enough to belong to one run, so the text adds them
    // up: +2, +4, +6.
    EXPECT_EQ(gain->GetComponent<Text>()->text, "+" + std::to_string(2 * i));
    r.w.seconds(0.3);
  }
  EXPECT_EQ(pulse.gained(), 6);
  // The glow ends within 0.3 s of a rise, while the sum stays on show for longer.
  EXPECT_EQ(label.color, plain);
  r.w.seconds(1.3);
  EXPECT_FALSE(gain->activeSelf()) << "gone a moment after the last rise";
  EXPECT_EQ(r.ui().Coins->text, std::to_string(Prefs::GetInt("coins")))
      << "the label itself shows the balance";
}
