/*
 * Checks how an orthographic camera maps screen pixels to world units, and which camera counts as
 * the main one. The parameterised test sets a screen size, places a camera, compares the corners
 * and centre with computed positions, then sends other points to the world and back. The screen
 * size is static and outlives a test, so the fixture restores it after each case. The second test
 * adds and hides cameras in one world, and its checks build on each other.
 */
#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

namespace vt {
namespace {

struct ScreenCase {
  int w, h;
  float size;
  Vec3 cameraAt;
};

class CameraScreens : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void TearDown() override { Screen::setSize(Screen::kReferenceWidth, Screen::kReferenceHeight); }
};

TEST_P(CameraScreens, ScreenAndWorldPointsRoundTripAndMatchTheView) {
  const ScreenCase c = GetParam();
  test::TestWorld w;
  Screen::setSize(c.w, c.h);
  Entity* e = World::get().createEntity("Main Camera");
  e->setPosition(c.cameraAt);
  auto* cam = e->AddComponent<Camera>();
  cam->orthographicSize = c.size;
  ASSERT_EQ(Camera::main(), cam);
  const float aspect = float(c.w) / float(c.h);
  EXPECT_FLOAT_EQ(cam->aspect(), aspect);

  // Screen corners and centre map to the edges of the view (origin top left, y down).
  struct Probe {
    Vec2 screen;
    // The camera's size is half the height of the view. At 540x960 and 4.8 the view reaches 4.8 up
    // and 4.8 * 0.5625 = 2.7 sideways, so with the camera at the origin pixel (0, 0) is world
    // (-2.7, 4.8).
    Vec2 world;
  } probes[] = {
      {{c.w / 2.0f, c.h / 2.0f}, {c.cameraAt.x, c.cameraAt.y}},
      {{0, 0}, {c.cameraAt.x - c.size * aspect, c.cameraAt.y + c.size}},
      {{float(c.w), float(c.h)}, {c.cameraAt.x + c.size * aspect, c.cameraAt.y - c.size}},
  };
  for (const Probe& p : probes) {
    Vec3 wp = cam->ScreenToWorldPoint({p.screen.x, p.screen.y, 0});
    EXPECT_NEAR(wp.x, p.world.x, 1e-3f) << "screen " << p.screen.x << "," << p.screen.y;
    EXPECT_NEAR(wp.y, p.world.y, 1e-3f) << "screen " << p.screen.x << "," << p.screen.y;
    EXPECT_FLOAT_EQ(wp.z, c.cameraAt.z);
  }
  for (Vec2 s : {Vec2{13, 17}, Vec2{c.w - 1.0f, 2}, Vec2{c.w * 0.3f, c.h * 0.9f}}) {
    Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint({s.x, s.y, 10}));
    EXPECT_NEAR(back.x, s.x, 1e-2f);
    EXPECT_NEAR(back.y, s.y, 1e-2f);
    EXPECT_NEAR(back.z, 10, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CameraScreens,
                         ::testing::Values(ScreenCase{540, 960, 4.8f, {0, 0, -10}}, ScreenCase{1080, 1920, 5, {2, -3, -10}},
                                           ScreenCase{1080, 2400, 10.7f, {0, 1, -10}}, ScreenCase{800, 600, 3, {-4, 0, -5}},
                                           ScreenCase{333, 777, 0.5f, {100, 50, -10}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& i) {
                           // Test names must be unique within the suite, so two cases may not
                           // share both width and height.
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

TEST(Camera, MainIsTheShownCameraNamedOrTaggedMain) {
  test::TestWorld w;
  Entity* other = World::get().createEntity("Side Camera");
  other->AddComponent<Camera>();
  // An active camera is not enough: without the name or the tag there is no fallback to it.
  EXPECT_EQ(Camera::main(), nullptr);
  Entity* tagged = World::get().createEntity("Cam");
  tagged->tag = "MainCamera";
  auto* cam = tagged->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  tagged->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Entity* named = World::get().createEntity("Main Camera");
  auto* cam2 = named->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam2);
  Entity* tmpl = World::get().createTemplate("Main Camera");
  tmpl->AddComponent<Camera>();
  // With the named camera hidden, the template's is the only other one of that name, so a null
  // result shows that templates are skipped.
  named->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "a template's camera is not shown";
}

}  // namespace
}  // namespace vt
