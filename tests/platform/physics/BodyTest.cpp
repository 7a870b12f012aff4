// Bodies: forces and impulses, kinematic switching, constraints, mass, the
// game clock, and how bodies and the entity tree follow each other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Probe.h"
#include "platform/core/Draw.h"
#include "platform/core/Engine.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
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

// Wraps one or more entity objects in the document that loadScene reads. It adds no commas, so
// callers join several entities with "," themselves.
std::string scene(const std::string& entities) { return R"({"entities": [)" + entities + "]}"; }

// A 1 x 1 box of density 1, no gravity, at (x, 0), turned by rot degrees.
std::string floatingBox(const std::string& name, float rot = 0, const std::string& body = "", float x = 0) {
  // The body text lands directly after the gravityScale value, so it must be empty or start with a
  // comma, as in , "mass": 2.
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0], "rotation": )" + std::to_string(rot) +
         R"(, "components": [{"type": "Rigidbody2D", "gravityScale": 0)" + body +
         R"(}, {"type": "BoxCollider2D", "size": [1, 1]}]})";
}

Rigidbody2D* body(test::TestWorld& w, const std::string& name) { return w.entity(name)->GetComponent<Rigidbody2D>(); }

void expectNear(Vec2 got, Vec2 want, float tol, const std::string& what = "") {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

// The expected velocity is in world axes. A force gives push * 0.02 / mass, an impulse push /
// mass: with push 10 and mass 2 that is 0.1 against 5. A body turned 90 degrees sends its local +x
// to world +y and its local +y to world -x, hence {0, 4} becomes {-4, 0}.
struct PushCase {
  const char* name;
  float rotation;    // of the body, degrees
  bool relative;     // AddRelativeForce
  ForceMode2D mode;
  Vec2 push;
  float mass;
  Vec2 velocity;     // after one step
};

TEST(Bodies, ForceActsOverOneStepImpulseAtOnce) {
  const PushCase cases[] = {
      {"force", 0, false, ForceMode2D::Force, {10, 0}, 2, {0.1f, 0}},
      {"impulse", 0, false, ForceMode2D::Impulse, {10, 0}, 2, {5, 0}},
      {"relative force on a turned body", 90, true, ForceMode2D::Force, {10, 0}, 1, {0, 0.2f}},
      {"relative impulse on a turned body", 90, true, ForceMode2D::Impulse, {0, 4}, 1, {-4, 0}},
      {"world force ignores the turn", 90, false, ForceMode2D::Force, {10, 0}, 1, {0.2f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w{0.02};
    ASSERT_TRUE(w.loadScene(scene(floatingBox("b", c.rotation, R"(, "mass": )" + std::to_string(c.mass)))));
    Rigidbody2D* rb = body(w, "b");
    if (c.relative) rb->AddRelativeForce(c.push, c.mode);
    else rb->AddForce(c.push, c.mode);
    w.frames(1);
    expectNear(rb->velocity(), c.velocity, 1e-4f);
    // Three more steps with no further push. Were the force kept, the first case would climb from
    // 0.1 to 0.4.
    w.frames(3);
    expectNear(rb->velocity(), c.velocity, 1e-4f, "a force is applied once, not every step");
  }
}

TEST(Bodies, ForceBetweenStepsWaitsForTheNextStep) {
  test::TestWorld w;  // 300 frames per second: a step every sixth frame
  ASSERT_TRUE(w.loadScene(scene(floatingBox("b"))));
  w.frames(1);
  Rigidbody2D* rb = body(w, "b");
  // Added between steps, so it has to be held. The 12 frames that follow contain two steps, yet
  // the result is 5 * 0.02 / 1 = 0.1: a dropped force would leave 0, one applied in both steps
  // would give 0.2.
  rb->AddForce({5, 0});
  w.frames(12);
  expectNear(rb->velocity(), {0.1f, 0}, 1e-4f);
}

TEST(Bodies, TorqueImpulseIsFiftyStepsOfTorque) {
  test::TestWorld w{0.02};
  // The boxes are alike, so their moment of inertia cancels in the ratio below, and the 3 units
  // between them keep them from touching.
  ASSERT_TRUE(w.loadScene(scene(floatingBox("f") + "," + floatingBox("i", 0, "", 3))));
  body(w, "f")->AddTorque(1);
  body(w, "i")->AddTorque(1, ForceMode2D::Impulse);
  w.frames(1);
  const float f = body(w, "f")->angularVelocity(), i = body(w, "i")->angularVelocity();
  EXPECT_GT(f, 0) << "counter-clockwise";
  // The torque acts for one step of 0.02 s, the impulse counts as a full second of it: 1 / 0.02 =
  // 50.
  EXPECT_NEAR(i / f, 50, 1e-2);
}

TEST(Bodies, MassSetOrFromTheColliders) {
  // A 2 x 1 box of density 3 weighs 6 with automatic mass.
  const char* box = R"({"name": "b", "components": [{"type": "Rigidbody2D", "gravityScale": 0%s},
      {"type": "BoxCollider2D", "size": [2, 1], "density": 3}]})";
  struct Case {
    const char* name;
    const char* fields;
    void (*change)(Rigidbody2D&);
    float mass;
  } cases[] = {
      {"default: the set mass of 1", "", nullptr, 1},
      {"set in the scene", R"(, "mass": 5)", nullptr, 5},
      {"automatic", R"(, "useAutoMass": true)", nullptr, 6},
      {"made heavier at run time", R"(, "useAutoMass": true)",
       [](Rigidbody2D& rb) { rb.setUseAutoMass(false); rb.setMass(9); }, 9},
      {"back to automatic", R"(, "mass": 9)", [](Rigidbody2D& rb) { rb.setUseAutoMass(true); }, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w{0.02};
    char text[512];
    std::snprintf(text, sizeof text, box, c.fields);
    ASSERT_TRUE(w.loadScene(scene(text))) << w.log();
    Rigidbody2D* rb = body(w, "b");
    if (c.change) c.change(*rb);
    EXPECT_NEAR(rb->mass(), c.mass, 1e-4);
    // mass() alone could report a number the simulation ignores. The speed after an impulse shows
    // the mass in use: 18 / 6 = 3 with automatic mass, 18 / 9 = 2 for the heavier body.
    rb->AddForce({18, 0}, ForceMode2D::Impulse);
    w.frames(1);
    EXPECT_NEAR(rb->velocity().x, 18 / c.mass, 1e-3) << "the simulation uses that mass";
  }
}

TEST(Bodies, GravityScaleAndWorldGravity) {
  test::TestWorld w{0.02};
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "full", "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D"}]},
    {"name": "half", "position": [3, 0], "components": [{"type": "Rigidbody2D", "gravityScale": 0.5}, {"type": "CircleCollider2D"}]})")));
  w.frames(1);
  EXPECT_EQ(Stats::peak("bodies"), 2) << "the frame statistics count bodies";
  EXPECT_NEAR(body(w, "full")->velocity().y, -9.81f * 0.02f, 1e-4);
  EXPECT_NEAR(body(w, "half")->velocity().y, -9.81f * 0.01f, 1e-4);
  // Bodies that already exist must feel the new gravity in the next step. It points along x, where
  // neither had any speed, so x shows the new value alone: 1 * 0.02, and half of that at scale
  // 0.5.
  Physics2D::setGravity({1, 0});
  w.frames(1);
  EXPECT_NEAR(body(w, "full")->velocity().x, 0.02f, 1e-4);
  EXPECT_NEAR(body(w, "half")->velocity().x, 0.01f, 1e-4);
}

