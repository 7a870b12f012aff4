// The stage dots of the play panel: one per stage of the live level, centred,
// the cleared ones filled, the current one larger, the last drawn as the boss
// stage (in the boss colour on a boss level).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "Script/StageDots.h"
#include "platform/ui/Image.h"

using namespace vt;
using vt::test::Play;

namespace {

// Builds the text for LevelDesign::entities, which is pasted after the scene's last entity and so
// must start with a comma. For two dots the list becomes "Dot0", "Dot1", with one Image child for
// each name.
std::string DotsEntity(int dots) {
  std::string list, children;
  for (int i = 0; i < dots; ++i) {
    const std::string n = "Dot" + std::to_string(i);
    // The separator goes before each name but the first, so the JSON list has no stray comma at
    // either end.
    list += std::string(i ? ", " : "") + "\"" + n + "\"";
    children += std::string(i ? ", " : "") + R"({"name": ")" + n + R"(", "components": [{"type": "Image"}]})";
  }
  return R"(, {"name": "Dots", "components": [{"type": "StageDots", "Dots": [)" + list +
         R"(], "DotSprite": "knife/ui/stage_dot", "BossSprite": "knife/ui/stage_boss", "spacing": 50}],
     "children": [)" + children + "]}";
}

// Looks the entity up by name on each call and keeps no pointer to it. Dot i is child i, which
// matches the order of the list.
struct Dots {
  test::TestWorld& w;
  StageDots& dots() const { return *w.entity("Dots")->GetComponent<StageDots>(); }
  Entity& dot(int i) const { return *w.entity("Dots")->GetChild(i); }
  Image& image(int i) const { return *dot(i).GetComponent<Image>(); }
  int shown() const {
    int n = 0;
    for (Entity* d : w.entity("Dots")->children()) n += d->activeSelf();
    return n;
  }
};

TEST(StageDotsTest, OneDotPerStageFollowingTheProgress) {
  test::TestWorld w;
  // Four dots for three stages, so the spare one has to be hidden.
  Play p(w, {.stage = "[1, 1, 1]", .entities = DotsEntity(4)});
  ASSERT_TRUE(p.ok) << w.log();
  Dots d{w};
  w.frames(1);
  EXPECT_EQ(d.shown(), 3);
  // With a spacing of 50 the three dots stand at -50, 0 and 50; the hidden fourth plays no part in
  // the centring.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.dot(i).localPosition().x, 50.0f * (i - 1)) << "centred";
  EXPECT_EQ(d.image(0).sprite.name(), "knife/ui/stage_dot");
  EXPECT_EQ(d.image(2).sprite.name(), "knife/ui/stage_boss") << "the last stage";
  EXPECT_EQ(d.image(0).color, d.dots().Current);
  EXPECT_GT(d.dot(0).localScale().x, d.dot(1).localScale().x) << "the stage being played stands out";
  EXPECT_EQ(d.image(1).color, d.dots().Ahead);

  ASSERT_TRUE(p.WaitForKnife());
  ASSERT_TRUE(p.ThrowKnife());
  w.frames(1);
  // The stage counts as cleared right after its last landing, so the second dot is already current
  // while the change to the next stage is still running.
  EXPECT_EQ(StageDots::ClearedCount(), 1);
  EXPECT_EQ(d.image(0).color, d.dots().Cleared);
  EXPECT_EQ(d.image(1).color, d.dots().Current);
  for (int turn : {120, 120}) {
    ASSERT_TRUE(p.WaitForKnife());
    ASSERT_TRUE(p.ThrowAfterTurn(static_cast<float>(turn)));
  }
  w.frames(1);
  // After the last stage no dot is current any more: the count equals the number of stages and
  // each shown dot is filled.
  EXPECT_EQ(StageDots::ClearedCount(), 3) << "all cleared with the level";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.image(i).color, d.dots().Cleared);
  // The win removes the level about 1 s after the last landing, and 1.2 s goes just past that.
  w.seconds(1.2);
  EXPECT_EQ(d.shown(), 0) << "no level, no dots";
  EXPECT_EQ(w.log().find("error"), std::string::npos) << w.log();
}

TEST(StageDotsTest, BossLevelColoursItsLastStage) {
  test::TestWorld w;
  // The BossLog component on the level is what sets this case apart. Stage two still lies ahead,
  // but its dot takes BossColor in place of the Ahead colour, while the first dot keeps Current.
  Play p(w, {.stage = "[1, 1]", .levelComponents = R"(, {"type": "BossLog", "bonus": 10})", .entities = DotsEntity(2)});
  ASSERT_TRUE(p.ok) << w.log();
  Dots d{w};
  w.frames(1);
  EXPECT_EQ(d.image(1).color, d.dots().BossColor);
  EXPECT_EQ(d.image(0).color, d.dots().Current);
}

TEST(StageDotsTest, TooFewDotsForTheStagesGivesOneErrorLine) {
  test::TestWorld w;
  Play p(w, {.stage = "[1, 1, 1]", .entities = DotsEntity(2)});
  ASSERT_TRUE(p.ok) << w.log();
  // Several frames, so that an error written on each update would appear more than once.
  w.frames(3);
  const std::string log = w.log();
  EXPECT_NE(log.find("error StageDots on /Dots: 2 dots for a level of 3 stages"), std::string::npos) << log;
  // Searches again from one character past the first "error"; finding nothing means there was a
  // single one.
  EXPECT_EQ(log.find("error", log.find("error") + 1), std::string::npos) << "once";
  // The shortage does not blank the row: both dots that exist are still shown.
  EXPECT_EQ(Dots{w}.shown(), 2);
}

}  // namespace
