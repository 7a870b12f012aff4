// Screens and level flow of the knife game: which panel shows, which level
// copy is live and what "level" holds after each operation.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "Script/Level_Maneger.h"
#include "Script/Ui_Maneger.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Three level templates L0..L2; after the last one the game goes on from L1.
const char* kFlowScene = R"({
  "templates": [{"name": "L0"}, {"name": "L1"}, {"name": "L2"}],
  "entities": [
    {"name": "LevelManager", "components": [{"type": "Level_Maneger", "levals": ["@L0", "@L1", "@L2"], "repeatFrom": 1}]},
    {"name": "UiManager", "components": [{"type": "Ui_Maneger", "HomePanel": "/Home", "PlayPanle": "/Play",
      "GameOverPanel": "/Over", "Winpanal": "/Win", "storemaneger": "/Store",
      "Appleltext": "/Apples", "levelshow": "/Caption"}]},
    {"name": "Home"}, {"name": "Play"}, {"name": "Over"}, {"name": "Win"}, {"name": "Store"},
    {"name": "Caption", "components": [{"type": "Text", "text": "LEVEL : ?"}]},
    {"name": "Apples", "components": [{"type": "Text"}]}
  ]
})";

// The entity names of the panels in the flow scene; ShownPanels reports only these.
const std::vector<std::string> kPanels = {"Home", "Play", "Over", "Win", "Store"};

// Runs "ui:Method" on the screen manager or "lm:Method" on the level manager.
void RunOp(const std::string& op) {
  // Any prefix other than "ui:" selects the level manager. Both sides are cast to Component*
  // because the two pointer types have no common type of their own.
  Component* target = op.rfind("ui:", 0) == 0 ? static_cast<Component*>(Ui_Maneger::Instance.get())
                                              : static_cast<Component*>(Level_Maneger::instance.get());
  ASSERT_NE(target, nullptr) << op;
  // Dropping three characters turns "ui:Home" into "Home", which is then looked up among the
  // registered methods, so a missing name fails here and not at compile time. A failed assertion
  // leaves only this function; the calling test goes on.
  ASSERT_TRUE(target->type().call(*target, op.substr(3))) << "no method " << op;
}

std::set<std::string> ShownPanels(test::TestWorld& w) {
  std::set<std::string> shown;
  // A panel the scene does not have is skipped and counts as not shown.
  for (auto& p : kPanels)
    if (Entity* e = w.entity(p); e && e->activeSelf()) shown.insert(p);
  return shown;
}

// Names of the live copies of level templates, one entry per copy.
std::multiset<std::string> LiveLevels() {
  std::multiset<std::string> live;
  World::get().forEachEntity([&](Entity& e) {
    // Takes root entities with a two-character name starting with L, which fits L0 to L2 but not
    // LevelManager. A level already waiting for removal is left out, so a replacement counts as
    // one.
    if (e.isLive() && !e.removalPending() && !e.parent() && e.name.size() == 2 && e.name[0] == 'L') live.insert(e.name);
  });
  return live;
}

// Needs a scene with a Caption entity that has a Text.
std::string Caption(test::TestWorld& w) { return w.entity("Caption")->GetComponent<Text>()->text; }

// One row of the table: the operations run in order, then the panels and live levels must match
// exactly, so a panel left open or a second level copy fails the row.
struct FlowCase {
  const char* name;
  int storedLevel;  // "level" before the operations; -1: absent
  std::vector<std::string> ops;
  std::set<std::string> shown;
  std::multiset<std::string> live;
  int levelAfter;
  const char* caption;  // null: not checked
};

