// Gift weapons against the real target: one hit each with a strong push, a
// large bar drop and a large payment, whatever the play state; removed 3 s
// after their first frame.
#include <gtest/gtest.h>

#include "Scripts/GiftMove.h"
#include "WeaponRange.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using sandbox_test::countNamed;
using sandbox_test::Range;

namespace {

HomePanel& home(Range& r) { return *r.w.entity("HomePanel")->GetComponent<HomePanel>(); }
// Refers to the entry in the panel's own list, so it must not be kept longer than the range it
// came from.
const EntityRef& gift(Range& r, int i) { return home(r).GiftWepList[i]; }

}  // namespace

TEST(Gift, AGiftThatMeetsNothingIsGoneAfterThreeSecondsAndChangesNothing) {
  for (int i : {0, 1, 2}) {
    SCOPED_TRACE("gift " + std::to_string(i));
    Range r(0);
    ASSERT_TRUE(r.loaded) << r.w.log();
    const std::string name = gift(r, i)->name;
    // Far beside the play area, where nothing stands.
    r.spawn(gift(r, i), {-12, 2});
    // The checks at 2.9 s and 3.05 s enclose the removal at 3 s.
    r.w.seconds(2.9);
    EXPECT_EQ(countNamed(name), 1);
    r.w.seconds(0.15);
    EXPECT_EQ(countNamed(name), 0);
    EXPECT_EQ(r.coins(), 100);
    EXPECT_EQ(r.bar().value, 1.0f);
    EXPECT_EQ(r.level(), 1);
  }
}

// Three gifts in a row: the first empties the bar without winning, the second finds it empty and
// wins, and the third comes after the win. With gift 0 the coins go 120, 140, 160.
TEST(Gift, HitsPayAndTheHitThatFindsTheBarEmptyWinsAndStillPays) {
  struct Case {
    int gift;
    int coins;
  };
  for (Case c : {Case{0, 20}, Case{1, 50}, Case{2, 50}}) {
    SCOPED_TRACE("gift " + std::to_string(c.gift));
    Range r(12);
    ASSERT_TRUE(r.loaded) << r.w.log();
    r.ui().IsCoin = false;  // no coin shower: only gifts pay here
    // Less than one gift takes off (gift 0 takes 0.21), so the first hit brings the bar to exactly
    // 0 and not below.
    r.setBar(0.15f);
    Entity* first = r.spawn(gift(r, c.gift), r.part("Torso").position().xy());
    r.w.seconds(0.1);
    EXPECT_EQ(r.bar().value, 0.0f);
    EXPECT_EQ(r.coins(), 100 + c.coins);
    EXPECT_FALSE(UIManage::IsGameOver);
    EXPECT_FALSE(first->GetComponent<Collider2D>()->enabled()) << "one hit per gift";

    // Kept as an EntityRef because the winning gift removes itself: the reference then tests
    // false, where a raw pointer would dangle.
    EntityRef second = r.spawn(gift(r, c.gift), r.part("Head").position().xy());
    r.w.seconds(0.1);
    EXPECT_TRUE(UIManage::IsGameOver);
    EXPECT_FALSE(UIManage::IsGamePlay);
    EXPECT_EQ(r.level(), 2);
    EXPECT_EQ(r.coins(), 100 + 2 * c.coins);
    EXPECT_TRUE(r.ui().GameOverPanel->activeSelf());
    EXPECT_EQ(r.part("Head").GetComponent<SpriteRenderer>()->sprite.name(), "sandbox/ragdoll/face_won");
    EXPECT_FALSE(second) << "the winning gift removes itself";

    // Gifts have no play-state test: after the win they still win and pay.
    r.spawn(gift(r, c.gift), r.part("Torso").position().xy());
    r.w.seconds(0.1);
    EXPECT_EQ(r.level(), 3);
    EXPECT_EQ(r.coins(), 100 + 3 * c.coins);
  }
}

TEST(Gift, AVolleyCopyHitsOnceThoughItPassesThroughTheWholeBody) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  // Starts below the pelvis and rises 6 units per second, so in its 3 s it covers 18 units, up to
  // about y = 10, and crosses the body on the way.
  r.spawn(gift(r, 0), {r.part("Pelvis").position().x, -8});
  r.w.seconds(3.1);
  EXPECT_EQ(r.coins(), 120);
  // One hit takes 0.21 and pays 20. A second one would leave 0.58 and 140 coins.
  EXPECT_NEAR(r.bar().value, 1 - 0.21f, 1e-5f);
}

// Both gifts start clear of the target, so that no hit disturbs their flight. Each covers 6 units
// in the second, and its other coordinate must not change.
TEST(Gift, TheVolleyRisesIntoViewAndTheHeavyGiftFliesLeft) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* up = r.spawn(gift(r, 0), {-13, -8});
  Entity* left = r.spawn(gift(r, 1), {9, 4});
  r.w.seconds(1);
  EXPECT_NEAR(up->position().y, -8 + 6, 0.05f);
  EXPECT_NEAR(up->position().x, -13, 1e-4f);
  EXPECT_NEAR(left->position().x, 9 - 6, 0.05f);
  EXPECT_NEAR(left->position().y, 4, 1e-4f);
}

TEST(Gift, OnlyTheStrongGiftSoundsOnceASecond) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  for (int i : {0, 1, 2}) {
    Entity* g = r.spawn(gift(r, i), {-12, 2 + static_cast<float>(i)});
    r.w.frames(1);
    // The names are compared exactly as they are spelled in the code and the data, so neither
    // "StronW" nor "stong" can be changed here alone.
    EXPECT_EQ(g->GetComponent<GiftMove>()->IsInvoking("StronW"), g->tag == "stong") << "gift " << i;
  }
  // Without this, the loop would also pass if no gift had the tag and none of them repeated the
  // sound.
  EXPECT_EQ(gift(r, 2)->tag, "stong");
}