TEST(Bodies, KinematicAtRunTimeStopsAndDynamicFallsAgain) {
  test::TestWorld w{0.02};
  ASSERT_TRUE(w.loadScene(scene(R"({"name": "b", "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D"}]})")));
  Rigidbody2D* rb = body(w, "b");
  w.frames(10);
  ASSERT_LT(rb->velocity().y, -1);
  rb->setKinematic(true);
  EXPECT_EQ(rb->velocity(), (Vec2{0, 0})) << "kinematic: the simulation no longer moves it";
  const float y = w.entity("b")->position().y;
  // This push must vanish, not wait: if it were kept, the body would shoot up at 100 once dynamic
  // again and the last check would fail.
  rb->AddForce({0, 100}, ForceMode2D::Impulse);
  w.frames(20);
  EXPECT_EQ(w.entity("b")->position().y, y);
  rb->setKinematic(false);
  EXPECT_NEAR(rb->mass(), 1, 1e-5);
  w.frames(10);
  EXPECT_LT(w.entity("b")->position().y, y - 0.15f);
}

TEST(Bodies, TimeScaleZeroFreezesBodies) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "falling", "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D"}]},
    {"name": "gliding", "position": [3, 0], "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"},
      {"type": "CircleCollider2D"}]})")));
  body(w, "gliding")->setVelocity({2, 0});
  w.frames(30);
  const Vec3 a = w.entity("falling")->position(), b = w.entity("gliding")->position();
  const Vec2 va = body(w, "falling")->velocity();
  Time::setTimeScale(0);
  // Sixty frames would normally hold ten steps. The comparisons are exact because no step may run
  // at all, and the speed has to survive so that the fall resumes where it left off.
  w.frames(60);
  EXPECT_EQ(w.entity("falling")->position(), a);
  EXPECT_EQ(w.entity("gliding")->position(), b);
  EXPECT_EQ(body(w, "falling")->velocity(), va);
  Time::setTimeScale(1);
  w.frames(30);
  EXPECT_LT(w.entity("falling")->position().y, a.y);
  EXPECT_GT(w.entity("gliding")->position().x, b.x);
}

