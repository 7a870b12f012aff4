// Stages of a level on the real templates and real physics: the knives-left
// column, the stage that ends on its n-th landed knife, the stage change and
// the win, and the log's turn per frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "Script/Cut_Wood.h"
#include "platform/core/Prefs.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using vt::test::Play;

namespace {

// Marks still standing in the column. The knife in hand has already taken its own, so a stage of 3
// starts with 2.
size_t Column(const Play& p) { return p.level().CreatedKnife.size(); }

// The live broken log, or null.
Entity* BrokenLog() {
  // A broken log destroyed in this frame still has its entity, so a pending removal is treated as
  // gone.
  Cut_Wood* c = Cut_Wood::instance.get();
  return c && !c->entity().removalPending() ? c->gameObject() : nullptr;
}

// Knives stuck in the log now (removals of this frame already done).
int Stuck(const Play& p) {
  int n = 0;
  // The log can carry other children, so only those tagged "kin" count, and those already marked
  // for removal do not.
  for (Entity* c : p.log().children()) n += c->tag == "kin" && !c->removalPending();
  return n;
}

// With n = 3 the column reads 2, 1, 0 while knives 1, 2, 3 are in hand, and LiveStag stays 0 until
// the third one lands. The second stage in the list keeps the level alive after that, so its state
// can still be read.
TEST(PlayStageTest, StageEndsOnItsNthLandedKnife) {
  for (int n : {1, 2, 3, 5}) {
    SCOPED_TRACE(n);
    test::TestWorld w;
    Play p(w, {.stage = "[" + std::to_string(n) + ", 2]"});
    ASSERT_TRUE(p.ok) << w.log();
    EXPECT_EQ(Column(p), static_cast<size_t>(n - 1)) << "the first ready knife takes one mark at once";
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(p.WaitForKnife());
      EXPECT_EQ(Column(p), static_cast<size_t>(n - i)) << "knife " << i << " in hand";
      EXPECT_EQ(p.level().LiveStag, 0);
      // Dividing by n + 1 keeps the landing spots apart: for n = 3 the log turns 90 degrees before
      // each throw, so no knife meets one already stuck.
      ASSERT_TRUE(p.ThrowAfterTurn(360.0f / (n + 1))) << "knife " << i << " lands";
      EXPECT_EQ(p.level().OnMoush, i == n) << "only the n-th landing ends the stage";
    }
    EXPECT_EQ(p.level().LiveStag, 1);
    // The knives are counted one frame after the landing, when the stage end has had time to
    // remove them.
    w.frames(1);
    EXPECT_EQ(Stuck(p), 0) << "the stage's knives, the last one too, are gone";
  }
}

TEST(PlayStageTest, ColumnStandsAtTheLeftInTheSkinInUse) {
  test::TestWorld w;
  // Set before the scene is built, because marks take their skin when they are made. Index 2 is
  // the third entry of the fixture's store, knife_5.
  Prefs::SetInt("selected", 2);
  Play p(w, {.stage = "[4]"});
  ASSERT_TRUE(p.ok) << w.log();
  // Four knives in the stage, less the one the ready knife took, leave three marks.
  ASSERT_EQ(Column(p), 3u);
  for (size_t i = 0; i < 3; ++i) {
    Entity* mark = p.level().CreatedKnife[i].get();
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->position().x, -2.0f, 1e-4f);
    EXPECT_NEAR(mark->position().y, -0.3f * i, 1e-4f) << "top first, 0.3 apart";
    EXPECT_EQ(mark->GetComponent<SpriteRenderer>()->sprite.name(), "knife/knife_5");
  }
}

// What the stage end leaves at each moment after the landing of the stage's last knife.
struct Moment {
  double after;       // seconds after the landing
  bool brokenLog;     // a broken log exists
  bool brokenShown;   // ... and is shown, free of the log
  bool logShown;      // the target log is shown
  // Compared only while a level is alive, as is onMoush; in rows after the level is gone the two
  // values are not checked.
  int column;         // knives-left marks
  // True from the landing that ends a stage until the next stage is laid out. After the last stage
  // it stays false.
  bool onMoush;
  bool winPanel;
};

