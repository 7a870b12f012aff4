// Particle effects: emission by rate and bursts, play and stop, motion and
// looks over a particle's life, and hits on colliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "platform/core/Draw.h"
#include "platform/core/Time.h"
#include "platform/physics/ParticleSystem.h"
#include "support/TestWorld.h"

using namespace vt;
using vt::test::countOf;
using vt::test::reactions;

namespace {

// An emitter named "fx" with the given fields (long-lived particles, no rate, unless set).
std::string emitter(const std::string& fields, const std::string& extra = "") {
  // The defaults come before the given fields, so a test that sets rateOverTime again relies on
  // the later of two equal keys winning. Text in extra lands after the closing brace of "fx" and
  // has to start with a comma.
  return R"({"entities": [{"name": "fx", "components": [{"type": "ParticleSystem", "rateOverTime": 0,
      "startLifetime": 100, "startSpeed": 0)" +
         (fields.empty() ? "" : ", " + fields) + R"(}, {"type": "ContactProbe", "label": "fx"}]})" + extra + "]}";
}

// Looks the emitter up afresh and does not check for null, so the scene must have loaded first.
ParticleSystem* fx(test::TestWorld& w) { return w.entity("fx")->GetComponent<ParticleSystem>(); }

// Returns what the system would draw at this moment, one quad per live particle; the list starts
// empty, so its size can be compared directly.
std::vector<DrawQuad> quads(ParticleSystem* ps) {
  std::vector<DrawQuad> q;
  ps->collect(q, 0);
  return q;
}

// Particles live 100 seconds here, so none dies during a run and the live count equals the number
// emitted. In the looping case 2.3 seconds reach the burst of 5 at 0, 1 and 2 and the burst of 7
// at 0.5 and 1.5: 15 + 14 = 29.
TEST(Particles, EmitsByRateAndBursts) {
  struct Case {
    const char* name;
    const char* fields;
    double seconds;
    int count;
  } cases[] = {
      {"rate over one cycle", R"("rateOverTime": 100, "duration": 1, "looping": false)", 2, 100},
      {"bursts once", R"("duration": 1, "looping": false, "bursts": [{"time": 0, "count": 5}, {"time": 0.5, "count": 7}])", 3, 12},
      {"bursts every cycle while looping", R"("duration": 1, "bursts": [{"time": 0, "count": 5}, {"time": 0.5, "count": 7}])", 2.3, 29},
      {"never more than the cap", R"("rateOverTime": 1000, "maxParticles": 50)", 1, 50},
      {"nothing without play on awake", R"("rateOverTime": 100, "playOnAwake": false)", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(emitter(c.fields))) << w.log();
    w.seconds(c.seconds);
    // The margin of one allows for a particle that falls due right at the edge of a frame.
    EXPECT_NEAR(fx(w)->particleCount(), c.count, 1);
  }
}

// At 50 a second, half a second gives about 25 particles, the oldest half a second old. With a
// lifetime of 1 they outlast the next 0.2 seconds, and even the youngest is gone after one second
// more.
TEST(Particles, StopEndsEmissionAndLiveParticlesFinish) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(emitter(R"("rateOverTime": 50, "startLifetime": 1)")));
  w.seconds(0.5);
  ParticleSystem* ps = fx(w);
  EXPECT_TRUE(ps->isPlaying());
  const int alive = ps->particleCount();
  ASSERT_GT(alive, 10);
  // Stop makes isPlaying false at once, even with particles still out. A cycle that runs out by
  // itself differs: it counts as playing until its last particle dies.
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  w.seconds(0.2);
  EXPECT_LE(ps->particleCount(), alive) << "no new particles";
  EXPECT_GT(ps->particleCount(), 0) << "the ones out live on";
  w.seconds(1);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  w.seconds(0.2);
  EXPECT_GT(ps->particleCount(), 0) << "plays again";
}

// Emission ends at 0.2 seconds but the burst from time 0 lives for 1 second. At 0.5 the system is
// therefore playing without emitting, and at 1.5 it is neither.
TEST(Particles, AFinishedCyclePlaysUntilItsParticlesDie) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(emitter(R"("duration": 0.2, "looping": false, "startLifetime": 1, "bursts": [{"time": 0, "count": 3}])")));
  ParticleSystem* ps = fx(w);
  w.seconds(0.5);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  w.seconds(1);
  EXPECT_FALSE(ps->isPlaying());
  // Play starts the cycle from time 0 again, so the burst fires once more. The first three are
  // dead by now, which makes the count exactly 3.
  ps->Play();
  w.seconds(0.1);
  EXPECT_EQ(ps->particleCount(), 3) << "a new cycle bursts again";
}

