// Physics components read from scene data: sprite outlines for polygon
// colliders, and one clear error line for data that is wrong.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Draw.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

std::string scene(const std::string& entities) { return R"({"entities": [)" + entities + "]}"; }

// Supplies outlines by sprite name in place of real sprites. The provider is global: it has to be
// set before a scene is loaded, and it is taken away after each test so that it does not reach
// into others. An unknown name gives an empty list, which counts as having no outline.
struct Outlines : ::testing::Test {
  test::TestWorld w{0.02};
  void SetUp() override {
    // Two made-up sprites: a cup (concave) and a narrow blade.
    setSpriteOutlineProvider([](const std::string& s) -> std::vector<std::vector<Vec2>> {
      if (s == "test/cup") return {{{-1, 0}, {1, 0}, {1, 1}, {0.6f, 1}, {0.6f, 0.3f}, {-0.6f, 0.3f}, {-0.6f, 1}, {-1, 1}}};
      if (s == "test/blade") return {{{-0.1f, -0.5f}, {0.1f, -0.5f}, {0, 0.5f}}};
      return {};
    });
  }
  void TearDown() override { setSpriteOutlineProvider(nullptr); }
  // The name of the entity covering a point, or an empty string where there is none.
  std::string hitAt(Vec2 p) {
    Collider2D* c = Physics2D::OverlapPoint(p);
    return c ? c->entity().name : "";
  }
};

// The entity is scaled by 2, so world points are halved to find them in the outline: (1.8, 1.6)
// becomes (0.9, 0.8), in the right leg, and (0, 1.2) becomes (0, 0.6), above the cup's floor at
// 0.3.
TEST_F(Outlines, PathZeroFollowsTheSprite) {
  ASSERT_TRUE(w.loadScene(scene(R"({"name": "cup", "scale": 2, "components": [
      {"type": "PolygonCollider2D", "spriteOutline": "test/cup"}]})")))
      << w.log();
  EXPECT_EQ(hitAt({1.8f, 1.6f}), "cup") << "a leg, scaled with the entity";
  EXPECT_EQ(hitAt({0, 1.2f}), "") << "the hollow of the cup";
  // A new skin: the knife's collider fits the new sprite.
  auto* poly = w.entity("cup")->GetComponent<PolygonCollider2D>();
  // The blade replaces path 0 and is not added beside it, so the count stays 1 and the cup's leg
  // no longer answers. The queries run without a frame in between: the new shape must count at
  // once.
  ASSERT_TRUE(poly->setSpriteOutline("test/blade"));
  EXPECT_EQ(poly->pathCount(), 1);
  EXPECT_EQ(hitAt({0, 0.4f}), "cup");
  EXPECT_EQ(hitAt({1.8f, 1.6f}), "");
}

// A missing sprite is reported but does not fail the load, and the path from the scene data stays
// in use.
TEST_F(Outlines, UnknownSpriteKeepsThePathAndSaysSo) {
  ASSERT_TRUE(w.loadScene(scene(R"({"name": "box", "components": [
      {"type": "PolygonCollider2D", "spriteOutline": "test/none", "paths": [[[0, 0], [1, 0], [1, 1], [0, 1]]]}]})")));
  EXPECT_TRUE(Log::has("error PolygonCollider2D on /box: no outline for sprite \"test/none\"")) << w.log();
  EXPECT_EQ(hitAt({0.5f, 0.5f}), "box");
}

struct BadCase {
  const char* name;
  const char* entity;
  const char* line;  // a part of the one error line
};

// Data of the wrong kind makes the whole load fail, unlike the odd but readable data in the last
// test of the group.
TEST(SceneData, BadPhysicsDataGetsOneClearLine) {
  const BadCase cases[] = {
      {"unknown body type", R"({"name": "b", "components": [{"type": "Rigidbody2D", "bodyType": "static"}]})",
       "bodyType: expected \"dynamic\" or \"kinematic\", got \"static\""},
      {"body type not a string", R"({"name": "b", "components": [{"type": "Rigidbody2D", "bodyType": 3}]})",
       "bodyType: expected \"dynamic\" or \"kinematic\""},
      {"path that is not a list of points", R"({"name": "p", "components": [{"type": "PolygonCollider2D", "paths": [[1, 2]]}]})",
       "paths"},
      {"connected body that is not there", R"({"name": "j", "components": [{"type": "HingeJoint2D", "connectedBody": "/nowhere"}]})",
       "connectedBody"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    EXPECT_FALSE(w.loadScene(scene(c.entity)));
    // Checked with ASSERT because the next line reads the first entry. One entry also shows that
    // the failure caused no further errors.
    ASSERT_EQ(Log::captured().size(), 1u) << w.log();
    EXPECT_NE(Log::captured()[0].find(c.line), std::string::npos) << w.log();
  }
}

// These scenes are well formed, so they load and the component falls back: a hull for the crossing
// path, the first body where there are two.
TEST(SceneData, OddShapesAndBodiesAreReportedAndSurvived) {
  struct Case {
    const char* name;
    const char* entity;
    const char* line;
  } cases[] = {
      {"outline that crosses itself", R"({"name": "p", "components": [{"type": "PolygonCollider2D",
        "paths": [[[0, 0], [1, 1], [1, 0], [0, 1]]]}]})",
       "error PolygonCollider2D on /p: path 0 crosses itself; its convex hull is used"},
      {"two bodies on one entity", R"({"name": "b", "components": [{"type": "Rigidbody2D"}, {"type": "Rigidbody2D"}]})",
       "error Rigidbody2D on /b: the entity already has a body; this one is ignored"},
      {"hinge to its own body", R"({"name": "j", "components": [{"type": "Rigidbody2D"},
        {"type": "HingeJoint2D", "connectedBody": "."}]})",
       "error HingeJoint2D on /j: connected to its own body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(scene(c.entity))) << w.log();
    // Runs on for ten frames to show that the world survives the odd component and that the error
    // is logged once, not again with each frame.
    w.frames(10);
    EXPECT_EQ(Log::count(c.line), 1u) << w.log();
  }
}

}  // namespace