TEST(FlowTest, ScreenStateTable) {
  // The caption shows the stored level plus one. Past the last template the choice goes round L1
  // and L2: from stored level 3, the next level is 4, its template is 1 + (4 - 3) % 2 = 2, and the
  // caption reads 5. The stored number itself keeps growing and is not wrapped.
  const std::vector<FlowCase> cases = {
      {"start", -1, {}, {"Home"}, {}, 0, "LEVEL : ?"},
      {"play on a fresh store", -1, {"ui:StartGame"}, {"Play"}, {"L0"}, 0, "LEVEL : 1"},
      {"store", -1, {"ui:Store"}, {"Store"}, {}, 0, nullptr},
      {"store and back", -1, {"ui:Store", "lm:backbutton"}, {"Home"}, {}, 0, nullptr},
      {"home removes the live level", -1, {"ui:StartGame", "ui:Home"}, {"Home"}, {}, 0, nullptr},
      {"play again after home builds one copy", -1, {"ui:StartGame", "ui:Home", "ui:StartGame"}, {"Play"}, {"L0"}, 0,
       "LEVEL : 1"},
      {"play twice builds one copy", -1, {"ui:StartGame", "ui:StartGame"}, {"Play"}, {"L0"}, 0, "LEVEL : 1"},
      {"building while live replaces", -1, {"ui:StartGame", "lm:CreateLeval"}, {"Play"}, {"L0"}, 0, "LEVEL : 1"},
      {"home button removes the level", -1, {"ui:StartGame", "lm:homebtn"}, {"Home"}, {}, 0, nullptr},
      {"win", -1, {"ui:StartGame", "lm:LevelWin"}, {"Win"}, {}, 0, nullptr},
      {"game over", -1, {"ui:StartGame", "lm:GameOver"}, {"Over"}, {}, 0, nullptr},
      {"level clear", -1, {"ui:StartGame", "ui:LevelClear"}, {"Win"}, {}, 0, nullptr},
      {"next level", -1, {"ui:StartGame", "lm:LevelWin", "ui:NextLevel"}, {"Play"}, {"L1"}, 1, "LEVEL : 2"},
      {"replay after a win", -1, {"ui:StartGame", "lm:LevelWin", "lm:Restart"}, {"Play"}, {"L0"}, 0, "LEVEL : 1"},
      {"restart after a game over", -1, {"ui:StartGame", "lm:GameOver", "ui:Restart"}, {"Play"}, {"L0"}, 0,
       "LEVEL : 1"},
      {"skip after a game over", -1, {"ui:StartGame", "lm:GameOver", "lm:levelskipad"}, {"Play"}, {"L1"}, 1,
       "LEVEL : 2"},
      {"skip while a level is live", 1, {"ui:StartGame", "lm:levelskipad"}, {"Play"}, {"L2"}, 2, "LEVEL : 3"},
      {"skip on the home screen shows only play", -1, {"lm:levelskipad"}, {"Play"}, {"L1"}, 1, "LEVEL : 2"},
      {"skip on the win panel hides it", -1, {"ui:StartGame", "lm:LevelWin", "lm:levelskipad"}, {"Play"}, {"L1"}, 1,
       "LEVEL : 2"},
      {"skip in the store", -1, {"ui:Store", "lm:levelskipad"}, {"Play"}, {"L1"}, 1, "LEVEL : 2"},
      {"next during play replaces the level", -1, {"ui:StartGame", "ui:NEXTCLICK"}, {"Play"}, {"L1"}, 1,
       "LEVEL : 2"},
      {"restart during play replaces the level", -1, {"ui:StartGame", "ui:restarAD"}, {"Play"}, {"L0"}, 0,
       "LEVEL : 1"},
      {"next on the home screen", -1, {"ui:NEXTCLICK"}, {"Play"}, {"L1"}, 1, "LEVEL : 2"},
      {"replay from the game-over panel", -1, {"ui:StartGame", "lm:GameOver", "lm:Restart"}, {"Play"}, {"L0"}, 0,
       "LEVEL : 1"},
      {"home button on the win panel", -1, {"ui:StartGame", "lm:LevelWin", "lm:homebtn"}, {"Home"}, {}, 0, nullptr},
      {"store back from a stray panel", -1, {"ui:StartGame", "lm:LevelWin", "lm:backbutton"}, {"Home"}, {}, 0,
       nullptr},
      {"level raised by the other game", 1, {"ui:StartGame"}, {"Play"}, {"L1"}, 1, "LEVEL : 2"},
      {"next after the last template repeats from L1", 2, {"ui:StartGame", "lm:LevelWin", "ui:NextLevel"}, {"Play"},
       {"L1"}, 3, "LEVEL : 4"},
      {"and goes on in turn", 3, {"ui:StartGame", "lm:LevelWin", "ui:NextLevel"}, {"Play"}, {"L2"}, 4, "LEVEL : 5"},
      {"skip past the last template", 2, {"ui:StartGame", "lm:GameOver", "lm:levelskipad"}, {"Play"}, {"L1"}, 3,
       "LEVEL : 4"},
      {"play far past the end", 40, {"ui:StartGame"}, {"Play"}, {"L2"}, 40, "LEVEL : 41"},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    // Written before the scene loads, so the managers find it when they start. With -1 the key
    // stays absent, which tests the first run of the game.
    if (c.storedLevel >= 0) Prefs::SetInt("level", c.storedLevel);
    ASSERT_TRUE(w.loadScene(kFlowScene)) << w.log();
    w.frames(1);
    for (auto& op : c.ops) {
      RunOp(op);
      // A frame after each operation lets removals finish, as they would between two taps of a
      // player.
      w.frames(1);
    }
    EXPECT_EQ(ShownPanels(w), c.shown);
    EXPECT_EQ(LiveLevels(), c.live);
    EXPECT_EQ(Prefs::GetInt("level"), c.levelAfter);
    if (c.caption) {
      EXPECT_EQ(Caption(w), c.caption);
    }
    // Operations called from an unusual screen must not log anything either.
    EXPECT_EQ(w.log(), "");
  }
}

