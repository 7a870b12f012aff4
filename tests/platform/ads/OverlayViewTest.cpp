// The ad overlay is drawn where the ad layer answers presses: a full-screen ad
// covers the game, its close button shows only when it can be pressed, and the
// banner sits at the bottom centre.
#include <gtest/gtest.h>

#include "platform/ads/Overlay.h"
#include "platform/ads/OverlayView.h"
#include "support/RenderSupport.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

float brightness(Color c) { return (c.r + c.g + c.b) / 3; }

TEST(OverlayDrawing, DrawsEachPartOfTheOverlayOnItsRectangle) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "Main Camera", "position": [0, 0, -10],
    "components": [{"type": "Camera", "orthographicSize": 4.8, "backgroundColor": "#ff0000"}]}]})"))
      << w.log();
  ads::OverlayView view;
  ads::Overlay& o = ads::Overlay::mutableCurrent();
  o = ads::Overlay{};

  o.banner.shown = true;
  view.sync();
  w.frames(1);
  const auto& px = r.lastFrame();
  EXPECT_GT(brightness(px.at(270, 935)), 0.8f) << "the banner plate at the bottom centre";
  EXPECT_EQ(px.at(270, 500).g, 0.0f) << "the game shows above the banner";

  o.banner.shown = false;
  o.fullScreen.shown = true;
  o.fullScreen.format = "Interstitial";
  o.fullScreen.secondsLeft = 3;
  view.sync();
  w.frames(1);
  EXPECT_LT(brightness(r.lastFrame().at(270, 700)), 0.3f) << "a full-screen ad covers the game";
  EXPECT_LT(brightness(r.lastFrame().at(498, 27)), 0.3f) << "no close button before it can be pressed";

  o.fullScreen.closeShown = true;
  view.sync();
  w.frames(1);
  EXPECT_GT(brightness(r.lastFrame().at(498, 27)), 0.7f) << "the close button where presses close the ad";

  o = ads::Overlay{};
  view.sync();
  w.frames(1);
  EXPECT_GT(r.lastFrame().at(270, 700).r, 0.9f) << "nothing left over the game once the ad is gone";
}

}  // namespace