TEST(Particles, MoveUnderGravityAndFadeOverTheirLife) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(emitter(R"("playOnAwake": false, "startSpeed": 2, "angle": 0, "radius": 0, "startLifetime": 1,
      "gravityModifier": 1, "startSize": 1, "endSize": 0.5, "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0],
      "sprite": "fx/bubble", "sortingOrder": 4)")));
  w.frames(1);
  ParticleSystem* ps = fx(w);
  // Emit works on a system that is not playing, which gives a single particle of known age.
  ps->Emit(1);
  w.seconds(0.5);
  auto q = quads(ps);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NEAR(q[0].center.x, 0, 1e-5);
  // Half a second at speed 2 against gravity: 1 - 1.226 = -0.226. The wider margin is for motion
  // advanced in steps. Size and colour are halfway between start and end: 0.75 for the size, 0.5
  // for red, blue and alpha.
  EXPECT_NEAR(q[0].center.y, 2 * 0.5 - 0.5 * 9.81 * 0.25, 0.02);
  EXPECT_NEAR(q[0].size.x, 0.75, 0.01);
  EXPECT_NEAR(q[0].color.r, 0.5, 0.01);
  EXPECT_NEAR(q[0].color.b, 0.5, 0.01);
  EXPECT_NEAR(q[0].color.a, 0.5, 0.01);
  EXPECT_EQ(q[0].sprite, "fx/bubble");
  EXPECT_EQ(q[0].sortingOrder, 4);
  // With the time scale at 0 frames still run but the particle must not move at all, hence the
  // exact comparison of floats. The scale is global, and it has to be back at 1 before the
  // particle can age past its lifetime: 0.5 + 0.6 seconds is more than 1.
  Time::setTimeScale(0);
  w.frames(30);
  EXPECT_EQ(quads(ps)[0].center.y, q[0].center.y) << "frozen with the clock";
  Time::setTimeScale(1);
  w.seconds(0.6);
  EXPECT_TRUE(quads(ps).empty()) << "dead after its lifetime";
}

// The particle has no speed and starts at the emitter's origin, so moving the emitter to x = 3 is
// the one thing that can shift it: a local particle is drawn at 3, a world one stays at 0.
TEST(Particles, LocalParticlesMoveWithTheEmitterWorldOnesStay) {
  struct Case {
    const char* space;
    float x;
  } cases[] = {{"local", 3}, {"world", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space);
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(emitter(std::string(R"("playOnAwake": false, "radius": 0, "simulationSpace": ")") + c.space + "\"")));
    w.frames(1);
    fx(w)->Emit(1);
    w.entity("fx")->setPosition({3, 0, 0});
    w.frames(1);
    auto q = quads(fx(w));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].center.x, c.x, 1e-5);
    w.entity("fx")->SetActive(false);
    EXPECT_TRUE(quads(fx(w)).empty()) << "a hidden effect draws nothing";
  }
}

// At speed 5 the particles reach the wall's lower face at 2.5 after half a second, well within the
// 1.5 seconds run. The wall spans x from -2 to 2 and the emitter's radius is 0.5, so none can pass
// beside it.
TEST(Particles, HitsOnCollidersReachTheEmitter) {
  // Ten particles straight up at a wall 2.5 above; the emitter's own collider
  // and a trigger on the way are not hits.
  const std::string others = R"(,
    {"name": "wall", "position": [0, 3], "components": [{"type": "BoxCollider2D", "size": [4, 1]}]},
    {"name": "mist", "position": [0, 1.5], "components": [{"type": "BoxCollider2D", "size": [4, 0.5], "isTrigger": true}]})";
  struct Case {
    const char* name;
    const char* fields;
    int hits;
  } cases[] = {{"collision on", R"("collision": true)", 10}, {"collision off", R"("collision": false)", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    reactions().clear();
    std::string s = emitter(std::string(R"("startSpeed": 5, "angle": 0, "radius": 0.5, "duration": 1, "looping": false,
        "bursts": [{"time": 0, "count": 10}], )") + c.fields, others);
    // Adds a collider to the emitter itself, placed before its probe. It has the same radius as
    // the emitting area, so particles start within it and would report "fx particle fx" if the
    // emitter's own collider counted.
    s.insert(s.find(R"({"type": "ContactProbe")"), R"({"type": "CircleCollider2D", "radius": 0.5}, )");
    ASSERT_TRUE(w.loadScene(s)) << w.log();
    w.seconds(1.5);
    EXPECT_EQ(countOf("fx particle wall"), c.hits);
    EXPECT_EQ(countOf("fx particle mist") + countOf("fx particle fx"), 0);
    EXPECT_EQ(fx(w)->particleCount(), 10 - c.hits) << "a particle dies where it hits";
  }
  // The list outlives the test world, so it is emptied for the tests that follow.
  reactions().clear();
}

TEST(Particles, BadSceneDataGetsOneClearLine) {
  struct Case {
    const char* fields;
    const char* line;
  } cases[] = {
      {R"("shape": "star")", "shape: expected \"cone\", \"circle\" or \"point\", got \"star\""},
      {R"("simulationSpace": 1)", "simulationSpace: expected \"local\" or \"world\""},
      {R"("startSpeed": [3, 1])", "startSpeed: expected [min, max] with min <= max"},
      {R"("startSize": "big")", "startSize: expected a number or [min, max]"},
      {R"("bursts": [{"time": 0, "cont": 3}])", "cont"},
  };
  for (const auto& c : cases) {
    test::TestWorld w;
    EXPECT_FALSE(w.loadScene(emitter(c.fields)));
    // The first line break has to be the last character of the log, which means one line and no
    // follow-up errors.
    ASSERT_EQ(w.log().find('\n'), w.log().size() - 1) << w.log();
    EXPECT_NE(w.log().find(c.line), std::string::npos) << w.log();
  }
}

}  // namespace