TEST(FlowTest, PanelNamesMatchExactly) {
  // The names with an empty set are unknown to the screen manager, among them one in lower case
  // and one with a leading space.
  const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
      {"HOMEPANEL", {"Home"}}, {"PLAYPANEL", {"Play"}}, {"OVERPANEL", {"Over"}},
      {"GOVERPANEL", {}},      {"WINPANEL", {"Win"}},   {"STOREMANEGER", {"Store"}},
      {"SETTINGPANAL", {}},    {"homepanel", {}},       {" HOMEPANEL", {}},
      {"", {}},
  };
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kFlowScene)) << w.log();
  w.frames(1);
  for (auto& [arg, shown] : cases) {
    SCOPED_TRACE(arg);
    // Each case starts with the win panel open, so an unknown name passes only if the call hides
    // that panel too and does not simply return.
    Ui_Maneger::Instance->panelmanage("WINPANEL");
    Ui_Maneger::Instance->panelmanage(arg);
    EXPECT_EQ(ShownPanels(w), shown);
  }
}

TEST(FlowTest, StartAsksForTheFrameRateAndLabelFollowsApples) {
  test::TestWorld w;
  // A value other than 300, so the rate read below must have been set by the scene as it started.
  Time::setTargetFrameRate(60);
  Prefs::SetInt("apple", 4);
  ASSERT_TRUE(w.loadScene(kFlowScene)) << w.log();
  w.frames(1);
  EXPECT_EQ(Time::targetFrameRate(), 300);
  Text* apples = w.entity("Apples")->GetComponent<Text>();
  EXPECT_EQ(apples->text, "4");
  Prefs::SetInt("apple", 5);  // an apple cut
  // One frame is enough because the label follows the stored count and needs no call from whatever
  // changed it.
  w.frames(1);
  EXPECT_EQ(apples->text, "5");
}

