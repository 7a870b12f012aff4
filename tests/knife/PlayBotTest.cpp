// The knife bot's judgement of a throw: what it calls safe lands, what it
// calls unsafe strikes an obstacle, with the log standing or turning; and the
// bot, playing in the engine, wins every level of the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "Script/Ui_Maneger.h"
#include "app/KnifeBot.h"
#include "platform/core/Prefs.h"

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
      {"obstacle just beside it", 4, 0, true, false},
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

// Plays the level of stored index `level` in the engine with the bot as the
// player, starting `shift` frames late (so the physics steps fall elsewhere);
// the level's end, "won" or "lost", or where it stood when the game-time limit
// ran out.
std::string PlayOut(int level, const std::string& levels, int shift, double limit) {
  test::TestWorld w;
  if (!w.loadScene(test::PlayScene({.levals = levels}))) return "bad scene: " + w.log();
  Prefs::SetInt("level", level);
  w.frames(1 + shift);
  Ui_Maneger::Instance->StartGame();
  KnifeBot bot;
  Engine::get().addSystem(&bot, KnifeBot::kOrder);
  const double start = Time::time();
  std::string end;
  while (end.empty() && Time::time() - start < limit) {
    w.frames(1);
    if (w.entity("Win")->activeSelf()) end = "won";
    if (w.entity("Over")->activeSelf()) end = "lost";
  }
  if (end.empty())
    if (LevelScript* l = LevelScript::instance.get())
      end = "stuck in stage " + std::to_string(l->LiveStag + 1) + " with " + std::to_string(l->CreatedKnife.size()) +
            " marks left";
  Engine::get().removeSystem(&bot);
  return end;
}

// Every level the game lists can be won: the bot, which throws only when its
// knife will land, clears them all.
TEST(PlayBotTest, EveryLevelIsWonByTheBot) {
  std::string levels = "[";
  for (int i = 1; i <= 30; ++i)
    levels += std::string(i > 1 ? ", " : "") + "\"@Level" + (i < 10 ? "0" : "") + std::to_string(i) + "\"";
  levels += "]";
  for (int i = 0; i < 30; ++i)
    for (int shift : {0, 2, 5}) {
      SCOPED_TRACE("level " + std::to_string(i + 1) + ", " + std::to_string(shift) + " frames late");
      EXPECT_EQ(PlayOut(i, levels, shift, 120), "won");
    }
}

}  // namespace
