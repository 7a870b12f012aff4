// The weapon input on the real scene: the fire flag and the first press after
// start, presses while a control is selected, what a press spawns and where,
// and thrown blades that miss and leave the play area.
#include <gtest/gtest.h>

#include "Scripts/MoveTarget.h"
#include "WeaponRange.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Animator.h"
#include "platform/ui/EventSystem.h"

using namespace vt;
using sandbox_test::countNamed;
using sandbox_test::Range;

// Each case sends the same press at an empty spot and differs in the fire flag and the selection.
// An unarmed press is still counted and still sets info2, but spawns nothing. A press while a
// control is selected does neither. The release then arms the weapon in all three cases, so the
// closing press must throw.
TEST(WeaponInput, APressUsesTheWeaponOnlyOnceAReleaseHasArmedIt) {
  struct Case {
    const char* what;
    bool armed;
    bool selected;  // a UI control holds the selection
    int spawned, counted;
    bool info2;
  };
  for (Case c : {Case{"armed", true, false, 1, 1, true},
                 Case{"first press after start", false, false, 0, 1, true},
                 Case{"a control is selected", true, true, 0, 0, false}}) {
    SCOPED_TRACE(c.what);
    Range r(0, c.armed);
    ASSERT_TRUE(r.loaded) << r.w.log();
    // Range stores info2 as 1, so it goes back to 0 here; otherwise the case that expects no write
    // could not be told from the others.
    Prefs::SetInt("info2", 0);
    Entity* store = r.fire().Store.get();
    // The store starts at x = -1160 so that a counted press has something to close: 0.55 s later x
    // must be 0, or still -1160 when the press was ignored.
    store->setLocalPosition({-1160, 0, 0});
    if (c.selected) EventSystem::SetSelectedGameObject(r.w.entity("StoreButton"));
    r.pointer.down(Range::kBeside);
    r.w.frames(1);
    EXPECT_EQ(countNamed("W00"), c.spawned);
    EXPECT_EQ(r.fire().cnt, c.counted);
    EXPECT_EQ(Prefs::GetInt("info2"), c.info2 ? 1 : 0);
    r.w.seconds(0.55);
    EXPECT_NEAR(store->localPosition().x, c.counted ? 0.0f : -1160.0f, 0.01f) << "a counted press closes the store";
    r.pointer.up(Range::kBeside);
    r.w.frames(1);
    EXPECT_TRUE(FireMouse::IsFire) << "every release in play arms the weapon";
    // Clears the selection left by the third case, which would make the next press be ignored too.
    EventSystem::reset();
    r.tap(Range::kBeside);
    EXPECT_EQ(countNamed("W00"), c.spawned + 1) << "the next press throws";
  }
}

TEST(WeaponInput, NothingHappensWhilePlayIsClosedOrOver) {
  for (bool over : {false, true}) {
    SCOPED_TRACE(over ? "over" : "closed");
    Range r(0, false);
    ASSERT_TRUE(r.loaded) << r.w.log();
    // Set after Range is built, because its constructor turns IsGamePlay on.
    UIManage::IsGamePlay = false;
    UIManage::IsGameOver = over;
    r.tap(Range::kBeside);
    EXPECT_EQ(r.fire().cnt, 0);
    EXPECT_FALSE(FireMouse::IsFire) << "not even the release arms it";
  }
}

TEST(WeaponInput, ThrownWeaponsAreSpawnedAtThePointerAndReplaceTheGun) {
  for (int weapon : {0, 3, 5, 10}) {
    SCOPED_TRACE("weapon " + std::to_string(weapon));
    // Weapon 12 is a gun, so the first tap leaves a Gun in place for the thrown weapon to remove.
    Range r(12);
    ASSERT_TRUE(r.loaded) << r.w.log();
    r.tap(Range::kBeside);
    ASSERT_TRUE(r.fire().Gun);
    // Only the stored choice changes between the presses, with no reload, so the second press has
    // to pick up the new weapon by itself.
    Prefs::SetInt("weapon", weapon);
    const Vec2 at{-1.5f, 1.5f};
    r.pointer.down(at);
    r.w.frames(1);
    EXPECT_FALSE(r.fire().Gun) << "a thrown weapon removes the gun";
    Entity* thrown = r.w.entity(std::string(weapon < 10 ? "W0" : "W") + std::to_string(weapon));
    ASSERT_NE(thrown, nullptr);
    EXPECT_NEAR(thrown->position().x, at.x, 0.2f);
    EXPECT_NEAR(thrown->position().y, at.y, 0.01f);
    EXPECT_NEAR(thrown->position().z, FireMouse::kSpawnDepth, 1e-4f);
    EXPECT_FALSE(thrown->GetChild(0)->activeSelf());
    r.w.frames(1);
    EXPECT_TRUE(thrown->GetChild(0)->activeSelf()) << "shown once turned toward the target";
    r.pointer.up(at);
  }
}

