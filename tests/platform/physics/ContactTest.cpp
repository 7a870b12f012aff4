// Contact and overlap reactions after each fixed step: who hears them, how
// often, and what game code may do inside them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Probe.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/TestWorld.h"

using namespace vt;
using vt::test::countOf;
using vt::test::reactions;

namespace {

// One physics step per frame keeps step counting simple.
struct Contacts : ::testing::Test {
  test::TestWorld w{0.02};
  void SetUp() override { reactions().clear(); }
  void TearDown() override { reactions().clear(); }
  // Runs frames until the line appears (at most limit frames); false if it never does.
  bool until(const std::string& line, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (countOf(line) > 0) return true;
      w.frames(1);
    }
    return countOf(line) > 0;
  }
};

const char* kGround = R"({"name": "ground", "position": [0, 0], "components": [
    {"type": "BoxCollider2D", "size": [10, 1]}, {"type": "ContactProbe", "label": "ground"}]})";

std::string scene(const std::string& entities) { return R"({"entities": [)" + entities + "]}"; }

struct ShapeCase {
  const char* name;
  const char* ball;  // the falling entity, named "ball", its probe labelled "ball"
};

const ShapeCase kShapes[] = {
    {"circle", R"({"name": "ball", "position": [0, 1.05], "components": [{"type": "Rigidbody2D"},
        {"type": "CircleCollider2D", "radius": 0.5}, {"type": "ContactProbe", "label": "ball"}]})"},
    {"box", R"({"name": "ball", "position": [0, 1.05], "components": [{"type": "Rigidbody2D"},
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "ContactProbe", "label": "ball"}]})"},
    // A U whose two legs land together: several convex pieces, one collider.
    {"concave polygon", R"({"name": "ball", "position": [0, 0.55], "components": [{"type": "Rigidbody2D"},
        {"type": "PolygonCollider2D", "paths": [[[-1, 0], [1, 0], [1, 1], [0.6, 1], [0.6, 0.3], [-0.6, 0.3], [-0.6, 1], [-1, 1]]]},
        {"type": "ContactProbe", "label": "ball"}]})"},
    // Body on the parent, collider on a child: both entities hear it.
    {"collider on a child", R"({"name": "ball", "position": [0, 1.05], "components": [{"type": "Rigidbody2D"},
        {"type": "ContactProbe", "label": "ball"}], "children": [{"name": "shape", "components": [
        {"type": "CircleCollider2D", "radius": 0.5}, {"type": "ContactProbe", "label": "shape"}]}]})"},
};

TEST_F(Contacts, BeginReachesBothSidesOnceAndPersistEveryStep) {
  for (const auto& sc : kShapes) {
    SCOPED_TRACE(sc.name);
    test::TestWorld fresh{0.02};
    reactions().clear();
    ASSERT_TRUE(w.loadScene(scene(std::string(kGround) + "," + sc.ball))) << w.log();
    const bool child = std::string(sc.name) == "collider on a child";
    const std::string other = child ? "shape" : "ball";
    ASSERT_TRUE(until("ground enter " + other)) << w.log();
    w.frames(1);
    EXPECT_EQ(countOf("ground enter " + other), 1);
    EXPECT_EQ(countOf("ball enter ground"), 1);
    if (child) {
      EXPECT_EQ(countOf("shape enter ground"), 1);
    }
    reactions().clear();
    w.frames(30);
    EXPECT_EQ(countOf("ground stay " + other), 30);
    EXPECT_EQ(countOf("ball stay ground"), 30);
    if (child) {
      EXPECT_EQ(countOf("shape stay ground"), 30);
    }
    EXPECT_EQ(countOf("ball enter ground") + countOf("ball exit ground"), 0);
  }
}

