// The knife game's screens, store and commands, played through the program
// with input scripts; results read from its preference store, log and screenshots.
#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Prefs.h"

namespace fs = std::filesystem;

namespace {

class KnifeUi : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("knife_ui_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    vt::Prefs::close();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes values into the preference file before the program runs.
  void seedPrefs(const std::map<std::string, int>& values) {
    vt::Prefs::open(path("prefs.db"));
    for (auto& [k, v] : values) vt::Prefs::SetInt(k, v);
    vt::Prefs::close();
  }

  // Runs the knife game headless with an input script; returns the exit status.
  // settings: the settings document, when not empty.
  int run(const std::string& script, int frames, const std::vector<std::pair<int, std::string>>& shots = {},
          const std::string& settings = "") {
    std::ofstream(path("input.txt")) << script;
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '") + VT_BINARY +
                      "' knife --headless --seed 1 --frames " + std::to_string(frames) + " --prefs '" +
                      path("prefs.db") + "' --input '" + path("input.txt") + "' --log '" + path("log.txt") + "'";
    if (!settings.empty()) {
      std::ofstream(path("settings.json")) << settings;
      cmd += " --settings '" + path("settings.json") + "'";
    }
    for (auto& [frame, file] : shots) cmd += " --screenshot " + std::to_string(frame) + ":'" + path(file) + "'";
    cmd += " > '" + path("stdout.txt") + "' 2>&1";
    return std::system(cmd.c_str());
  }

  std::map<std::string, int> prefs() {
    vt::Prefs::open(path("prefs.db"));
    std::map<std::string, int> out;
    for (const char* k : {"level", "apple", "selected", "sound", "haptic", "item0", "item1", "item5"})
      if (vt::Prefs::HasKey(k)) out[k] = vt::Prefs::GetInt(k);
    vt::Prefs::close();
    return out;
  }

  std::vector<std::string> logLines() {
    std::ifstream in(path("log.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  // Lines of the log that report a problem: errors, and clicks that found no button.
  std::vector<std::string> problems() {
    std::vector<std::string> out;
    for (auto& l : logLines())
      if (l.rfind("error ", 0) == 0 || l.find("click") != std::string::npos) out.push_back(l);
    return out;
  }

  fs::path dir_;
};

// Pixels of a screenshot, read back from its PNG.
struct Shot {
  explicit Shot(const std::string& file) : s(cairo_image_surface_create_from_png(file.c_str())) {}
  ~Shot() { cairo_surface_destroy(s); }
  bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s); }
  int height() const { return cairo_image_surface_get_height(s); }
  // Red, green, blue (0..255) at a pixel.
  void rgb(int x, int y, int& r, int& g, int& b) const {
    const unsigned char* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
    b = p[0], g = p[1], r = p[2];
  }
  // How many pixels of a box are near white, or clearly green.
  int count(int x0, int y0, int x1, int y1, bool white) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        int r, g, b;
        rgb(x, y, r, g, b);
        if (white ? (r > 235 && g > 235 && b > 235) : (g > 60 && g > r + 50 && g > b + 50)) ++n;
      }
    return n;
  }
  cairo_surface_t* s;
};

TEST_F(KnifeUi, StartGameShowsThePlayPanelAtLevelOne) {
  ASSERT_EQ(run("10 click StartGame\n", 60, {{5, "home.png"}, {50, "play.png"}}), 0);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  EXPECT_EQ(prefs(), (std::map<std::string, int>{{"sound", 1}, {"haptic", 1}}));
  Shot home(path("home.png")), play(path("play.png"));
  ASSERT_TRUE(home.ok() && play.ok());
  ASSERT_EQ(play.width(), 540);
  // The big green play button sits in the lower middle of the home screen only;
  // the level caption is white text in the top bar, between the buttons and the apple count, of the play screen only.
  EXPECT_GT(home.count(200, 620, 340, 740, false), 2000);
  EXPECT_LT(play.count(200, 620, 340, 740, false), 50);
  EXPECT_GT(play.count(200, 25, 340, 65, true), 300);
  EXPECT_LT(home.count(200, 25, 340, 65, true), 50);
}