TEST(Bodies, ConstraintsFreezeAxesAndRotation) {
  struct Case {
    const char* name;
    void (*freeze)(Rigidbody2D&);
    bool xMoves, yMoves, turns;
  } cases[] = {
      {"none", [](Rigidbody2D&) {}, true, true, true},
      {"x", [](Rigidbody2D& rb) { rb.setConstraints(true, false, false); }, false, true, true},
      {"y", [](Rigidbody2D& rb) { rb.setConstraints(false, true, false); }, true, false, true},
      {"rotation", [](Rigidbody2D& rb) { rb.setConstraints(false, false, true); }, true, true, false},
      {"all", [](Rigidbody2D& rb) { rb.freezeAll(); }, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w{0.02};
    ASSERT_TRUE(w.loadScene(scene(R"({"name": "b", "position": [1, 2], "components": [{"type": "Rigidbody2D"},
        {"type": "BoxCollider2D"}]})")));
    Rigidbody2D* rb = body(w, "b");
    c.freeze(*rb);
    // The pushes come after the freeze. The impulse drives x (3 * 0.4 s = 1.2), gravity drives y
    // and the torque drives the turn, so each case has something to hold back.
    rb->AddForce({3, 0}, ForceMode2D::Impulse);
    rb->AddTorque(1, ForceMode2D::Impulse);
    w.frames(20);
    const Vec3 p = w.entity("b")->position();
    EXPECT_EQ(std::fabs(p.x - 1) > 0.1f, c.xMoves);
    EXPECT_EQ(std::fabs(p.y - 2) > 0.1f, c.yMoves);
    EXPECT_EQ(std::fabs(w.entity("b")->eulerAngles().z) > 1, c.turns);
  }
}

TEST(Bodies, MovedEntitiesMoveTheirBodies) {
  struct Case {
    const char* name;
    const char* type;
    bool tween;
  } cases[] = {{"dynamic, by code", "dynamic", false},
               {"kinematic, by code", "kinematic", false},
               {"dynamic, by a tween", "dynamic", true},
               {"kinematic, by a tween", "kinematic", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(scene(floatingBox("b", 0, std::string(R"(, "bodyType": ")") + c.type + "\""))));
    w.frames(6);
    Entity* e = w.entity("b");
    if (c.tween) Tween::MoveTo(*e, {3, 1, 0}, 0.2f);
    else e->setPosition({3, 1, 0});
    // The tween ends at 0.2 s. The rest of the 0.4 s gives later steps the chance to pull the
    // entity back or let it drift.
    w.seconds(0.4);
    expectNear(e->position().xy(), {3, 1}, 1e-4f, "the entity stays where it was put");
    EXPECT_EQ(Physics2D::OverlapPoint({3, 1}), e->GetComponent<BoxCollider2D>()) << "the body is there too";
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    expectNear(body(w, "b")->velocity(), {0, 0}, 1e-4f, "a move is not a throw");
  }
}

TEST(Bodies, KinematicMovedByATweenPushesWhatItMeets) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "paddle", "position": [-2, 0], "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"},
      {"type": "BoxCollider2D", "size": [0.5, 2]}]},
    {"name": "ball", "position": [0, 0], "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "CircleCollider2D", "radius": 0.25}, {"type": "ContactProbe", "label": "ball"}]})")));
  reactions().clear();
  w.frames(6);
  // Linear easing keeps the speed at 4 / 0.5 = 8. The paddle's face starts at -1.75 and the ball's
  // edge is at -0.25, so they meet after 1.5 / 8 = 0.19 s, within the 0.3 s that run.
  Tween::MoveTo(*w.entity("paddle"), {2, 0, 0}, 0.5f).SetEase(Ease::Linear);
  w.seconds(0.3);
  EXPECT_EQ(countOf("ball enter paddle"), 1);
  EXPECT_GT(body(w, "ball")->velocity().x, 4) << "shoved at least at the paddle's speed of 8";
}

