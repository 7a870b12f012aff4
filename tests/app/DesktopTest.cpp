// Desktop keys: F3 shows and hides the frame overlay, M toggles the master mute
// and keeps it in the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Desktop.h"
#include "platform/audio/Audio.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

struct Keys : ::testing::Test {
  test::TestWorld w;
  Desktop desktop;
  void SetUp() override { Engine::get().addSystem(&desktop, 2); }
  void TearDown() override { Engine::get().removeSystem(&desktop); }
  // A key pressed during one frame (after the frame's input reset, before the desktop reads it).
  void press(Input::Key k) {
    struct Presser : EngineSystem {
      Input::Key key;
      void input() override { Input::keyDown(key); }
    } p;
    p.key = k;
    Engine::get().addSystem(&p, 1);
    w.frames(1);
    Engine::get().removeSystem(&p);
  }
};

TEST_F(Keys, F3ShowsAndHidesTheFrameOverlay) {
  EXPECT_EQ(w.entity("Frame Stats Overlay"), nullptr);
  press(Input::Key::F3);
  w.frames(100);
  Entity* o = w.entity("Frame Stats Overlay");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->keepOnLoad()) << "it stays across scene loads";
  press(Input::Key::F3);
  w.frames(1);
  EXPECT_EQ(w.entity("Frame Stats Overlay"), nullptr);
  EXPECT_NE(Desktop::overlayText(300, 0.42f, 0.1f, 0.3f).find("300 fps"), std::string::npos);
}

TEST_F(Keys, MTogglesTheMasterMuteAndKeepsItInTheSettings) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("vt-desktop-" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"ads": {"fill": 0.5}})";
  Settings::load(file.string());
  ASSERT_FALSE(Audio::masterMute());
  press(Input::Key::M);
  EXPECT_TRUE(Audio::masterMute());
  Settings::load(file.string());  // as the next start reads it
  EXPECT_TRUE(Settings::getBool("audio.mute", false));
  EXPECT_DOUBLE_EQ(Settings::getNumber("ads.fill", 1), 0.5) << "other settings are kept";
  press(Input::Key::M);
  EXPECT_FALSE(Audio::masterMute());
  fs::remove(file);
}

}  // namespace