TEST(FlowTest, AddToAppleCountAddsToTheStoredCount) {
  test::TestWorld w;
  Prefs::SetInt("apple", 5);
  ASSERT_TRUE(w.loadScene(kFlowScene)) << w.log();
  w.frames(1);
  // The manager's own copy is filled from the store when it starts, and is out of date as soon as
  // something else writes the store.
  EXPECT_EQ(Level_Maneger::instance->appleCount, 5);
  Prefs::SetInt("apple", 9);  // four apples cut since
  // 9 + 3 gives 12; adding to the manager's old copy would give 5 + 3 = 8 and lose the four apples
  // cut in between.
  Level_Maneger::instance->AddToAppleCount(3);
  EXPECT_EQ(Prefs::GetInt("apple"), 12);
  EXPECT_EQ(Level_Maneger::instance->appleCount, 12);
  Prefs::SetInt("apple", INT_MAX - 1);
  // INT_MAX - 1 + 5 does not fit in an int, so the count has to stop at the largest value.
  Level_Maneger::instance->AddToAppleCount(5);
  EXPECT_EQ(Prefs::GetInt("apple"), INT_MAX);
}

TEST(FlowTest, TemplateChoiceAfterTheLast) {
  struct Case {
    int repeatFrom;
    int level;
    int expected;  // template index
  };
  // With three templates, levels 0 to 2 use their own one and later levels go round from
  // repeatFrom: for 1 and level 5 that is 1 + (5 - 3) % 2 = 1, for 0 and level 7 it is (7 - 3) % 3
  // = 1. A repeatFrom of 9 acts like the last index, 2, and -4 acts like 0. A negative level gets
  // the first template.
  const std::vector<Case> cases = {
      {1, 0, 0},  {1, 2, 2},  {1, 3, 1},       {1, 4, 2},        {1, 5, 1},  {1, -1, 0},
      {1, INT_MAX, 1 + (INT_MAX - 3) % 2},     {0, 3, 0},        {0, 7, 1},  {2, 9, 2},
      {9, 3, 2},  {-4, 4, 1},
  };
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kFlowScene)) << w.log();
  // No frame is run, since the choice needs only the loaded template list and repeatFrom.
  Level_Maneger& lm = *Level_Maneger::instance;
  for (const Case& c : cases) {
    lm.repeatFrom = c.repeatFrom;
    // Compares pointers, so the answer has to be the template in the list and not a copy of it.
    EXPECT_EQ(lm.levelTemplate(c.level), lm.levals[c.expected].get())
        << "repeatFrom " << c.repeatFrom << ", level " << c.level;
  }
}

TEST(FlowTest, LevelAtTheLargestStoredValueStaysThere) {
  test::TestWorld w;
  // The next level would be INT_MAX + 1, which an int cannot hold, so the stored value has to stay
  // where it is.
  Prefs::SetInt("level", INT_MAX);
  ASSERT_TRUE(w.loadScene(kFlowScene)) << w.log();
  w.frames(1);
  RunOp("ui:NextLevel");
  w.frames(1);
  EXPECT_EQ(Prefs::GetInt("level"), INT_MAX);
  // Checks only that one level was built; which template it comes from is covered by the table of
  // template choices.
  EXPECT_EQ(LiveLevels().size(), 1u);
  // The caption is one more than the stored level and here exceeds an int, so the sum has to be
  // made in a wider type.
  EXPECT_EQ(Caption(w), "LEVEL : 2147483648");
}

TEST(FlowTest, NoTemplatesGivesOneErrorLine) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "LevelManager", "components": [{"type": "Level_Maneger"}]},
    {"name": "UiManager", "components": [{"type": "Ui_Maneger", "PlayPanle": "/Play"}]},
    {"name": "Play"}]})"))
      << w.log();
  w.frames(1);
  RunOp("ui:StartGame");
  w.frames(1);
  // The message counts levels from one, like the caption, so stored level 0 is reported as level
  // 1. The play panel must still open although nothing could be built.
  EXPECT_EQ(Log::captured(), std::vector<std::string>{"error No level template to build for level 1"});
  EXPECT_TRUE(w.entity("Play")->activeSelf());
}

