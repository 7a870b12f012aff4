// Host commands and buttons at odd moments, on the real level templates: a
// level built while one is live replaces it, so there is never a second ready
// knife to run into the first, nothing ends the level without a tap, and
// nothing keeps turning behind the home screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "platform/core/Prefs.h"

using namespace vt;
using vt::test::Play;

namespace {

template <class T>
int LiveCount() {
  int n = 0;
  World::get().forEachComponent([&](Component& c) {
    if (dynamic_cast<T*>(&c) && c.entity().isLive() && !c.entity().removalPending()) ++n;
  });
  return n;
}

bool Shown(test::TestWorld& w, const char* panel) { return w.entity(panel)->activeSelf(); }

TEST(OddMomentsTest, BuildingDuringPlayReplacesTheLiveLevel) {
  struct Case {
    const char* name;
    std::function<void()> op;
    int levelAfter;
  };
  const std::vector<Case> cases = {
      {"NEXTCLICK", [] { Ui_Maneger::Instance->NEXTCLICK(); }, 1},
      {"RESTARTAD", [] { Ui_Maneger::Instance->restarAD(); }, 0},
      {"LEVELSKIP", [] { Level_Maneger::instance->levelskipad(); }, 1},
      {"play pressed again", [] { Ui_Maneger::Instance->StartGame(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    Play p(w, {.stage = "[3]", .speed = 1, .levals = R"(["@TestLevel", "@TestLevel"])"});
    ASSERT_TRUE(p.ok) << w.log();
    ASSERT_TRUE(p.WaitForKnife());
    c.op();
    w.frames(2);
    EXPECT_EQ(LiveCount<LevelScript>(), 1);
    EXPECT_EQ(LiveCount<kinfe>(), 1) << "one ready knife";
    EXPECT_EQ(Prefs::GetInt("level"), c.levelAfter);
    w.seconds(3);  // no tap
    EXPECT_FALSE(Shown(w, "Over")) << "nothing ends the level without a tap";
    EXPECT_TRUE(Shown(w, "Play"));
    ASSERT_TRUE(p.WaitForKnife());
    EXPECT_TRUE(p.ThrowKnife()) << "the new level plays";

    Ui_Maneger::Instance->Home();
    w.frames(2);
    EXPECT_EQ(LiveCount<LevelScript>(), 0) << "nothing is left turning behind the home screen";
    EXPECT_TRUE(Shown(w, "Home"));
    EXPECT_FALSE(Shown(w, "Play"));
  }
}

}  // namespace
