// The weapon store's category tabs on the real scene: one selected tab, its
// panel shown and scrolled, the other tabs off, and a second tap on the
// selected tab doing nothing at all.
#include "HomeScene.h"
#include "platform/ui/ScrollRect.h"

using namespace vt;
using sandbox_test::HomeScene;

namespace {

// panels(), tabs() and selected() describe the store in the same three-digit form, one digit per
// category, so one expected string such as "001" checks what is visible, what is lit and what the
// store has recorded.
struct StoreTabs : HomeScene {
  const std::string root = "GamePlayPanel/Home/StoreRoot/Store/";
  void open() {
    start();
    click("StartGame");
    w.frames(1);
    click("OpenStore");
    w.seconds(0.6);
  }
  // Which panels show and which tabs are lit, as "100" for category 0.
  std::string panels() {
    std::string s;
    for (int i = 0; i < 3; ++i) s += find(root + "ScrollView/Category" + std::to_string(i))->activeSelf() ? '1' : '0';
    return s;
  }
  std::string tabs() {
    std::string s;
    for (int i = 0; i < 3; ++i) s += picture(root + "Tab" + std::to_string(i)) == "sandbox/ui/tab_on" ? '1' : '0';
    return s;
  }
  std::string selected() {
    std::string s;
    for (bool b : store().IsSelectCat) s += b ? '1' : '0';
    return s;
  }
  // The scroll view moves only its content entity, so this must change along with the visible
  // panel.
  Entity* scrolled() { return find(root + "ScrollView")->GetComponent<ScrollRect>()->content.get(); }
};

}  // namespace

TEST_F(StoreTabs, SwitchingShowsAndScrollsOnlyTheChosenPanel) {
  open();
  EXPECT_EQ(panels(), "100");
  EXPECT_EQ(tabs(), "100");
  EXPECT_EQ(selected(), "100");
  EXPECT_EQ(scrolled(), find(root + "ScrollView/Category0"));
  struct Step {
    int tab;
    const char* state;  // panels, tabs and selection alike
    bool sound;
  };
  // The repeated 2 and the repeated 0 are second taps on the selected tab: same state, no sound.
  for (Step s : {Step{2, "001", true}, Step{2, "001", false}, Step{1, "010", true}, Step{0, "100", true},
                 Step{0, "100", false}}) {
    SCOPED_TRACE("tab " + std::to_string(s.tab));
    // Comes before each tap, so that a pitch heard afterwards belongs to this tap.
    quiet();
    click("SelectCAT", s.tab);
    EXPECT_EQ(panels(), s.state);
    EXPECT_EQ(tabs(), s.state);
    EXPECT_EQ(selected(), s.state);
    EXPECT_EQ(scrolled(), find(root + "ScrollView/Category" + std::to_string(s.tab)));
    EXPECT_EQ(heardPitch("0.5"), s.sound) << "the category sound, only on a change";
    if (s.sound) { EXPECT_EQ(SoundController::Instance->aSource->clip.name(), "sandbox/category"); }
  }
}

TEST_F(StoreTabs, EverySceneStartsOnTheFirstTab) {
  open();
  click("SelectCAT", 2);
  // Loads the scene again with tab 2 still chosen; the choice must not carry over.
  start();
  click("StartGame");
  w.frames(1);
  EXPECT_EQ(panels(), "100");
  EXPECT_EQ(tabs(), "100");
  EXPECT_EQ(selected(), "100");
}

TEST_F(StoreTabs, EachTabHoldsItsSixWeapons) {
  open();
  for (int tab = 0; tab < 3; ++tab) {
    click("SelectCAT", tab);
    for (int i = 0; i < 18; ++i) {
      SCOPED_TRACE("tab " + std::to_string(tab) + ", weapon " + std::to_string(i));
      // Whole-number division gives the tab: weapons 0 to 5 belong to tab 0, 6 to 11 to tab 1, 12
      // to 17 to tab 2. Weapon 13 gives 13 / 6 = 2, so its box can be pressed on tab 2 only.
      const bool here = i / 6 == tab;
      EXPECT_EQ(EventSystem::ClickBound("SelectPlayer", i), here) << "its box can be pressed";
    }
  }
}

TEST_F(StoreTabs, UnknownCategoryIsRefused) {
  open();
  // -1 and 3 lie just outside the valid 0 to 2. A refused number must leave the first panel
  // showing.
  for (int bad : {-1, 3, 40}) {
    Log::clearCaptured();
    store().SelectCAT(bad);
    EXPECT_TRUE(Log::has("error Store: no category " + std::to_string(bad))) << w.log();
    EXPECT_EQ(panels(), "100");
  }
}