TEST(FlowTest, ManagersWithoutEachOtherDoNotFail) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "UiManager", "components": [{"type": "Ui_Maneger"}]}]})"))
      << w.log();
  w.frames(1);
  // The scene has no level manager and its screen manager has no panels set, so each of these
  // methods meets empty references. Operations with "lm:" cannot be used here, as RunOp would find
  // no target.
  for (const char* op : {"ui:StartGame", "ui:NextLevel", "ui:Restart", "ui:LevelClear", "ui:Home", "ui:Store"}) RunOp(op);
  w.frames(1);
  EXPECT_EQ(w.log(), "");
}

}  // namespace

namespace {

// Every button of the knife scene calls a method its target really has, with
// the kind of argument that method takes.
TEST(FlowTest, SceneButtonsReachTheirMethods) {
  test::TestWorld w;
  // Loads the game's own scene file, so renaming a method that a button calls by name is caught
  // here.
  ASSERT_TRUE(SceneLoader::loadFile(Assets::path("scenes/knife.json"))) << w.log();
  size_t calls = 0;
  for (Button* b : Button::all()) {
    for (const ButtonCall& call : b->onClick) {
      SCOPED_TRACE(b->entity().path() + " -> " + call.method);
      Entity* target = call.target.get();
      ASSERT_NE(target, nullptr);
      const MethodInfo* found = nullptr;
      // Keeps the first component that has a method of this name and ignores any later one.
      for (auto& c : target->components())
        if (!found) found = c->type().method(call.method);
      ASSERT_NE(found, nullptr);
      // The number stands for the kind of argument and not for how many there are: 0 for none, 1
      // for an int and 2 for a string.
      const int arity = std::holds_alternative<int>(call.arg) ? 1 : std::holds_alternative<std::string>(call.arg) ? 2 : 0;
      EXPECT_EQ(found->arity, arity);
      ++calls;
    }
  }
  // Without this, a scene with no buttons or no calls would pass with nothing checked.
  EXPECT_GT(calls, 0u);
  EXPECT_EQ(w.log(), "");
}

}  // namespace

namespace {

// The celebration effects of a win stop when the next level starts; a skip
// leaves them alone.
TEST(FlowTest, NextLevelStopsTheCelebration) {
  for (const char* op : {"ui:NEXTCLICK", "lm:levelskipad"}) {
    SCOPED_TRACE(op);
    test::TestWorld w;
    // Both effects have playOnAwake off, so they emit only because the test plays them. The screen
    // manager has no panels, as only the effects matter here.
    ASSERT_TRUE(w.loadScene(R"({"templates": [{"name": "L0"}, {"name": "L1"}], "entities": [
      {"name": "LevelManager", "components": [{"type": "Level_Maneger", "levals": ["@L0", "@L1"],
        "ParticleSystem1": "/Fx1", "ParticleSystem2": "/Fx2"}]},
      {"name": "UiManager", "components": [{"type": "Ui_Maneger"}]},
      {"name": "Fx1", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
      {"name": "Fx2", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]})"))
        << w.log();
    w.frames(1);
    Level_Maneger& lm = *Level_Maneger::instance;
    lm.ParticleSystem1->Play();
    lm.ParticleSystem2->Play();
    w.frames(1);
    RunOp(op);
    const bool stops = std::string(op) == "ui:NEXTCLICK";
    // Checked without running another frame, so the stop has to take effect within the call. It
    // asks about emission because particles already in the air may outlive a stop.
    EXPECT_EQ(lm.ParticleSystem1->isEmitting(), !stops);
    EXPECT_EQ(lm.ParticleSystem2->isEmitting(), !stops);
  }
}

}  // namespace
