// The knife bot's judgement of a throw: what it calls safe lands, what it
// calls unsafe strikes an obstacle, with the log standing or turning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "app/KnifeBot.h"

using namespace vt;
using vt::test::Play;

namespace {

TEST(PlayBotTest, SafeThrowsLandAndUnsafeOnesFail) {
  struct Case {
    const char* name;
    float obstacleAt;  // degrees round the log from the bottom, counter-clockwise
    float speed;
    bool left;
    bool safe;
  };
  const std::vector<Case> cases = {
      {"obstacle at the landing spot", 0, 0, true, false},
      {"obstacle just beside it", 6, 0, true, false},
      {"obstacle well clear", 30, 0, true, true},
      {"obstacle on the far side", 180, 0, true, true},
      {"log turning the obstacle into the spot", -25, 1, true, false},
      {"log turning it away", -25, 1, false, true},
      {"fast log sweeping an obstacle past", -60, 2.5f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    Play p(w, {.stage = "[3]",
               .speed = c.speed,
               .left = c.left,
               .right = !c.left,
               .logChildren = R"({"use": "ObstacleKnife", "rotation": )" + std::to_string(c.obstacleAt) + "}"});
    ASSERT_TRUE(p.ok) << w.log();
    ASSERT_TRUE(p.WaitForKnife());
    w.seconds(0.5);  // the knife's pop and the log's appear animation are over
    // Back to where the case puts the obstacle (the log has turned meanwhile).
    p.log().setLocalEulerAngles({0, 0, 0});
    const bool safe = KnifeBot::ThrowIsSafe(p.level(), *p.knife());
    EXPECT_EQ(safe, c.safe);
    const Play::Outcome outcome = p.Throw();
    EXPECT_EQ(outcome == Play::Landed, safe) << "the judgement holds in real physics";
  }
}

TEST(PlayBotTest, SegmentDistance) {
  struct Case {
    Vec2 a, b, c, d;
    float distance;
  };
  const std::vector<Case> cases = {
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, 1},         // parallel
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 0},         // crossing
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, 1},         // in line, apart
      {{0, 0}, {0, 1}, {1, 0.5f}, {3, 0.5f}, 1},   // end to side
      {{0, 0}, {1, 1}, {1, 1}, {2, 0}, 0},         // touching ends
  };
  for (const Case& c : cases) EXPECT_NEAR(KnifeBot::SegmentDistance(c.a, c.b, c.c, c.d), c.distance, 1e-5f);
}

}  // namespace
