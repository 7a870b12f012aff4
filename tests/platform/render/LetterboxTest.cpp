// The play area inside a window wider than the widest shape the screens are
// laid out for: where it lies, what is drawn in it and what fills the sides.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "support/RenderSupport.h"
#include "support/TestWorld.h"

namespace vt {
namespace {

class Letterbox : public ::testing::Test {
 protected:
  void TearDown() override {
    Screen::setMaxAspect(0);
    Screen::setSize(Screen::kReferenceWidth, Screen::kReferenceHeight);
  }
};

TEST_F(Letterbox, ThePlayAreaIsTheCentredPortraitRectangleOfWiderWindows) {
  struct Case {
    int w, h;
    int areaX, areaW;
  } cases[] = {
      {540, 960, 0, 540},    // the shape itself
      {540, 1200, 0, 540},   // taller: the whole window
      {960, 540, 328, 304},  // landscape
      {1080, 1080, 236, 608},
      {1920, 1080, 656, 608},
      {541, 960, 0, 540},    // a pixel wider: a pixel of side
  };
  Screen::setMaxAspect(9.0f / 16.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::setSize(c.w, c.h);
    EXPECT_EQ(Screen::areaX(), c.areaX);
    EXPECT_EQ(Screen::width(), c.areaW);
    EXPECT_EQ(Screen::height(), c.h);
    EXPECT_EQ(Screen::windowWidth(), c.w);
    EXPECT_EQ(Screen::letterboxed(), c.areaW != c.w);
  }
  Screen::setMaxAspect(0);
  Screen::setSize(1920, 1080);
  EXPECT_EQ(Screen::width(), 1920) << "without a limit the play area is the whole window";
}

bool near(Color a, Color b, float tol = 0.06f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

// The 540 x 960 test window with screens laid out no wider than 1:4 leaves a
// 240-pixel play area at x 150: the world and the UI stay inside it, and the
// sides show the backdrop's picture, tinted, repeated outwards and mirrored.
TEST_F(Letterbox, WorldAndUiStayInThePlayAreaAndTheSidesShowTheBackdrop) {
  test::TestWorld w;
  test::RenderScope r;
  Screen::setMaxAspect(0.25f);
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "Main Camera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 4.8, "backgroundColor": [0, 0, 0, 1],
                     "sideFill": "/Backdrop", "sideTint": [0.5, 0.5, 0.5, 1]}]},
    {"name": "Backdrop", "position": [0, 0, 5], "scale": [2.4, 9.6, 1],
     "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [0.8, 0.6, 0.4, 1], "sortingOrder": -10}]},
    {"name": "Wide", "position": [0, 2, 0], "scale": [5, 1, 1],
     "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [0, 1, 0, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "expand": true}], "children": [
      {"name": "Bar", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [4000, 200]},
        {"type": "Image", "sprite": "ui/white", "color": [1, 0, 0, 1]}]}]}]})"))
      << w.log();
  w.frames(2);
  const FramePixels& f = r.lastFrame();
  ASSERT_EQ(f.width, 540);
  ASSERT_EQ(Screen::width(), 240);
  ASSERT_EQ(Screen::areaX(), 150);
  struct Probe {
    const char* what;
    int x, y;
    Color want;
  } probes[] = {
      {"the backdrop in the play area", 270, 700, {0.8f, 0.6f, 0.4f, 1}},
      {"a wide sprite inside the play area", 160, 280, {0, 1, 0, 1}},
      {"the same sprite beyond the play area: the side fill", 140, 280, {0.4f, 0.3f, 0.2f, 1}},
      {"the right side: the backdrop, tinted", 500, 500, {0.4f, 0.3f, 0.2f, 1}},
      {"a UI bar wider than the canvas, inside", 200, 955, {1, 0, 0, 1}},
      {"the same bar beyond the play area", 100, 955, {0.4f, 0.3f, 0.2f, 1}},
  };
  for (const Probe& p : probes) {
    Color c = f.at(p.x, p.y);
    EXPECT_TRUE(near(c, p.want)) << p.what << ": got " << c.r << " " << c.g << " " << c.b;
  }
}

}  // namespace
}  // namespace vt
