/*
 * Starts the chooser afresh for each tap, feeds a press and a release at the same point in
 * separate frames, and checks which game is then running; a tap between the cards must leave the
 * chooser itself running with nothing logged.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "app/Games.h"
#include "support/RenderSupport.h"
#include "support/TestWorld.h"

namespace vt {
namespace {

TEST(Chooser, OneTapOnAGameCardStartsThatGame) {
  struct Case {
    Vec2 tap;
    const char* game;
  } cases[] = {
      {{270, 300}, "knife"},    // the first card
      {{100, 640}, "sandbox"},  // the second card, on its picture
      {{270, 560}, "chooser"},  // between the cards
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    test::UiScope ui;
    test::PointerFeed feed;
    ASSERT_TRUE(Games::start("chooser", true)) << w.log();
    feed.down(c.tap);
    w.frames(1);
    feed.up(c.tap);
    w.frames(2);
    EXPECT_EQ(Games::running(), c.game) << c.tap.x << "," << c.tap.y;
    EXPECT_TRUE(w.log().empty()) << w.log();
  }
}

}  // namespace
}  // namespace vt