// Rows come in pairs just before and just after a change, which pins each delay to a narrow
// window: the log is swapped for the broken one at about 0.05 s, the next stage starts at about 2
// s, the win panel opens at about 1 s, and the broken log goes at about 3.05 s.
TEST(PlayStageTest, StageChangeTimeline) {
  struct Case {
    const char* name;
    const char* stage;
    std::vector<Moment> moments;
  };
  const std::vector<Case> cases = {
      {"a stage follows", "[1, 3]",
       {{0.0, true, false, true, 0, true, false},
        {0.04, true, false, true, 0, true, false},
        {0.06, true, true, false, 0, true, false},
        {1.99, true, true, false, 0, true, false},
        {2.01, true, true, true, 2, false, false},  // 3 marks laid out, the next ready knife took one
        {3.04, true, true, true, 2, false, false},
        {3.06, false, false, true, 2, false, false}}},
      {"the last stage", "[1]",
       {{0.0, true, false, true, 0, false, false},
        {0.06, true, true, false, 0, false, false},
        {0.99, true, true, false, 0, false, false},
        {1.01, true, true, false, 0, false, true},
        {3.06, false, false, false, 0, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    Play p(w, {.stage = c.stage});
    ASSERT_TRUE(p.ok) << w.log();
    ASSERT_TRUE(p.WaitForKnife());
    ASSERT_TRUE(p.ThrowKnife());
    const double landed = Time::time();
    // Held by reference because the win removes the level and its log with it; an empty reference
    // then counts as "not shown".
    EntityRef log = &p.log();
    for (const Moment& m : c.moments) {
      SCOPED_TRACE(m.after);
      // Each wait is worked out from the landing time and not from the previous row, so frame
      // rounding does not add up. For the 2.01 row, after a check at 1.99, about 0.02 s is left to
      // run.
      w.seconds(landed + m.after - Time::time());
      Entity* broken = BrokenLog();
      EXPECT_EQ(broken != nullptr, m.brokenLog);
      if (broken) {
        EXPECT_EQ(broken->activeSelf(), m.brokenShown);
        // Both sides must agree: while hidden, the broken log still hangs on a parent, and once
        // shown it has none, so hiding the target log cannot hide it too.
        EXPECT_EQ(broken->parent() == nullptr, m.brokenShown) << "shown means detached from the log";
      }
      EXPECT_EQ(log && log->activeSelf(), m.logShown);
      if (LevelScript* l = LevelScript::instance.get()) {
        EXPECT_EQ(Column(p), static_cast<size_t>(m.column));
        EXPECT_EQ(l->OnMoush, m.onMoush);
      }
      EXPECT_EQ(w.entity("Win")->activeSelf(), m.winPanel);
    }
  }
}

TEST(PlayStageTest, BrokenLogFliesApartInThreePieces) {
  test::TestWorld w;
  // A second stage follows, so no win removes the level while the pieces are in flight.
  Play p(w, {.stage = "[1, 1]"});
  ASSERT_TRUE(p.ok) << w.log();
  ASSERT_TRUE(p.WaitForKnife());
  ASSERT_TRUE(p.ThrowKnife());
  Entity* broken = BrokenLog();
  ASSERT_NE(broken, nullptr);
  ASSERT_EQ(broken->childCount(), 3u);
  // Taken at the landing, before the pieces move, as the point their flight is measured from.
  const Vec2 at = broken->position().xy();
  w.seconds(0.5);
  // Half a second is well inside the broken log's life of about three seconds, so the same entity
  // must still be there for its children to be read.
  ASSERT_EQ(BrokenLog(), broken);
  // The side each piece flies to: the first two left, the third right. Multiplying by the sign
  // lets one check serve both, so a piece at -0.4 with sign -1 gives 0.4.
  const float dx[3] = {-1, -1, 1};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Entity* piece = broken->GetChild(i);
    EXPECT_EQ(piece->tag, "CutWood");
    const Vec2 d = piece->position().xy() - at;
    EXPECT_GT(d.x * dx[i], 0.1f) << "pushed sideways";
    EXPECT_NE(piece->eulerAngles().z, broken->eulerAngles().z) << "and turning";
  }
}

TEST(PlayStageTest, WinComesOnceOneSecondAfterTheLastKnife) {
  test::TestWorld w;
  Play p(w, {.stage = "[1, 2]"});
  ASSERT_TRUE(p.ok) << w.log();
  // One knife for the first stage and two for the second. The second throw needs no turn, since
  // the stage change has cleared the log; the third turns 120 degrees to miss the knife before it.
  for (float turn : {0.0f, 0.0f, 120.0f}) {
    ASSERT_TRUE(p.WaitForKnife());
    ASSERT_TRUE(p.ThrowAfterTurn(turn));
  }
  // The win is flagged at the landing itself, while the panel and the clip wait for the delay.
  EXPECT_TRUE(Wood::instance->Level_Win);
  const double landed = Time::time();
  w.seconds(0.99);
  EXPECT_TRUE(w.entity("Play")->activeSelf());
  EXPECT_FALSE(w.entity("Win")->activeSelf());
  // Empties the list of started clips, so the throws' own sounds are gone and what follows belongs
  // to the win.
  SoundManager::Instance->audiosource->Stop();
  w.seconds(landed + 1.01 - Time::time());
  EXPECT_TRUE(w.entity("Win")->activeSelf());
  EXPECT_FALSE(w.entity("Play")->activeSelf());
  EXPECT_EQ(LevelScript::instance.get(), nullptr) << "the live level is gone";
  EXPECT_EQ(Play::Count(Play::Sounds(), "knife/level_win"), 1);
  EXPECT_TRUE(w.entity("Confetti")->GetComponent<ParticleSystem>()->isPlaying());
  // Runs on past the win, so a win handled again in later frames would show as a second clip.
  w.seconds(0.2);
  EXPECT_EQ(Play::Count(Play::Sounds(), "knife/level_win"), 1) << "once per won level";
}

TEST(PlayStageTest, LogTurnsAFixedStepPerFrame) {
  struct Case {
    bool left, right;
    float perFrame;
  };
  // One flag alone gives the direction, left being positive; with both or neither set the log
  // stands still.
  const std::vector<Case> cases = {{true, false, 1.5f}, {false, true, -1.5f}, {true, true, 0}, {false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + std::to_string(c.right));
    // The same 40 frames last five times longer at 1/60 s than at 1/300 s, yet both must give 60
    // degrees for the left case, 40 times 1.5.
    for (double dt : {1.0 / 300, 1.0 / 60}) {
      test::TestWorld w(dt);
      Play p(w, {.stage = "[3]", .speed = 1.5f, .left = c.left, .right = c.right});
      ASSERT_TRUE(p.ok) << w.log();
      const float before = p.log().localEulerAngles().z;
      w.frames(40);
      EXPECT_NEAR(p.log().localEulerAngles().z - before, 40 * c.perFrame, 1e-3f) << "frame time plays no part";
    }
  }
}

TEST(PlayStageTest, AppearAnimationRunsAtEachStageStart) {
  test::TestWorld w;
  Play p(w, {.stage = "[1, 1]"});
  ASSERT_TRUE(p.ok) << w.log();
  // A short way into the animation the scale must already have left its starting 0.7; 0.4 s later
  // it has to have settled at 1.
  w.seconds(0.1);
  EXPECT_GT(p.log().localScale().x, 0.7f);
  w.seconds(0.4);
  EXPECT_NEAR(p.log().localScale().x, 1.0f, 1e-4f) << "0.7, up to 1.1, back to 1";
  ASSERT_TRUE(p.WaitForKnife());
  ASSERT_TRUE(p.ThrowKnife());
  // Ends just after the second stage appears, about 2 s from the landing, so the scale is caught
  // still near its start. A much longer wait would find the log fully grown.
  w.seconds(2.01);
  EXPECT_TRUE(p.log().activeSelf());
  EXPECT_LT(p.log().localScale().x, 0.8f) << "shown again small";
  w.seconds(0.5);
  EXPECT_NEAR(p.log().localScale().x, 1.0f, 1e-4f);
}

TEST(PlayStageTest, StageListsThatCannotEndAreReported) {
  struct Case {
    const char* stage;
    const char* error;  // the one error line
  };
  // Stages are numbered from 1 in the messages, so the 0 at index 1 of [3, 0, 2] is reported as
  // stage 2.
  const std::vector<Case> cases = {
      {"[]", "error LevelScript on /TestLevel: no stages, so the level cannot end"},
      {"[3, 0, 2]", "error LevelScript on /TestLevel: stage 2 has 0 knives, so it cannot end"},
      {"[-1]", "error LevelScript on /TestLevel: stage 1 has -1 knives, so it cannot end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    test::TestWorld w;
    Play p(w, {.stage = c.stage});
    ASSERT_TRUE(p.ok) << w.log();
    w.seconds(0.5);
    // Compares the whole log, so a message repeated each frame or a further error line fails as
    // well.
    EXPECT_EQ(w.log(), std::string(c.error) + "\n");
  }
}

}  // namespace