TEST(Bodies, ReparentingKeepsTheWorldPlacement) {
  test::TestWorld w{0.02};
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "holder", "position": [5, 5], "rotation": 90, "scale": 2},
    {"name": "b", "position": [2, 1], "rotation": 30, "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "BoxCollider2D"}]})")));
  w.frames(2);
  Entity* b = w.entity("b");
  // With true the world placement stays, so the local one has to be worked out through the
  // holder's turn and scale: (2, 1) - (5, 5) = (-3, -4), turned back by 90 degrees (-4, 3), halved
  // (-2, 1.5).
  b->SetParent(w.entity("holder"), true);
  w.frames(10);
  expectNear(b->position().xy(), {2, 1}, 1e-4f);
  EXPECT_NEAR(b->eulerAngles().z, 30, 1e-3);
  expectNear(body(w, "b")->velocity(), {0, 0}, 1e-5f);
  EXPECT_EQ(Physics2D::OverlapPoint({2, 1}), b->GetComponent<BoxCollider2D>());
  // Once a child, it moves with its new parent.
  w.entity("holder")->setPosition({6, 5, 0});
  w.frames(2);
  expectNear(b->position().xy(), {3, 1}, 1e-4f);
  EXPECT_EQ(Physics2D::OverlapPoint({3, 1}), b->GetComponent<BoxCollider2D>());
}

TEST(Bodies, ScaledEntitiesScaleTheirColliders) {
  test::TestWorld w{0.02};
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "log", "components": [{"type": "CircleCollider2D", "radius": 1}]},
    {"name": "crate", "position": [5, 0], "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"},
      {"type": "BoxCollider2D", "size": [1, 1]}]})")));
  w.frames(1);
  EXPECT_EQ(Physics2D::OverlapPoint({1.2f, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({5.7f, 0}), nullptr);
  // One collider without a body and one with. The query points lie between the old and new edges:
  // the circle grows from 1 to 1.5 past 1.2, the crate's right edge moves from 5.5 to 6 past 5.7.
  w.entity("log")->setLocalScale({1.5f, 1.5f, 1});
  w.entity("crate")->setLocalScale({2, 1, 1});
  w.frames(1);
  EXPECT_NE(Physics2D::OverlapPoint({1.2f, 0}), nullptr);
  EXPECT_NE(Physics2D::OverlapPoint({5.7f, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({5, 0.7f}), nullptr);
  // Fitted again between steps at another scale, then put back to the scale
  // the last step saw: the next step still fits it to that scale.
  w.frames(2);
  Entity* crate = w.entity("crate");
  crate->setLocalScale({1, 1, 1});
  // setSize refits the shape at once, at the current scale of 1. When the scale then returns to 2
  // it equals what the last step saw, so comparing with that step's scale alone would miss that
  // the shape no longer fits.
  crate->GetComponent<BoxCollider2D>()->setSize({1, 1});
  EXPECT_EQ(Physics2D::OverlapPoint({5.7f, 0}), nullptr);
  crate->setLocalScale({2, 1, 1});
  w.frames(1);
  EXPECT_NE(Physics2D::OverlapPoint({5.7f, 0}), nullptr);
}

TEST(Bodies, DrawnBetweenStepsByProgressIntoTheNext) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(scene(R"({"name": "b", "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "CircleCollider2D"}], "children": [{"name": "face", "position": [1, 0]}]})")));
  w.frames(6);
  body(w, "b")->setVelocity({10, 0});
  w.frames(6);  // one step: from x 0 to x 0.2
  Entity* b = w.entity("b");
  ASSERT_NEAR(b->position().x, 0.2f, 1e-5);
  struct Case {
    // Alpha runs from the pose before the last step (0) to the pose after it (1), so 0.5 gives x
    // 0.1.
    float alpha, x;
  } cases[] = {{0, 0}, {0.5f, 0.1f}, {1, 0.2f}};
  for (const auto& c : cases) {
    Vec2 p;
    // Starts at a wrong value so that a rotation left unwritten fails the check for 0.
    float rot = -1;
    ASSERT_TRUE(drawPose(*b, c.alpha, p, rot));
    EXPECT_NEAR(p.x, c.x, 1e-5) << c.alpha;
    EXPECT_NEAR(rot, 0, 1e-5);
    ASSERT_TRUE(drawPose(*w.entity("face"), c.alpha, p, rot)) << "children are drawn with their body";
    EXPECT_NEAR(p.x, c.x + 1, 1e-5) << c.alpha;
  }
  // A move by code has no path to blend: mixing 0.2 and -4 would draw the body at places it never
  // was.
  b->setPosition({-4, 0, 0});
  Vec2 p;
  float rot;
  EXPECT_FALSE(drawPose(*b, 0.5f, p, rot)) << "moved by code: drawn where it is";
}

}  // namespace

