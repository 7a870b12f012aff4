// The point query and the hinge joint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

std::string scene(const std::string& entities) { return R"({"entities": [)" + entities + "]}"; }

// The crate is turned by 90 degrees, so its 2 by 1 box covers x from 4.5 to 5.5 and y from -1 to
// 1. "first" and "second" overlap between x = -0.5 and 1. "part" has a body but no collider of its
// own; the shape sits on its child, at (5.5, 10).
const char* kShapes = R"({"entities": [
  {"name": "disc", "components": [{"type": "CircleCollider2D", "radius": 1}]},
  {"name": "crate", "position": [5, 0], "rotation": 90, "components": [{"type": "BoxCollider2D", "size": [2, 1]}]},
  {"name": "cup", "position": [10, 0], "components": [{"type": "PolygonCollider2D",
    "paths": [[[-1, 0], [1, 0], [1, 1], [0.6, 1], [0.6, 0.3], [-0.6, 0.3], [-0.6, 1], [-1, 1]]]}]},
  {"name": "zone", "position": [0, 5], "components": [{"type": "BoxCollider2D", "size": [2, 2], "isTrigger": true}]},
  {"name": "off", "position": [5, 5], "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"name": "hidden", "active": false, "position": [10, 5], "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"name": "first", "position": [0, 10], "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"name": "second", "position": [0.5, 10], "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"name": "part", "position": [5, 10], "components": [{"type": "Rigidbody2D", "gravityScale": 0}],
    "children": [{"name": "partShape", "position": [0.5, 0], "components": [{"type": "CircleCollider2D", "radius": 0.3}]}]}
]})";

// The points are picked so that a rougher test would fail. (0.8, 0.8) is in the disc's bounding
// box but 1.13 from its centre; (5, 0.9) is in the crate only because it is turned, and (5.8, 0)
// would be in it if it were not; (10, 0.6) lies in the hollow of the cup, which its convex hull
// would fill.
TEST(Queries, PointQueryFindsTheColliderCoveringAPoint) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kShapes)) << w.log();
  // A disabled collider and an inactive entity are two separate ways to be left out of queries;
  // "off" covers the first and "hidden" the second.
  w.entity("off")->GetComponent<BoxCollider2D>()->setEnabled(false);
  struct Case {
    Vec2 point;
    const char* want;  // entity of the collider, or "" for none
  } cases[] = {
      {{0.5f, 0.5f}, "disc"},    {{0.8f, 0.8f}, ""},      {{5, 0.9f}, "crate"},      {{5.8f, 0}, ""},
      {{10, 0.6f}, ""},          {{10.8f, 0.6f}, "cup"},  {{10, 0.15f}, "cup"},      {{0, 5}, "zone"},
      {{5, 5}, ""},              {{10, 5}, ""},           {{0.25f, 10}, "first"},    {{5.5f, 10}, "partShape"},
      {{5, 10}, ""},
  };
  for (const auto& c : cases) {
    // No frame has run since the scene was loaded, so queries must work before the first physics
    // step. Null means that nothing covers the point.
    Collider2D* hit = Physics2D::OverlapPoint(c.point);
    std::string got = hit ? hit->entity().name : "";
    EXPECT_EQ(got, c.want) << "at " << c.point.x << ", " << c.point.y;
  }
  // Where colliders overlap, the single query gives "first" and the full list has "second" after
  // it, in the order of the scene.
  auto all = Physics2D::OverlapPointAll({0.25f, 10});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]->entity().name, "second");
  // The collider on the child reports the body of its parent.
  EXPECT_EQ(Physics2D::OverlapPoint({5.5f, 10})->attachedRigidbody(), w.entity("part")->GetComponent<Rigidbody2D>());
}

// Hits are expected on the near side, with the normal pointing back towards the start: the line
// from x = -3 meets the disc at (-1, 0). The crate is met at y = 1, its half height once turned.
// Unlike the point query, a linecast passes through triggers.
TEST(Queries, LinecastFindsTheFirstSolidCollider) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kShapes)) << w.log();
  struct Case {
    Vec2 a, b;
    const char* want;
    Vec2 point, normal;
  } cases[] = {
      {{-3, 0}, {3, 0}, "disc", {-1, 0}, {-1, 0}},
      {{0, 7}, {0, 3}, "", {}, {}},  // only the trigger zone lies between
      {{5, 3}, {5, -3}, "crate", {5, 1}, {0, 1}},
      {{-3, 2}, {3, 2}, "", {}, {}},
  };
  for (const auto& c : cases) {
    Physics2D::Hit hit = Physics2D::Linecast(c.a, c.b);
    EXPECT_EQ(hit ? hit.collider->entity().name : "", c.want) << c.a.x << "," << c.a.y;
    // After a miss there is no point or normal to compare.
    if (!hit) continue;
    EXPECT_NEAR(hit.point.x, c.point.x, 1e-4);
    EXPECT_NEAR(hit.point.y, c.point.y, 1e-4);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4);
  }
}

struct DragCase {
  const char* name;
  bool autoAnchor;
  float distance;  // from the anchor entity to the part's origin, once settled
};

