// A thrown knife that strikes a stuck knife (or anything tagged "kin2"): it
// tumbles through the log and the game over follows 0.5 s later; taps held by a
// control throw nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "Script/Cut_Wood.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/ui/EventSystem.h"

using namespace vt;
using vt::test::Play;

namespace {

bool Shown(test::TestWorld& w, const char* panel) { return w.entity(panel)->activeSelf(); }

TEST(KnifeFailTest, StrikingAKnifeEndsTheLevelHalfASecondLater) {
  struct Case {
    const char* name;
    std::string logChildren;
    int throwsBefore;  // knives landed before the failing one
    int clashes;       // knife-on-knife sounds: each knife of the contact plays its own
  };
  const std::vector<Case> cases = {
      {"a stuck knife", "", 1, 2},
      {"an obstacle tagged kin2", R"({"use": "ObstacleKnife", "rotation": 0})", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    Play p(w, {.stage = "[3]", .logChildren = c.logChildren});
    ASSERT_TRUE(p.ok) << w.log();
    for (int i = 0; i < c.throwsBefore; ++i) {
      ASSERT_TRUE(p.WaitForKnife());
      ASSERT_TRUE(p.ThrowKnife());
    }
    ASSERT_TRUE(p.WaitForKnife());
    SoundManager::Instance->audiosource->Stop();
    kinfe* k = p.knife();
    ASSERT_EQ(p.Throw(), Play::Failed);
    const double struck = Time::time();
    EXPECT_TRUE(k->KinfeCollede);
    EXPECT_FALSE(k->answersTaps());
    EXPECT_FLOAT_EQ(k->body()->gravityScale(), 0.5f);
    EXPECT_TRUE(p.log().GetComponent<CircleCollider2D>()->isTrigger()) << "the failed knife falls through the log";
    EXPECT_EQ(Play::Count(Play::Sounds(), "knife/knife_clash"), c.clashes);
    const Vec3 from = k->entity().position();
    w.seconds(0.3);
    EXPECT_LT(k->entity().position().y, from.y - 0.5f) << "tumbling away";
    EXPECT_NE(k->entity().eulerAngles().z, 0);
    EXPECT_FALSE(Shown(w, "Over"));
    EXPECT_TRUE(Shown(w, "Play"));
    ASSERT_NE(LevelScript::instance.get(), nullptr);
    w.seconds(struck + 0.49 - Time::time());
    EXPECT_FALSE(Shown(w, "Over"));
    w.seconds(0.02);
    EXPECT_TRUE(Shown(w, "Over"));
    EXPECT_FALSE(Shown(w, "Play"));
    EXPECT_EQ(LevelScript::instance.get(), nullptr) << "the game over removed the level";
    EXPECT_GE(Play::Count(Play::Sounds(), "knife/game_over"), 1);
    EXPECT_EQ(Play::Count(Play::Sounds(), "knife/knife_clash"), c.clashes) << "at most once per knife";
  }
}

// The stage's last knife touches the log and a stuck knife in the same physics
// step: it counts as landed (the stage ends) and fails as well.
TEST(KnifeFailTest, FailedLastKnifeLeavesTheBrokenLogHidden) {
  test::TestWorld w;
  Play p(w, {.stage = "[2, 1]"});
  ASSERT_TRUE(p.ok) << w.log();
  ASSERT_TRUE(p.WaitForKnife());
  kinfe* first = p.knife();
  ASSERT_TRUE(p.ThrowKnife());
  ASSERT_TRUE(p.WaitForKnife());
  kinfe* last = p.knife();
  w.seconds(0.3);  // the log's bump is over
  // Over the stuck knife, its tip inside the log (the stuck one stopped just short of it).
  const Vec2 at = first->entity().position().xy() + Vec2{0, 0.06f};
  ASSERT_GT(at.y + 0.63f, p.log().position().y - 1.25f);
  last->body()->setPosition(at);
  Ref<kinfe> lastRef = last;
  for (int i = 0; i < 12 && lastRef && !last->KinfeCollede; ++i) w.frames(1);
  ASSERT_TRUE(lastRef && last->KinfeCollede);
  ASSERT_TRUE(p.level().OnMoush) << "the stage ended on it";
  Entity* broken = Cut_Wood::instance ? Cut_Wood::instance->gameObject() : nullptr;
  ASSERT_NE(broken, nullptr);
  EntityRef brokenRef = broken;
  w.seconds(0.2);
  ASSERT_TRUE(brokenRef);
  EXPECT_FALSE(broken->activeSelf()) << "the broken log never shows";
  EXPECT_EQ(broken->parent(), &p.log()) << "and stays with the level";
  EXPECT_TRUE(p.log().activeSelf()) << "the target log stays visible";
  w.seconds(0.4);
  EXPECT_TRUE(Shown(w, "Over"));
  w.frames(1);
  EXPECT_FALSE(brokenRef) << "removed with the live level";
}

TEST(KnifeFailTest, TapHeldByAControlThrowsNothing) {
  test::TestWorld w;
  Play p(w, {.stage = "[3]"});
  ASSERT_TRUE(p.ok) << w.log();
  ASSERT_TRUE(p.WaitForKnife());
  EventSystem::SetSelectedGameObject(w.entity("Home"));
  EXPECT_EQ(p.Throw(), Play::Flying) << "not thrown at all";
  EXPECT_LT(p.knife()->body()->velocity().length(), 1e-4f);
  EventSystem::SetSelectedGameObject(nullptr);
  EXPECT_EQ(p.Throw(), Play::Landed);
}

}  // namespace
