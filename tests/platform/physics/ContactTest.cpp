// Contact and overlap reactions after each fixed step: who hears them, how
// often, and what game code may do inside them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Probe.h"
#include "platform/core/Draw.h"
#include "platform/core/Registry.h"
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
  // The list of reactions is shared between tests, not part of the world, so it is emptied both
  // before and after each one.
  void SetUp() override { reactions().clear(); }
  void TearDown() override { reactions().clear(); }
  // Runs frames until the line appears (at most limit frames); false if it never does.
  bool until(const std::string& line, int limit = 300) {
    // Looks before running, so a line that is already there costs no frame and a limit of 0 only
    // looks. It counts whatever has gathered since the last clear; to wait for a new event, clear
    // first.
    for (int i = 0; i < limit; ++i) {
      if (countOf(line) > 0) return true;
      w.frames(1);
    }
    return countOf(line) > 0;
  }
};

// It has no Rigidbody2D, so it stays put, with its top at y = 0.5. A probe's line reads: its own
// label, the event, the name of the other entity.
const char* kGround = R"({"name": "ground", "position": [0, 0], "components": [
    {"type": "BoxCollider2D", "size": [10, 1]}, {"type": "ContactProbe", "label": "ground"}]})";

std::string scene(const std::string& entities) { return R"({"entities": [)" + entities + "]}"; }

struct ShapeCase {
  const char* name;
  const char* ball;  // the falling entity, named "ball", its probe labelled "ball"
};

// Each ball starts with its lowest edge at 0.55, a gap of 0.05 above the ground, so it lands
// within a few steps. Other tests take kShapes[0] and look for a CircleCollider2D on it, so the
// circle must stay first.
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
    // The other side is named after the entity that holds the collider, not the one with the body,
    // so in the child case the ground hears "shape". The parent's probe still writes under its own
    // label, "ball".
    const std::string other = child ? "shape" : "ball";
    ASSERT_TRUE(until("ground enter " + other)) << w.log();
    EXPECT_EQ(countOf("ball stay ground"), 0) << "the step a contact begins reports it once, not as a stay too";
    w.frames(1);
    EXPECT_EQ(countOf("ground enter " + other), 1);
    EXPECT_EQ(countOf("ball enter ground"), 1);
    if (child) {
      EXPECT_EQ(countOf("shape enter ground"), 1);
    }
    // Emptied so that the next 30 steps are counted alone. Exactly 30 stays means one per step for
    // each listener, not one per touching piece or contact point.
    reactions().clear();
    w.frames(30);
    EXPECT_EQ(countOf("ground stay " + other), 30);
    EXPECT_EQ(countOf("ball stay ground"), 30);
    if (child) {
      EXPECT_EQ(countOf("shape stay ground"), 30);
    }
    // Resting must not flicker: a contact lost and regained between steps would leave an exit and
    // another enter here.
    EXPECT_EQ(countOf("ball enter ground") + countOf("ball exit ground"), 0);
  }
}

// Contacts that go on are built only where a component listens for them:
// a listener on either side, on the body's entity or on the collider's, hears
// every step; types that leave the stay reactions alone are known as such.
TEST_F(Contacts, StaysReachAListenerOnEitherSideAlone) {
  EXPECT_TRUE(typeInfo<test::ContactProbe>().staysCollision);
  EXPECT_TRUE(typeInfo<test::ContactProbe>().staysTrigger);
  EXPECT_FALSE(Registry::find("BoxCollider2D")->staysCollision);
  EXPECT_FALSE(Registry::find("Rigidbody2D")->staysTrigger);
  struct Case {
    const char* name;
    const char* ground;
    const char* ball;
    // Each case has a single probe, and this is the line it must write, so the stays cannot be
    // owed to a listener elsewhere.
    const char* line;
  } cases[] = {
      {"ground only", R"({"name": "ground", "components": [{"type": "BoxCollider2D", "size": [10, 1]},
          {"type": "ContactProbe", "label": "ground"}]})",
       R"({"name": "ball", "position": [0, 1.05], "components": [{"type": "Rigidbody2D"},
          {"type": "CircleCollider2D", "radius": 0.5}]})",
       "ground stay ball"},
      {"body entity only, collider on a child", R"({"name": "ground", "components": [{"type": "BoxCollider2D", "size": [10, 1]}]})",
       R"({"name": "ball", "position": [0, 1.05], "components": [{"type": "Rigidbody2D"},
          {"type": "ContactProbe", "label": "ball"}], "children": [{"name": "shape", "components": [
          {"type": "CircleCollider2D", "radius": 0.5}]}]})",
       "ball stay ground"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld fresh{0.02};
    reactions().clear();
    ASSERT_TRUE(w.loadScene(scene(std::string(c.ground) + "," + c.ball))) << w.log();
    w.frames(40);
    reactions().clear();
    w.frames(30);
    EXPECT_EQ(countOf(c.line), 30);
  }
}

