// Screen fitting of the weapon range: the camera size from a reference sprite
// and the screen's shape, and a backdrop stretched over the camera's view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Scripts/ResizeCamera.h"
#include "Scripts/ScreenSize.h"
#include "platform/core/App.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TestWorld.h"

using namespace vt;
namespace fs = std::filesystem;

namespace {

// An asset folder holding one sprite, "test/rect", 2 x 4 world units.
struct CameraFit : ::testing::Test {
  test::TestWorld w;
  fs::path dir = fs::temp_directory_path() / ("vt_camera_" + std::to_string(::getpid()));
  std::string oldRoot;
  void SetUp() override {
    fs::create_directories(dir / "sprites" / "test");
    std::ofstream(dir / "sprites" / "test" / "rect.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="400" viewBox="0 0 200 400">)"
           R"(<rect width="200" height="400" fill="#888"/></svg>)";
    oldRoot = Assets::root();
    Assets::setRoot(dir.string());
  }
  void TearDown() override {
    Screen::setSize(Screen::kReferenceWidth, Screen::kReferenceHeight);
    Assets::setRoot(oldRoot);
    fs::remove_all(dir);
  }
  // A camera fitted to the 2 x 4 sprite drawn at the given scale, and a backdrop.
  void load(float refScale, bool fit = true, bool backdrop = false) {
    World::get().unload(true);
    const std::string s = std::to_string(refScale);
    // The camera comes first: its fitting needs the reference made after it.
    std::string scene = R"({"entities": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5})";
    if (fit) scene += R"(, {"type": "ResizeCamera", "sp": "/Reference"})";
    scene += R"(]},
      {"name": "Reference", "scale": [)" + s + ", " + s + R"(, 1], "components": [{"type": "SpriteRenderer", "sprite": "test/rect"}]})";
    if (backdrop)
      scene += R"(, {"name": "Backdrop", "components": [{"type": "SpriteRenderer", "sprite": "test/rect"}, {"type": "ScreenSize"}]})";
    scene += "]}";
    ASSERT_TRUE(w.loadScene(scene)) << w.log();
  }
  float size() { return Camera::main()->orthographicSize; }
};

}  // namespace

TEST_F(CameraFit, SizeFromScreenShapeAndReferenceSprite) {
  struct Case {
    int w, h;
    float refScale;  // the reference is 2 x 4 units times this
    float size;
  };
  const Case cases[] = {
      {1080, 1920, 1, 5},                                  // less than twice as tall: fixed
      {540, 960, 3, 5},
      {1000, 1999, 1, 5},                                  // just under 2:1
      {1080, 2400, 5, 10 / (2.1f * 0.45f) * 1.01f},        // 10 units wide: about 10.7
      {1, 2, 1, (2.f / 4.f) / 0.5f * (4.f / 2.1f) * 1.01f}, // exactly 1:2 is computed
      {1000, 3000, 1, 2 / (2.1f * (1000.f / 3000.f)) * 1.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", reference x" + std::to_string(c.refScale));
    Screen::setSize(c.w, c.h);
    load(c.refScale);
    EXPECT_NEAR(size(), c.size, 1e-3f);
    if (c.w * 2 <= c.h) {
      // The view is 2 x 1.01 / 2.1 of the reference's width, whatever the screen.
      const float viewWidth = 2 * size() * c.w / c.h;
      EXPECT_NEAR(viewWidth / (2 * c.refScale), 2 * 1.01f / 2.1f, 1e-3f);
    }
  }
  Screen::setSize(1080, 2400);
  load(5);
  EXPECT_NEAR(size(), 10.688f, 1e-3f);
}

TEST_F(CameraFit, BackdropCoversTheView) {
  Screen::setSize(1080, 1920);
  load(1, false, true);
  w.frames(1);
  Vec3 s = FindEntity("Backdrop")->localScale();
  EXPECT_NEAR(s.x, 2.8125f, 1e-4f);
  EXPECT_NEAR(s.y, 2.5f, 1e-4f);
  EXPECT_FLOAT_EQ(s.z, 1);
  // After a fitted camera on a tall screen, the backdrop still fills the view exactly.
  for (auto [sw, sh] : {std::pair{1080, 2400}, std::pair{720, 1280}, std::pair{1000, 3000}}) {
    SCOPED_TRACE(std::to_string(sw) + " x " + std::to_string(sh));
    Screen::setSize(sw, sh);
    load(2.5f, true, true);
    w.frames(1);
    Bounds b = FindEntity("Backdrop")->GetComponent<SpriteRenderer>()->bounds();
    EXPECT_NEAR(b.size.y, 2 * size(), 1e-3f);
    EXPECT_NEAR(b.size.x, 2 * size() * sw / sh, 1e-3f);
  }
}
