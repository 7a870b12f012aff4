// The knife game's banner belongs to that game: leaving it for the chooser or
// the weapon range hides it, and starting play in the knife game again shows it.
#include <gtest/gtest.h>

#include "Ads/GoogleAds.h"
#include "ads/support/AdsWorld.h"
#include "app/Games.h"
#include "platform/ads/Overlay.h"
#include "platform/ui/EventSystem.h"
#include "support/RenderSupport.h"

using namespace vt;

namespace {

bool BannerShown() { return ads::Overlay::current().banner.shown; }

TEST(BannerGameSwitch, HiddenOutsideTheKnifeGameShownAgainWhenPlayStarts) {
  test::AdsWorld w;
  w.settings({{"ads", {{"load_seconds", 0.1}}}});
  test::UiScope ui;
  ASSERT_TRUE(Games::start("knife", true)) << w.logText();
  ASSERT_TRUE(w.until([] { return GoogleAds::instance && GoogleAds::instance->rewardedAd; }, 3000)) << w.logText();
  ASSERT_TRUE(EventSystem::ClickBound("StartGame", std::nullopt));
  ASSERT_TRUE(w.until(BannerShown, 600)) << "the shipped configuration turns banners on";

  for (const char* other : {"chooser", "sandbox"}) {
    SCOPED_TRACE(other);
    ASSERT_TRUE(EventSystem::ClickBound("homebtn", std::nullopt));
    w.frames(1);
    ASSERT_TRUE(Games::start(other));
    w.frames(30);
    EXPECT_EQ(Games::running(), other);
    EXPECT_FALSE(BannerShown());

    ASSERT_TRUE(Games::start("knife"));
    w.frames(30);
    EXPECT_FALSE(BannerShown()) << "the home screen shows no banner until play starts";
    ASSERT_TRUE(EventSystem::ClickBound("StartGame", std::nullopt));
    EXPECT_TRUE(w.until(BannerShown, 600));
  }
}

}  // namespace