TEST_F(Contacts, AListenerAddedDuringAContactHearsItGoOnAndEnd) {
  // Nothing listens while the ball lands; a probe added then hears the contact
  // as one that goes on, and its end, however it ends.
  struct Case {
    const char* name;
    bool offAtOnce;  // the ground's collider switched off in the frame the probe comes
  } cases[] = {{"ball lifted away", false}, {"ground switched off at once", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld fresh{0.02};
    reactions().clear();
    ASSERT_TRUE(w.loadScene(scene(R"({"name": "ground", "components": [{"type": "BoxCollider2D", "size": [10, 1]}]},
        {"name": "ball", "position": [0, 1.05], "components": [{"type": "Rigidbody2D"},
        {"type": "CircleCollider2D", "radius": 0.5}]})"))) << w.log();
    w.frames(40);
    Entity* ball = w.entity("ball");
    // The ground's top at 0.5 plus the radius of 0.5. The ball has to be at rest already, or the
    // probe would hear the landing itself and the count of enters below would mean something else.
    ASSERT_NEAR(ball->position().y, 1.0, 0.02) << "resting on the ground";
    ball->AddComponent<test::ContactProbe>()->label = "ball";
    if (c.offAtOnce) {
      // The collider goes before any step has run with the probe in place, so there is no stay to
      // hear, yet the end must still be reported.
      w.entity("ground")->GetComponent<BoxCollider2D>()->setEnabled(false);
      w.frames(3);
      EXPECT_EQ(countOf("ball stay ground"), 0);
    } else {
      w.frames(5);
      EXPECT_EQ(countOf("ball stay ground"), 5);
      // Lifts the ball clear by code. In three steps from y = 5 it falls far too little to land
      // again, so one exit is all that can follow.
      ball->setPosition({0, 5, 0});
      w.frames(3);
    }
    EXPECT_EQ(countOf("ball enter ground"), 0) << "it began before anyone listened";
    EXPECT_EQ(countOf("ball exit ground"), 1);
  }
}

TEST_F(Contacts, CollisionDescribesTheOtherSide) {
  ASSERT_TRUE(w.loadScene(scene(std::string(kGround) + "," + kShapes[0].ball)));
  ASSERT_TRUE(until("ball enter ground"));
  auto* ballProbe = w.entity("ball")->GetComponent<test::ContactProbe>();
  auto* groundProbe = w.entity("ground")->GetComponent<test::ContactProbe>();
  // The probe keeps the collision it last heard, so it can be read after the frame. Seen from the
  // ball, gameObject and collider belong to the ground, while otherCollider is the ball's own.
  const Collision2D& onBall = ballProbe->lastEnter;
  EXPECT_EQ(onBall.gameObject, w.entity("ground"));
  EXPECT_EQ(onBall.collider, w.entity("ground")->GetComponent<BoxCollider2D>());
  EXPECT_EQ(onBall.otherCollider, w.entity("ball")->GetComponent<CircleCollider2D>());
  EXPECT_EQ(onBall.rigidbody, nullptr) << "the ground has no body";
  EXPECT_NEAR(onBall.normal.y, 1, 1e-3) << "from the ground toward the ball";
  // This is the other side's velocity minus the listener's own: 0 - (-v) is positive for a ball
  // falling at v.
  EXPECT_GT(onBall.relativeVelocity.y, 0) << "the ground approaches the falling ball from below";
  EXPECT_NEAR(onBall.point.y, 0.5, 0.05);
  // The same contact heard from the ground: the normal flips to point down at the listener, and
  // rigidbody is set because the ball has one.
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
  // Two seconds of fall. The ball overlaps the zone from y = 0.75 down to -0.75 and is far below
  // it by the end, so the whole sequence of enter, stay and exit is over.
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
  // Switched while the two touch: for one and the same pair the solid contact has to end and an
  // overlap begin, though nothing has moved apart.
  w.entity("ground")->GetComponent<BoxCollider2D>()->setTrigger(true);
  w.frames(60);
  EXPECT_EQ(countOf("ball exit ground"), 1);
  EXPECT_EQ(countOf("ground exit ball"), 1);
  EXPECT_EQ(countOf("ball trigger-enter ground"), 1);
  EXPECT_EQ(countOf("ball stay ground"), 0);
  EXPECT_LT(w.entity("ball")->position().y, restY - 2);

  // And back to solid: a second ball now lands on it.
  w.entity("ground")->GetComponent<BoxCollider2D>()->setTrigger(false);
  // The first ball has fallen far below the ground, so its copy is placed just above it again. The
  // wait below uses the ground's line, which carries the entity's name and so tells the second
  // ball from the first.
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
  // An EntityRef turns false once its entity is gone, while a plain pointer would be left dangling
  // and could not be tested.
  EntityRef a = w.entity("a"), b = w.entity("b");
  // Both balls start at the same height and land in the same step. When until returns, that frame
  // is over, so all four enters are in the list and both removals are done.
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
    // At mass 1 this gives a speed of 10. The gap from the knife's tip at 0.3 to the log's bottom
    // at 2 is 1.7, so it hits after about 0.17 s, well within the 300 frames, or 1 s, allowed
    // below.
    knife->GetComponent<Rigidbody2D>()->AddForce({0, 10}, ForceMode2D::Impulse);
    // Stops in the very frame the knife becomes a child of the log, so the placement read below is
    // taken before the log has carried it far.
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
    // Half a turn mirrors a point through the centre: (0, 1.7) becomes (0, 4.3).
    const Vec2 expected = centre - (before - centre);
    const Vec2 now = knife->position().xy();
    EXPECT_NEAR(now.x, expected.x, 1e-3);
    EXPECT_NEAR(now.y, expected.y, 1e-3);
    EXPECT_NEAR(knife->localPosition().x, local.x, 1e-4) << "physics does not move a stuck knife";
    EXPECT_NEAR(knife->localPosition().y, local.y, 1e-4);
    // The body went round too: it is found where the knife is drawn, not where it stuck.
    real.frames(6);  // one more step, so the body has caught up with the last frames
    EXPECT_EQ(Physics2D::OverlapPoint(knife->position().xy()), knife->GetComponent<BoxCollider2D>());
    // The old spot near y = 1.7 lies below the log's edge at 2, so the log's own collider cannot
    // answer this query.
    EXPECT_EQ(Physics2D::OverlapPoint(before), nullptr) << "and it left the place where it stuck";
    EXPECT_EQ(countOf("knife enter log"), 1);
  }
}

TEST_F(Contacts, IgnoredLayersNeverTouch) {
  // Only the pair 3 and 4 is ignored. The ball on layer 5 is the control: the same ground must
  // still stop it.
  Physics2D::IgnoreLayerCollision(3, 4);
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "ground", "layer": 4, "components": [{"type": "BoxCollider2D", "size": [10, 1]},
      {"type": "ContactProbe", "label": "ground"}]},
    {"name": "ghost", "layer": 3, "position": [-2, 1.5], "components": [{"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.5}]},
    {"name": "ball", "layer": 5, "position": [2, 1.5], "components": [{"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.5}]})")));
  w.frames(60);
  // The rule is set on Physics2D, not on one world, so it is lifted again for the tests that
  // follow.
  Physics2D::IgnoreLayerCollision(3, 4, false);
  EXPECT_LT(w.entity("ghost")->position().y, -2);
  EXPECT_NEAR(w.entity("ball")->position().y, 1.0, 0.02);
  EXPECT_EQ(countOf("ground enter ghost"), 0);
  EXPECT_EQ(countOf("ground enter ball"), 1);
}

}  // namespace

namespace {

TEST_F(Contacts, AColliderSwitchedOffInItsReactionHitsOnce) {
  // A gift flying through three body parts switches its collider off on the first.
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "gift", "position": [-3, 0], "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"},
      {"type": "CircleCollider2D", "radius": 0.3}, {"type": "ContactProbe", "label": "gift", "disableOnEnter": true}]},
    {"name": "head", "position": [0, 0], "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "BoxCollider2D", "size": [0.5, 0.5]}]},
    {"name": "chest", "position": [1, 0], "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "BoxCollider2D", "size": [0.5, 0.5]}]},
    {"name": "leg", "position": [2, 0], "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "BoxCollider2D", "size": [0.5, 0.5]}]})")));
  // At speed 10 the gift moves 0.2 per step. The parts are 1 apart, so it reaches the chest about
  // five steps after the head, when its collider has to be off. A kinematic body is not slowed by
  // the hit and ends near x = 9.
  w.entity("gift")->GetComponent<Rigidbody2D>()->setVelocity({10, 0});
  w.frames(60);
  EXPECT_EQ(countOf("gift enter head"), 1);
  EXPECT_EQ(countOf("gift enter chest") + countOf("gift enter leg"), 0);
  EXPECT_GT(w.entity("gift")->position().x, 4) << "flies on through everything";
}

TEST_F(Contacts, HiddenBodiesLeaveTheWorldAndComeBackWhereTheirEntityIs) {
  ASSERT_TRUE(w.loadScene(scene(std::string(kGround) + R"(,
    {"name": "crate", "active": false, "position": [3, 5], "components": [{"type": "Rigidbody2D"},
      {"type": "BoxCollider2D", "size": [1, 1]}]})")));
  w.frames(2);
  EXPECT_EQ(Physics2D::OverlapPoint({3, 5}), nullptr) << "hidden";
  Entity* crate = w.entity("crate");
  // Moved while hidden, so a body that came back at the place it was loaded with, (3, 5), would
  // show up in the check below.
  crate->setPosition({-3, 3, 0});
  crate->SetActive(true);
  // Pushed right after being shown, before any step has run. An impulse of 50 at mass 1 moves it 1
  // unit per step, so y goes from 3 to 2 in the one frame.
  crate->GetComponent<Rigidbody2D>()->AddForce({0, -50}, ForceMode2D::Impulse);
  w.frames(1);
  EXPECT_NEAR(crate->position().y, 2, 0.05) << "shown where its entity was put, and the push acted";
  ASSERT_TRUE(until("ground enter crate"));
  w.frames(100);
  // Required for what follows: a crate still awake would fall anyway, and the test would say
  // nothing about waking a sleeper that loses its support.
  ASSERT_TRUE(crate->GetComponent<Rigidbody2D>()->isSleeping());
  // Hiding the ground takes it out: the crate, asleep on it, falls through.
  w.entity("ground")->SetActive(false);
  w.frames(40);
  EXPECT_LT(crate->position().y, -1);
}

TEST_F(Contacts, KinematicChildOfAFallingPartStaysWithIt) {
  // A blade stuck in a body part: kinematic, frozen, collider off, a child of the part.
  test::TestWorld real;
  ASSERT_TRUE(real.loadScene(scene(R"(
    {"name": "part", "position": [0, 5], "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [0.5, 1]}],
     "children": [{"name": "blade", "position": [0.6, 0.2], "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"},
       {"type": "BoxCollider2D", "size": [0.8, 0.1]}]}]})")));
  Entity* blade = real.entity("blade");
  blade->GetComponent<Rigidbody2D>()->freezeAll();
  blade->GetComponent<BoxCollider2D>()->setEnabled(false);
  Entity* part = real.entity("part");
  // The torque makes the part turn as it falls, so the blade has to follow an arc and not just the
  // drop.
  part->GetComponent<Rigidbody2D>()->AddTorque(2, ForceMode2D::Impulse);
  real.seconds(0.5);
  EXPECT_LT(part->position().y, 4);
  EXPECT_NEAR(blade->localPosition().x, 0.6f, 1e-5);
  EXPECT_NEAR(blade->localPosition().y, 0.2f, 1e-5);
  Vec2 drawn;
  float rot;
  // Both poses are taken at the same point between two steps. The blade has no turn of its own, so
  // equal angles show that it follows its parent's blended pose.
  ASSERT_TRUE(drawPose(*blade, 0.5f, drawn, rot));
  Vec2 partDrawn;
  float partRot;
  ASSERT_TRUE(drawPose(*part, 0.5f, partDrawn, partRot));
  EXPECT_NEAR(rot, partRot, 1e-3) << "drawn with its part";
}

// An apple: a trigger with two kinematic halves that fly apart when a knife passes.
class AppleCut : public Component {
  VT_COMPONENT(AppleCut)
  void OnTriggerEnter2D(Collider2D& other) override {
    if (other.entity().tag != "kin") return;
    // Child 0 is the entity "whole", 1 and 2 are the halves, so the order of the children in the
    // scene matters.
    for (size_t i = 1; i <= 2; ++i) {
      auto* rb = entity().GetChild(i)->GetComponent<Rigidbody2D>();
      // Made dynamic before the push, because a push on a kinematic body has no effect. The
      // default mode is a force over one step: 100 * 0.02 / 1 gives a speed of 2 sideways and 2
      // up.
      rb->setKinematic(false);
      rb->AddForce({i == 1 ? -100.0f : 100.0f, 100});
    }
    entity().GetChild(1)->SetParent(nullptr, true);
    // The same index twice is intended: once the left half has gone, the right one moves up from 2
    // to 1. Both leave, keeping their world placement, before the apple is destroyed.
    entity().GetChild(1)->SetParent(nullptr, true);
    Destroy(&entity());
  }
};
VT_REGISTER(AppleCut) {}

TEST_F(Contacts, CutHalvesOutliveTheirApple) {
  ASSERT_TRUE(w.loadScene(scene(R"(
    {"name": "apple", "position": [0, 3], "components": [{"type": "CircleCollider2D", "radius": 0.3, "isTrigger": true},
      {"type": "AppleCut"}], "children": [
      {"name": "whole"},
      {"name": "left", "tag": "CutApple", "position": [-0.1, 0], "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"},
        {"type": "CircleCollider2D", "radius": 0.1}]},
      {"name": "right", "tag": "CutApple", "position": [0.1, 0], "components": [{"type": "Rigidbody2D", "bodyType": "kinematic"},
        {"type": "CircleCollider2D", "radius": 0.1}]}]},
    {"name": "knife", "tag": "kin", "position": [0, 0], "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "BoxCollider2D", "size": [0.1, 0.5]}]})")));
  w.frames(1);
  // At 20 the knife moves 0.4 per step, while it overlaps the apple for 0.5 + 0.6 = 1.1 of its
  // path, so no step can jump over the trigger.
  w.entity("knife")->GetComponent<Rigidbody2D>()->setVelocity({0, 20});
  w.frames(30);
  EXPECT_EQ(w.entity("apple"), nullptr);
  Entity* left = w.entity("left");
  Entity* right = w.entity("right");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->parent(), nullptr);
  EXPECT_LT(left->position().x, -0.5f);
  EXPECT_GT(right->position().x, 0.5f);
}

}  // namespace