// Drags a body by moving an empty entity that is hinged to it. With the automatic anchor the
// offset at the moment of connecting is kept, from (0, 0) to (2, 1), which is the square root of
// 5; without it the part's origin is pulled onto the anchor.
TEST(Joints, AFreedAnchorFollowsThePointer) {
  const DragCase cases[] = {{"automatic anchor off: the part's origin comes to the anchor", false, 0},
                            {"automatic anchor on: the part keeps its distance", true, std::sqrt(5.0f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(scene(R"({"name": "part", "position": [2, 1], "components": [
        {"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [0.4, 0.4]}]})")));
    w.frames(1);
    Entity* part = w.entity("part");
    // As a drag does it: an empty entity, a hinge with the anchor switch set, then the body.
    Entity* dummy = World::get().createEntity("dummy");
    auto* joint = dummy->AddComponent<HingeJoint2D>();
    // Set before the body is connected, so that the choice is already in force when the hinge
    // takes its anchor.
    joint->setAutoConfigureConnectedAnchor(c.autoAnchor);
    joint->setConnectedBody(part->GetComponent<Rigidbody2D>());
    ASSERT_NE(dummy->GetComponent<Rigidbody2D>(), nullptr) << "the hinge brings a body";
    EXPECT_TRUE(dummy->GetComponent<Rigidbody2D>()->isKinematic());
    // The pointer moves to (-2, 3) over half a second, then holds still.
    for (int i = 1; i <= 150; ++i) {
      float t = i / 150.0f;
      dummy->setPosition({-2 * t, 3 * t, 0});
      w.frames(1);
    }
    // Gives the swing time to die down; the distance is compared for a part at rest.
    w.seconds(2);
    const Vec2 d = part->position().xy() - dummy->position().xy();
    EXPECT_NEAR(d.length(), c.distance, 0.05f);
    if (!c.autoAnchor) {
      // It keeps following while dragged.
      for (int i = 1; i <= 60; ++i) {
        // Moves from (-2, 3) to (1, 3), the point the part must end up at.
        dummy->setPosition({-2 + 3 * i / 60.0f, 3, 0});
        w.frames(1);
      }
      w.seconds(1);
      EXPECT_NEAR((part->position().xy() - Vec2{1, 3}).length(), 0, 0.05f);
    }
    // Released: the anchor goes and the part falls.
    const float y = part->position().y;
    // Removing the entity takes its hinge along. Two seconds of free fall are nearly 20 units, so
    // a drop of 0.5 cannot be mistaken for leftover swing.
    Destroy(dummy);
    w.seconds(2);
    EXPECT_LT(part->position().y, y - 0.5f);
  }
}

// The arm starts level with its left end on the pivot, so it falls clockwise and its angle goes
// negative. The free arm has to swing past -80 degrees; the limited one has to come near -30, with
// 3 degrees of give beyond the stop.
TEST(Joints, HingeLimitsTheSwing) {
  struct Case {
    const char* name;
    const char* limits;
    float lowest;   // the arm's lowest angle must stay above this
    float reaches;  // and must get below this
  } cases[] = {{"free", "", -180, -80}, {"limited to 30 degrees", R"(, "useLimits": true, "lowerAngle": -30, "upperAngle": 30)", -33, -25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(scene(std::string(R"(
      {"name": "pivot", "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"}]},
      {"name": "arm", "position": [1, 0], "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [2, 0.2]},
        {"type": "HingeJoint2D", "connectedBody": "/pivot", "anchor": [-1, 0])") + c.limits + "}]}")))
        << w.log();
    Entity* arm = w.entity("arm");
    float lowest = 0;
    for (int i = 0; i < 300; ++i) {
      w.frames(1);
      // Keeps the lowest angle of the whole swing, since the arm may be on its way back up when
      // the loop ends. This relies on angles below level being reported as negative.
      lowest = std::min(lowest, arm->eulerAngles().z);
      // The arm's centre is 1 from its end and the pivot is at the origin, so this distance holds
      // at any angle.
      EXPECT_NEAR(arm->position().xy().length(), 1, 0.02f) << "held at its end";
    }
    EXPECT_GT(lowest, c.lowest);
    EXPECT_LT(lowest, c.reaches);
  }
}

TEST(Joints, LosingTheConnectedBodyHoldsTheHingeWhereItWas) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "pivot", "position": [0, 2], "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"}]},
    {"name": "arm", "position": [1, 2], "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [2, 0.2]},
      {"type": "HingeJoint2D", "connectedBody": "/pivot", "anchor": [-1, 0]}]})")));
  w.seconds(0.5);
  // The pivot goes while the arm is in mid-swing. The hinge then has no connected body but still
  // holds the arm's end at (0, 2), so the centre stays 1 away from there instead of falling.
  Destroy(w.entity("pivot"));
  w.seconds(1);
  auto* joint = w.entity("arm")->GetComponent<HingeJoint2D>();
  EXPECT_EQ(joint->connectedBody(), nullptr);
  EXPECT_NEAR((w.entity("arm")->position().xy() - Vec2{0, 2}).length(), 1, 0.02f);
}

}  // namespace