TEST_F(Contacts, CollisionDescribesTheOtherSide) {
  ASSERT_TRUE(w.loadScene(scene(std::string(kGround) + "," + kShapes[0].ball)));
  ASSERT_TRUE(until("ball enter ground"));
  auto* ballProbe = w.entity("ball")->GetComponent<test::ContactProbe>();
  auto* groundProbe = w.entity("ground")->GetComponent<test::ContactProbe>();
  const Collision2D& onBall = ballProbe->lastEnter;
  EXPECT_EQ(onBall.gameObject, w.entity("ground"));
  EXPECT_EQ(onBall.collider, w.entity("ground")->GetComponent<BoxCollider2D>());
  EXPECT_EQ(onBall.otherCollider, w.entity("ball")->GetComponent<CircleCollider2D>());
  EXPECT_EQ(onBall.rigidbody, nullptr) << "the ground has no body";
  EXPECT_NEAR(onBall.normal.y, 1, 1e-3) << "from the ground toward the ball";
  EXPECT_GT(onBall.relativeVelocity.y, 0) << "the ground approaches the falling ball from below";
  EXPECT_NEAR(onBall.point.y, 0.5, 0.05);
  const Collision2D& onGround = groundProbe->lastEnter;
  EXPECT_EQ(onGround.gameObject, w.entity("ball"));
  EXPECT_EQ(onGround.rigidbody, w.entity("ball")->GetComponent<Rigidbody2D>());
  EXPECT_NEAR(onGround.normal.y, -1, 1e-3);
}

TEST_F(Contacts, TriggerReportsOverlapAndStopsNothing) {
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "zone", "components": [{"type": "BoxCollider2D", "size": [4, 1], "isTrigger": true},
      {"type": "ContactProbe", "label": "zone"}]},
    {"name": "ball", "position": [0, 2], "components": [{"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.25}, {"type": "ContactProbe", "label": "ball"}]})")));
  w.frames(100);
  for (const char* side : {"zone trigger-%s ball", "ball trigger-%s zone"}) {
    char enter[64], exit[64], stay[64];
    std::snprintf(enter, sizeof enter, side, "enter");
    std::snprintf(exit, sizeof exit, side, "exit");
    std::snprintf(stay, sizeof stay, side, "stay");
    EXPECT_EQ(countOf(enter), 1) << enter;
    EXPECT_EQ(countOf(exit), 1) << exit;
    EXPECT_GT(countOf(stay), 0) << stay;
  }
  EXPECT_EQ(countOf("ball enter zone"), 0) << "an overlap is not a contact";
  EXPECT_LT(w.entity("ball")->position().y, -3) << "a trigger stops nothing";
}

TEST_F(Contacts, SwitchingToTriggerEndsTheContactAndLetsTheBodyFall) {
  ASSERT_TRUE(w.loadScene(scene(std::string(kGround) + "," + kShapes[0].ball)));
  ASSERT_TRUE(until("ball enter ground"));
  w.frames(10);
  const float restY = w.entity("ball")->position().y;
  EXPECT_NEAR(restY, 1.0, 0.02);
  reactions().clear();
  w.entity("ground")->GetComponent<BoxCollider2D>()->setTrigger(true);
  w.frames(60);
  EXPECT_EQ(countOf("ball exit ground"), 1);
  EXPECT_EQ(countOf("ground exit ball"), 1);
  EXPECT_EQ(countOf("ball trigger-enter ground"), 1);
  EXPECT_EQ(countOf("ball stay ground"), 0);
  EXPECT_LT(w.entity("ball")->position().y, restY - 2);

  // And back to solid: a second ball now lands on it.
  w.entity("ground")->GetComponent<BoxCollider2D>()->setTrigger(false);
  Entity* second = Instantiate(w.entity("ball"));
  second->name = "second";
  second->setPosition({0, 1.05f, 0});
  ASSERT_TRUE(until("ground enter second"));
  w.frames(20);
  EXPECT_NEAR(second->position().y, 1.0, 0.02);
}