TEST_F(KnifeUi, StoreBuysTheTappedKnife) {
  seedPrefs({{"apple", 60}});
  ASSERT_EQ(run("10 click Store\n30 click StoreItemClick 1\n50 click selectKnife\n", 80, {{70, "store.png"}}), 0);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  const auto p = prefs();
  EXPECT_EQ(p.at("apple"), 35);
  EXPECT_EQ(p.at("item1"), 1);
  EXPECT_EQ(p.at("selected"), 1);
  EXPECT_EQ(p.at("item0"), 1);
  // The equipped knife's tile (second in the top row) is green.
  Shot s(path("store.png"));
  ASSERT_TRUE(s.ok());
  EXPECT_GT(s.count(175, 505, 255, 575, false), 1000);
}

TEST_F(KnifeUi, StoreAdGivesTheKnifeAfterTheAdCloses) {
  // The rewarded ad has loaded after a second or so of game time.
  ASSERT_EQ(run("400 click Store\n420 click StoreItemClick 5\n440 click Adbtn\n480 click CloseAd\n", 500), 0);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  const auto p = prefs();
  EXPECT_EQ(p.at("item5"), 1);
  EXPECT_EQ(p.at("selected"), 5);
  EXPECT_EQ(p.count("apple"), 0u);
}

// Without an ad to show, the store's ad button stays on screen but unavailable:
// dimmed, and a press does not reach it, so no knife is given.
TEST_F(KnifeUi, StoreAdButtonIsUnavailableWithoutAnAd) {
  ASSERT_EQ(run("400 click Store\n420 click StoreItemClick 5\n440 click Adbtn\n", 460, {{435, "store.png"}},
                R"({"ads": {"fill": 0}})"),
            0);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  const auto lines = logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "info Input script line 3: no shown button is bound to Adbtn"),
            lines.end());
  EXPECT_EQ(prefs().count("item5"), 0u);
  // The button's yellow is dimmed towards the dark backdrop.
  Shot s(path("store.png"));
  ASSERT_TRUE(s.ok());
  int r, g, b;
  s.rgb(335, 420, r, g, b);
  EXPECT_LT(r, 200) << "a bright yellow would be above 230";
  EXPECT_GT(r, 60) << "the button is still there";
}

// Commands that build a level leave exactly the play panel shown, wherever
// they arrive: the home screen is gone, so its play button cannot be pressed.
TEST_F(KnifeUi, LevelCommandsOnTheHomeScreenShowOnlyThePlayPanel) {
  for (const char* command : {"LEVELSKIP", "NEXTCLICK", "RESTARTAD"}) {
    SCOPED_TRACE(command);
    for (const char* f : {"prefs.db", "prefs.db-wal", "prefs.db-shm", "log.txt"}) fs::remove(path(f));
    ASSERT_EQ(run(std::string("5 command ") + command + "\n40 click StartGame\n", 60, {{30, "after.png"}}), 0);
    EXPECT_EQ(problems(), std::vector<std::string>{});
    const auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "info Input script line 2: no shown button is bound to StartGame"),
              lines.end());
    Shot s(path("after.png"));
    ASSERT_TRUE(s.ok());
    EXPECT_LT(s.count(200, 620, 340, 740, false), 50) << "no green play button of the home screen";
    EXPECT_GT(s.count(200, 25, 340, 65, true), 300) << "the level caption of the play panel";
  }
}

TEST_F(KnifeUi, CommandsFromTheScript) {
  struct Case {
    std::string script;
    std::map<std::string, int> expected;
  };
  const std::vector<Case> cases = {
      {"5 command STOP_SOUND\n", {{"sound", 0}, {"haptic", 1}}},
      {"5 command STOP_SOUND\n10 command PLAY_SOUND\n", {{"sound", 1}, {"haptic", 1}}},
      {"5 click Click_Sound\n", {{"sound", 2}, {"haptic", 1}}},
      {"5 command stop_sound\n", {{"sound", 1}, {"haptic", 1}}},
      {"5 click StartGame\n10 command LEVELSKIP\n", {{"level", 1}, {"sound", 1}, {"haptic", 1}}},
      {"5 command NEXTCLICK\n10 command NEXTCLICK\n", {{"level", 2}, {"sound", 1}, {"haptic", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    for (const char* f : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) fs::remove(path(f));
    fs::remove(path("log.txt"));
    ASSERT_EQ(run(c.script, 30), 0);
    EXPECT_EQ(prefs(), c.expected);
    EXPECT_EQ(problems(), std::vector<std::string>{});
  }
}

}  // namespace
