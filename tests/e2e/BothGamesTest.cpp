// One process, one preference store: the chooser starts each game in turn, and
// the two games share the stored "level" as their keys define it (the weapon
// range turns a stored 0 into 1, so the knife game then builds its second level).
#include <gtest/gtest.h>

#include "Script/Ui_Maneger.h"
#include "app/Games.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "support/RenderSupport.h"
#include "support/TestWorld.h"

using namespace vt;

TEST(BothGames, OneAfterTheOtherFromTheChooserSharingTheStore) {
  test::TestWorld w;
  test::UiScope ui;
  ASSERT_TRUE(Games::start("chooser", true)) << w.log();
  w.frames(5);

  ASSERT_TRUE(Games::start("sandbox", true)) << w.log();
  w.frames(30);
  EXPECT_EQ(Prefs::GetInt("level"), 1) << "the weapon range starts at level 1";
  EXPECT_EQ(Prefs::GetInt("coins"), 50);

  ASSERT_TRUE(EventSystem::ClickBound("Play", std::nullopt)) << "the way back to the chooser is shown";
  w.frames(5);
  EXPECT_EQ(Games::running(), "chooser");

  ASSERT_TRUE(Games::start("knife", true)) << w.log();
  w.frames(30);
  EXPECT_EQ(Prefs::GetInt("sound"), 1) << "the knife game's first-use values";
  ASSERT_TRUE(EventSystem::ClickBound("StartGame", std::nullopt));
  w.frames(5);
  ASSERT_NE(Ui_Maneger::Instance, nullptr);
  ASSERT_TRUE(Ui_Maneger::Instance->levelshow);
  EXPECT_EQ(Ui_Maneger::Instance->levelshow->text, "LEVEL : 2") << "the shared level, seen with the knife game's base";
  EXPECT_EQ(Prefs::GetInt("coins"), 50) << "nothing of the other game was lost";
}