TEST_F(Contacts, RemovalInsideAReactionWaitsForTheFrameEnd) {
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "ground", "components": [{"type": "BoxCollider2D", "size": [10, 1]},
      {"type": "ContactProbe", "label": "ground", "removeOther": true}]},
    {"name": "a", "position": [-2, 1.02], "components": [{"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.5}, {"type": "ContactProbe", "label": "a"}]},
    {"name": "b", "position": [2, 1.02], "components": [{"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.5}, {"type": "ContactProbe", "label": "b"}]})")));
  EntityRef a = w.entity("a"), b = w.entity("b");
  ASSERT_TRUE(until("ground enter a"));
  // The removed side still heard its own reaction to the same contact.
  EXPECT_EQ(countOf("a enter ground"), 1);
  EXPECT_EQ(countOf("ground enter b"), 1);
  EXPECT_EQ(countOf("b enter ground"), 1);
  EXPECT_FALSE(a) << "gone at the end of that frame";
  EXPECT_FALSE(b);
  w.frames(5);
  EXPECT_EQ(countOf("ground stay a") + countOf("ground stay b"), 0);
}

struct LogCase {
  const char* name;
  const char* logBody;  // extra components of the log
};

TEST_F(Contacts, ThrownKnifeSticksInTheTurningLogAndTurnsWithIt) {
  const LogCase cases[] = {{"log without a body", ""},
                           {"log with a kinematic body", R"(, {"type": "Rigidbody2D", "bodyType": "kinematic"})"}};
  for (const auto& lc : cases) {
    SCOPED_TRACE(lc.name);
    test::TestWorld real;  // 300 frames per second: several frames per step
    reactions().clear();
    ASSERT_TRUE(real.loadScene(scene(std::string(R"(
      {"name": "log", "tag": "obs", "position": [0, 3], "components": [
        {"type": "CircleCollider2D", "radius": 1}, {"type": "PhysSpin", "degreesPerFrame": 2})") + lc.logBody + R"(]},
      {"name": "knife", "tag": "kin", "components": [{"type": "Rigidbody2D", "gravityScale": 0},
        {"type": "BoxCollider2D", "size": [0.2, 0.6]}, {"type": "ContactProbe", "label": "knife", "stickTag": "obs"}]})")))
        << real.log();
    Entity* knife = real.entity("knife");
    Entity* log = real.entity("log");
    knife->GetComponent<Rigidbody2D>()->AddForce({0, 10}, ForceMode2D::Impulse);
    for (int i = 0; i < 300 && knife->parent() != log; ++i) real.frames(1);
    ASSERT_EQ(knife->parent(), log);
    EXPECT_EQ(countOf("knife enter log"), 1);
    EXPECT_TRUE(knife->GetComponent<Rigidbody2D>()->isKinematic());
    EXPECT_EQ(knife->GetComponent<Rigidbody2D>()->velocity(), (Vec2{0, 0}));

    const Vec3 local = knife->localPosition();
    const Vec2 before = knife->position().xy();
    EXPECT_NEAR(before.y, 3 - 1 - 0.3, 0.1) << "stuck at the bottom of the log";
    real.frames(90);  // the log turns 180 degrees
    const Vec2 centre{0, 3};
    const Vec2 expected = centre - (before - centre);
    const Vec2 now = knife->position().xy();
    EXPECT_NEAR(now.x, expected.x, 1e-3);
    EXPECT_NEAR(now.y, expected.y, 1e-3);
    EXPECT_NEAR(knife->localPosition().x, local.x, 1e-4) << "physics does not move a stuck knife";
    EXPECT_NEAR(knife->localPosition().y, local.y, 1e-4);
    // The body went round too: it is found where the knife is drawn, not where it stuck.
    real.frames(6);  // one more step, so the body has caught up with the last frames
    EXPECT_EQ(Physics2D::OverlapPoint(knife->position().xy()), knife->GetComponent<BoxCollider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint(before), nullptr) << "and it left the place where it stuck";
    EXPECT_EQ(countOf("knife enter log"), 1);
  }
}

TEST_F(Contacts, IgnoredLayersNeverTouch) {
  Physics2D::IgnoreLayerCollision(3, 4);
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "ground", "layer": 4, "components": [{"type": "BoxCollider2D", "size": [10, 1]},
      {"type": "ContactProbe", "label": "ground"}]},
    {"name": "ghost", "layer": 3, "position": [-2, 1.5], "components": [{"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.5}]},
    {"name": "ball", "layer": 5, "position": [2, 1.5], "components": [{"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.5}]})")));
  w.frames(60);
  Physics2D::IgnoreLayerCollision(3, 4, false);
  EXPECT_LT(w.entity("ghost")->position().y, -2);
  EXPECT_NEAR(w.entity("ball")->position().y, 1.0, 0.02);
  EXPECT_EQ(countOf("ground enter ghost"), 0);
  EXPECT_EQ(countOf("ground enter ball"), 1);
}

}  // namespace
