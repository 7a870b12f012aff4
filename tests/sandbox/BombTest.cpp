// Bombs: held under the pointer (or in place) until release, then dynamic and
// solid so that their fuse arms; the blast 1.5 s later pushes and scores only
// the last body part the bomb touched.
#include <gtest/gtest.h>

#include "Scripts/MoveTarget.h"
#include "WeaponRange.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using sandbox_test::Blocks;
using sandbox_test::Range;

// The bomb is held for 2 s, longer than the 1.5 s fuse, so a fuse started by the press would show
// up as a blast before the release. From the release on, the waits add up to one clock, and each
// check depends on the waits before it.
TEST(Bomb, IsHeldUntilReleaseThenFallsArmedAndBlasts) {
  struct Case {
    int weapon;
    bool follows;      // moves with the pointer while held
    bool blastChild1;  // on layer 6 the explosion is child 1
  };
  // Weapon 9 differs in both columns: it stays at the point of the press, and its explosion is the
  // second child instead of the first.
  for (Case c : {Case{6, true, false}, Case{7, true, false}, Case{8, true, false}, Case{9, false, true}}) {
    SCOPED_TRACE("weapon " + std::to_string(c.weapon));
    Range r(c.weapon);
    ASSERT_TRUE(r.loaded) << r.w.log();
    // The two points differ on both axes, so a bomb that follows the pointer and one that stays
    // put cannot pass each other's position checks.
    const Vec2 a{-1.8f, 2.0f}, b{1.8f, 2.5f};
    r.pointer.down(a);
    r.w.frames(1);
    // Taken before the release, because the Bomb reference is expected to be empty afterwards. The
    // raw pointers fetched from it below hold only until the bomb is removed, 2 s after the blast.
    Entity* bomb = r.fire().Bomb.get();
    ASSERT_NE(bomb, nullptr);
    auto* body = bomb->GetComponent<Rigidbody2D>();
    auto* collider = bomb->GetComponent<Collider2D>();
    auto* move = bomb->GetComponent<MoveTarget>();
    r.pointer.move(b);
    r.w.seconds(2.0);
    const Vec2 held = c.follows ? b : a;
    EXPECT_NEAR(bomb->position().x, held.x, 0.01f);
    EXPECT_NEAR(bomb->position().y, held.y, 0.01f);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(collider->isTrigger());
    EXPECT_FALSE(move->IsInvoking("BombBlast")) << "no fuse while held";

    r.pointer.up(b);
    r.w.frames(2);
    EXPECT_FALSE(r.fire().Bomb);
    EXPECT_FALSE(body->isKinematic()) << "let go, it falls";
    EXPECT_FALSE(collider->isTrigger());
    EXPECT_TRUE(move->IsInvoking("BombBlast"));
    r.w.seconds(0.1);
    EXPECT_LT(bomb->position().y, held.y - 0.01f);

    // The child and its name are read now because the blast detaches the explosion from the bomb.
    // The name is a copy, since the last check needs it when the entity itself is gone.
    Entity* blast = bomb->GetChild(c.blastChild1 ? 1 : 0);
    const std::string blastName = blast->name;
    // About 1.41 s after the release, so still just before the blast.
    r.w.seconds(1.3);
    EXPECT_TRUE(bomb->GetComponent<SpriteRenderer>()->enabled());
    EXPECT_FALSE(blast->activeSelf());
    // About 1.56 s after the release, just past the 1.5 s fuse.
    r.w.seconds(0.15);
    EXPECT_FALSE(bomb->GetComponent<SpriteRenderer>()->enabled());
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_EQ(blast->parent(), nullptr) << "the explosion stays where it went off";
    if (c.blastChild1) { EXPECT_FALSE(bomb->GetChild(0)->activeSelf()); }
    EXPECT_FALSE(collider->enabled());
    EXPECT_TRUE(body->isKinematic());
    // About 3.6 s after the release, past the removal due at 3.5 s. From here on the bomb and its
    // explosion may only be looked up by name.
    r.w.seconds(2.05);
    EXPECT_EQ(r.w.entity("W0" + std::to_string(c.weapon)), nullptr) << "removed 2 s after the blast";
    EXPECT_EQ(r.w.entity(blastName), nullptr) << "and its explosion, 2 s after it showed";
  }
}

// The tap starts the fuse, and the bomb is then moved by hand. The two contacts and the last wait
// take 0.1 + 0.1 + 1.5 = 1.7 s, which runs past the blast at 1.5 s.
TEST(Bomb, TheBlastScoresOnlyTheLastPartTouched) {
  Blocks b({10, 10, 10, 10, 10, 10}, 6);
  ASSERT_TRUE(b.loaded) << b.w.log();
  b.tap({0, 3});
  Entity* bomb = b.w.entity("Bomb");
  ASSERT_NE(bomb, nullptr);
  for (const char* part : {"P1", "P3"}) {
    bomb->setPosition({b.part(part).position().x, b.part(part).position().y + 0.35f, bomb->position().z});
    b.w.seconds(0.1);
    // Each contact must replace the one before it, so P1 is remembered first and P3 takes its
    // place.
    ASSERT_EQ(bomb->GetComponent<MoveTarget>()->ColOBG.get(), &b.part(part));
  }
  // Moved away from the parts before the blast: the score must come from the remembered part, not
  // from a contact at that moment.
  bomb->setPosition({0, 3, bomb->position().z});
  b.w.seconds(1.5);
  EXPECT_EQ(b.coins(), 102) << "one hit";
  EXPECT_NEAR(b.bar().value, 1 - 0.015f, 1e-5f);
  EXPECT_NEAR(b.body("P1").velocity().y, 0, 1e-4f) << "stopped, not pushed";
  // The force acts for one 0.02 s step on a mass of 10: 5000 * 0.02 / 10 gives 10 units per second
  // downwards.
  EXPECT_NEAR(b.body("P3").velocity().y, -5000 * 0.02f / 10, 0.05f) << "pushed along the bomb's down axis";
}

TEST(Bomb, ABombThatTouchedNoPartStillGoesOffButScoresNothing) {
  Blocks b({10, 10, 10, 10, 10, 10}, 6);
  ASSERT_TRUE(b.loaded) << b.w.log();
  b.tap({0, 3});
  // Past the fuse at 1.5 s but well before the removal at 3.5 s, so the lookup by name below still
  // finds the bomb.
  b.w.seconds(1.6);
  EXPECT_FALSE(b.w.entity("Bomb")->GetComponent<SpriteRenderer>()->enabled()) << "it went off";
  EXPECT_EQ(b.coins(), 100);
  EXPECT_EQ(b.bar().value, 1.0f);
}