namespace {

// Positions after two seconds of a small pile with a hinge.
std::vector<float> pileRun() {
  std::string entities = R"({"name": "floor", "components": [{"type": "BoxCollider2D", "size": [6, 1]}]})";
  // Five columns 0.7 apart and four rows 0.8 apart: i = 7 lands in column 2, row 1, at (0, 1.8),
  // turned 49 degrees. Alternating shapes and different turns make the contacts uneven.
  for (int i = 0; i < 20; ++i) {
    const char* shape = i % 2 ? R"({"type": "CircleCollider2D", "radius": 0.3})" : R"({"type": "BoxCollider2D", "size": [0.5, 0.4]})";
    entities += R"(, {"name": "p)" + std::to_string(i) + R"(", "position": [)" + std::to_string((i % 5) * 0.7f - 1.4f) + ", " +
                std::to_string(1 + (i / 5) * 0.8f) + R"(], "rotation": )" + std::to_string(i * 7) +
                R"(, "components": [{"type": "Rigidbody2D"}, )" + shape + "]}";
  }
  // The hinge sits at the arm's left end, -0.5 on a length of 1, and ties it to p19, the last
  // piece of the top row.
  entities += R"(, {"name": "arm", "position": [1, 5], "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [1, 0.2]},
      {"type": "HingeJoint2D", "connectedBody": "/p19", "anchor": [-0.5, 0]}]})";
  test::TestWorld w;
  EXPECT_TRUE(w.loadScene(scene(entities))) << w.log();
  w.seconds(2);
  std::vector<float> out;
  // Writes three numbers per body in visiting order and skips the floor, which has no body. Two
  // runs are therefore equal only if the entities are also visited in the same order.
  World::get().forEachEntity([&](Entity& e) {
    if (!e.GetComponent<Rigidbody2D>()) return;
    out.push_back(e.position().x);
    out.push_back(e.position().y);
    out.push_back(e.eulerAngles().z);
  });
  return out;
}

TEST(Bodies, ARunRepeatsExactlyWhateverRanBefore) {
  const std::vector<float> first = pileRun();
  {
    // Something else in between, left half-done.
    test::TestWorld other{0.02};
    // The unit boxes are only 0.5 apart and overlap, so this world is torn down in the middle of a
    // contact.
    ASSERT_TRUE(other.loadScene(scene(floatingBox("x") + "," + floatingBox("y", 0, "", 0.5f))));
    other.frames(7);
  }
  // Exact equality on floats is intended: a tolerance would hide state that leaks from one world
  // into the next.
  EXPECT_EQ(pileRun(), first);
}

}  // namespace
