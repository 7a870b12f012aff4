// Dragging the target: a press on a body part grabs it (and uses no weapon),
// the part follows the pointer through an anchor and is made heavier than the
// rest; the release puts every part back on automatic mass.
#include <gtest/gtest.h>

#include "Scripts/ClickAndDrag.h"
#include "WeaponRange.h"
#include "platform/physics/HingeJoint2D.h"

using namespace vt;
using sandbox_test::Blocks;
using sandbox_test::countNamed;
using sandbox_test::Range;

namespace {
ClickAndDrag& drag(sandbox_test::RangeBase& r) { return *r.w.entity("Player")->GetComponent<ClickAndDrag>(); }
}  // namespace

TEST(Drag, APressOnEmptySpaceGrabsNothingAndTheWeaponFires) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  r.pointer.down(Range::kBeside);
  r.w.frames(1);
  EXPECT_FALSE(drag(r).selectedObject);
  EXPECT_EQ(countNamed("dummy"), 0);
  EXPECT_EQ(countNamed("W00"), 1) << "the knife is thrown";
  EXPECT_TRUE(FireMouse::IsFire);
}

TEST(Drag, APressOnAPartGrabsItUsesNoWeaponAndTheReleaseRearms) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  r.w.seconds(1.5);  // let it settle
  Entity& torso = r.part("Torso");
  const Vec2 at = torso.position().xy();
  r.pointer.down(at);
  r.w.frames(1);
  EXPECT_EQ(drag(r).selectedObject.get(), &torso);
  EXPECT_FALSE(FireMouse::IsFire) << "the grabbing press";
  EXPECT_EQ(countNamed("W00"), 0) << "throws nothing";
  Entity* anchor = drag(r).dummy.get();
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->GetComponent<HingeJoint2D>()->connectedBody(), torso.GetComponent<Rigidbody2D>());
  // Drag up and to the right.
  for (int i = 1; i <= 60; ++i) {
    r.pointer.move(at + Vec2{0.02f, 0.03f} * static_cast<float>(i));
    r.w.frames(5);
  }
  r.w.seconds(0.5);
  EXPECT_NEAR(torso.position().x, at.x + 1.2f, 0.25f);
  EXPECT_NEAR(torso.position().y, at.y + 1.8f, 0.25f);
  r.pointer.up(at + Vec2{1.2f, 1.8f});
  r.w.frames(1);
  EXPECT_FALSE(drag(r).selectedObject);
  EXPECT_TRUE(drag(r).list.empty());
  EXPECT_TRUE(FireMouse::IsFire) << "the release arms the weapon again";
  r.w.frames(1);
  EXPECT_EQ(countNamed("dummy"), 0) << "anchors removed";
  r.tap(Range::kBeside);
  EXPECT_EQ(countNamed("W00"), 1) << "the next press throws";
}

TEST(Drag, TheGrabbedPartOutweighsTheHeaviestSeenByTwo) {
  struct Case {
    const char* what;
    std::vector<int> grabs;      // parts grabbed one after another (released between)
    std::vector<float> masses;   // the mass of each grabbed part while held
  };
  const Case cases[] = {
      {"the heaviest part", {2}, {4}},                  // others weigh 1 and 2: 2 + 2
      {"the lightest part", {0}, {5}},                  // others weigh 2 and 3: 3 + 2
      {"MaxMass is never lowered", {0, 2}, {5, 5}},     // after a release the parts weigh less, yet 3 + 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Blocks b({1, 2, 3});
    ASSERT_TRUE(b.loaded) << b.w.log();
    for (size_t i = 0; i < c.grabs.size(); ++i) {
      Entity& part = b.part("P" + std::to_string(c.grabs[i]));
      b.pointer.down(part.position().xy());
      b.w.frames(1);
      ASSERT_EQ(drag(b).selectedObject.get(), &part);
      auto* body = part.GetComponent<Rigidbody2D>();
      EXPECT_FALSE(body->useAutoMass());
      EXPECT_FLOAT_EQ(body->mass(), c.masses[i]) << "grab " << i;
      b.pointer.up(part.position().xy());
      b.w.frames(1);
    }
  }
}

TEST(Drag, TheReleasePutsEveryPartOnAutomaticMass) {
  Blocks b({1, 2, 3});
  ASSERT_TRUE(b.loaded) << b.w.log();
  for (const char* p : {"P0", "P1", "P2"}) EXPECT_FALSE(b.body(p).useAutoMass()) << "set by hand in the scene";
  b.pointer.down(b.part("P1").position().xy());
  b.w.frames(1);
  b.pointer.up(b.part("P1").position().xy());
  b.w.frames(1);
  for (const char* p : {"P0", "P1", "P2"}) {
    EXPECT_TRUE(b.body(p).useAutoMass()) << p;
    EXPECT_NEAR(b.body(p).mass(), 0.36f, 1e-4f) << p << ": area 0.6 x 0.6 at density 1";
  }
}

TEST(Drag, NothingIsGrabbedWhilePlayIsClosedOrOver) {
  for (bool over : {false, true}) {
    Blocks b({1, 2, 3});
    ASSERT_TRUE(b.loaded) << b.w.log();
    UIManage::IsGamePlay = false;
    UIManage::IsGameOver = over;
    b.pointer.down(b.part("P1").position().xy());
    b.w.frames(1);
    EXPECT_FALSE(drag(b).selectedObject) << (over ? "over" : "closed");
    EXPECT_FALSE(b.body("P1").useAutoMass());
  }
}