// Six presses cover two full cycles: presses 3 and 6 put one of their three rockets at the
// pointer, the other presses none.
TEST(WeaponInput, TheRocketVolleyStartsAtThePointerOnEveryThirdPress) {
  Range r(11);
  ASSERT_TRUE(r.loaded) << r.w.log();
  const Vec2 at{-1.3f, 2.3f};
  for (int press = 1; press <= 6; ++press) {
    // Rockets of the previous press are destroyed, and a frame is run, so that the total of 3
    // counts this press alone.
    World::get().forEachEntity([](Entity& e) {
      if (e.isLive() && e.name == "W11") World::get().destroy(&e);
    });
    r.w.frames(1);
    r.pointer.down(at);
    r.w.frames(1);
    int atPointer = 0, total = 0;
    World::get().forEachEntity([&](Entity& e) {
      if (!e.isLive() || e.removalPending() || e.name != "W11") return;
      ++total;
      const Vec3 p = e.position();
      // The pointer is at (-1.3, 2.3), 0.3 from the nearest whole number on both axes. With a
      // tolerance of 0.2, a rocket at a random whole-number place can never be counted as one at
      // the pointer.
      if (std::fabs(p.x - at.x) < 0.2f && std::fabs(p.y - at.y) < 0.2f) ++atPointer;
      else {
        EXPECT_EQ(p.x, std::round(p.x)) << "random places are whole numbers";
        EXPECT_GE(p.x, -6);
        EXPECT_LE(p.x, 6);
        EXPECT_GE(p.y, -5);
        EXPECT_LE(p.y, 5);
      }
    });
    EXPECT_EQ(total, 3) << "press " << press;
    EXPECT_EQ(atPointer, press % 3 == 0 ? 1 : 0) << "press " << press;
    r.pointer.up(at);
    r.w.frames(1);
  }
}

TEST(WeaponInput, ABladeThatMissesIsRemovedOnceOutOfThePlayArea) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  r.pointer.down(Range::kBeside);
  // The second frame lets the blade make its own turn toward the target, so that the angle set
  // below is not overwritten.
  r.w.frames(2);
  Entity* blade = r.w.entity("W00");
  ASSERT_NE(blade, nullptr);
  blade->setEulerAngles({0, 0, 90});  // straight up, away from the target
  r.w.seconds(0.2);
  EXPECT_NE(r.w.entity("W00"), nullptr) << "still in view";
  r.w.seconds(0.5);
  EXPECT_EQ(r.w.entity("W00"), nullptr) << "gone once out of view";
}

TEST(WeaponInput, ABladeSticksInThePartItHitsAndFadesAway) {
  Range r(3);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity& torso = r.part("Torso");
  r.tap({torso.position().x - 1.8f, torso.position().y});
  r.w.seconds(0.3);
  Entity* star = r.w.entity("W03");
  ASSERT_NE(star, nullptr);
  ASSERT_NE(star->parent(), nullptr) << "stuck";
  EXPECT_EQ(star->parent()->tag, "body");
  EXPECT_FALSE(star->GetComponent<Collider2D>()->enabled());
  EXPECT_TRUE(star->GetComponent<Rigidbody2D>()->isKinematic());
  // Kept in the part's own coordinates, so the later comparison holds even if the body swings or
  // turns meanwhile.
  const Vec2 offset = star->parent()->InverseTransformPoint(star->position().xy());
  r.w.seconds(1.5);
  EXPECT_NEAR(star->parent()->InverseTransformPoint(star->position().xy()).x, offset.x, 0.02f) << "moves with the part";
  // The waits since the tap now add up to 3.2 s, which leaves about 0.2 s for the flight before
  // the 3 s of sticking begin.
  r.w.seconds(1.4);
  EXPECT_TRUE(star->GetChild(0)->GetComponent<Animator>()->GetBool("play")) << "fading from 3 s";
  // This brings the waits to 5.2 s. The star may be destroyed by then, so the check looks it up by
  // name and no longer uses the pointer.
  r.w.seconds(2.0);
  EXPECT_EQ(r.w.entity("W03"), nullptr) << "removed 5 s after it stuck";
}
