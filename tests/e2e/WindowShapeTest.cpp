// Both games and the chooser at portrait, landscape, square and 16:9 window
// shapes, played through the program with input scripts and judged by the
// pixels of its screenshots: taps land where they do in the portrait window,
// the sides around the play area show the screen's backdrop, a closed store
// leaves no trace, counters stay on one line, Esc pauses and resumes play with
// the clock stopped between, and Space throws as a tap does.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Prefs.h"

namespace fs = std::filesystem;

namespace {

struct Size {
  int w, h;
  std::string text() const { return std::to_string(w) + "x" + std::to_string(h); }
  // The play area: the portrait 9:16 rectangle centred at full height, or the whole window.
  int areaW() const { return w * 16 > h * 9 ? static_cast<int>(std::lround(h * 9.0 / 16.0)) : w; }
  int areaX() const { return (w - areaW()) / 2; }
};
const std::vector<Size> kShapes = {{540, 960}, {960, 540}, {1080, 1080}, {1920, 1080}};

// Pixels of a screenshot, read back from its PNG.
struct Shot {
  explicit Shot(const std::string& file) : s(cairo_image_surface_create_from_png(file.c_str())) {}
  ~Shot() { cairo_surface_destroy(s); }
  Shot(const Shot&) = delete;
  bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s); }
  int height() const { return cairo_image_surface_get_height(s); }
  uint32_t at(int x, int y) const {
    const unsigned char* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  // Distinct colours and mean brightness (0..255 of the brightest channel) in a box.
  void survey(int x0, int y0, int x1, int y1, size_t& colours, double& brightness) const {
    std::set<uint32_t> seen;
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) {
        const uint32_t c = at(x, y);
        seen.insert(c);
        sum += std::max({c >> 16 & 255u, c >> 8 & 255u, c & 255u});
        ++n;
      }
    colours = seen.size();
    brightness = n ? sum / n : 0;
  }
  // Pure white pixels (text) in a box, and the leftmost of them.
  int white(int x0, int y0, int x1, int y1, int* leftmost = nullptr) const {
    int n = 0;
    if (leftmost) *leftmost = x1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t c = at(x, y);
        if ((c >> 16 & 255u) > 240 && (c >> 8 & 255u) > 240 && (c & 255u) > 240) {
          ++n;
          if (leftmost && x < *leftmost) *leftmost = x;
        }
      }
    return n;
  }
  // Pixels of a box that differ between two shots of one size.
  long differing(const Shot& o, int x0, int y0, int x1, int y1) const {
    long n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (at(x, y) != o.at(x, y)) ++n;
    return n;
  }
  cairo_surface_t* s;
};

class WindowShape : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("window_shape_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    vt::Prefs::close();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs a game ("" for the chooser) headless at a window size with an input
  // script and preference values; screenshots by frame. Returns the exit status.
  int run(const std::string& tag, const std::string& game, Size size, const std::string& script, int frames,
          const std::map<std::string, int>& prefs, const std::vector<std::pair<int, std::string>>& shots) {
    const std::string db = path(tag + ".db");
    vt::Prefs::open(db);
    for (auto& [k, v] : prefs) vt::Prefs::SetInt(k, v);
    vt::Prefs::close();
    std::ofstream(path(tag + ".txt")) << script;
    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '") + VT_BINARY + "' " + game +
                      " --headless --seed 3 --window " + size.text() + " --frames " + std::to_string(frames) +
                      " --prefs '" + db + "' --input '" + path(tag + ".txt") + "' --log '" + path(tag + ".log") + "'";
    for (auto& [frame, file] : shots) cmd += " --screenshot " + std::to_string(frame) + ":'" + path(file) + "'";
    cmd += " > '" + path(tag + ".out") + "' 2>&1";
    return std::system(cmd.c_str());
  }
  // Log lines saying that a script's click found no shown button.
  std::vector<std::string> missedClicks(const std::string& tag) {
    std::ifstream in(path(tag + ".log"));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
      if (l.find("no shown button") != std::string::npos || l.rfind("error ", 0) == 0) out.push_back(l);
    return out;
  }
  fs::path dir_;
};

// A player past the weapon range's tutorial.
const std::map<std::string, int> kRanger = {{"my_weapon0", 1}, {"weapon", 0}, {"info", 1}, {"info2", 1}, {"level", 3}};

TEST_F(WindowShape, TapsLandWhereTheyDoInThePortraitWindow) {
  for (const Size& size : kShapes) {
    SCOPED_TRACE(size.text());
    // The chooser's knife card starts the knife game, whose play button starts play:
    // the play screen's pause button is then shown. The same for the weapon range's start button.
    ASSERT_EQ(run("chooser", "", size, "20 tap 270 390\n80 tap 270 677\n200 click PauseGame\n", 220, {}, {}), 0);
    EXPECT_EQ(missedClicks("chooser"), std::vector<std::string>{});
    ASSERT_EQ(run("range", "sandbox", size, "20 tap 270 777\n100 click PauseGame\n", 120, kRanger, {}), 0);
    EXPECT_EQ(missedClicks("range"), std::vector<std::string>{});
  }
}

TEST_F(WindowShape, SidesShowTheScreensBackdropNotBlack) {
  for (const Size& size : kShapes) {
    if (size.areaX() == 0) continue;
    for (const std::string game : {"", "knife", "sandbox"}) {
      SCOPED_TRACE(size.text() + " " + (game.empty() ? "chooser" : game));
      ASSERT_EQ(run("g", game, size, "# nothing\n", 31, {}, {{30, "g.png"}}), 0);
      Shot s(path("g.png"));
      ASSERT_TRUE(s.ok());
      ASSERT_EQ(s.width(), size.w);
      for (int side : {0, 1}) {
        const int x0 = side == 0 ? 0 : size.areaX() + size.areaW(), x1 = side == 0 ? size.areaX() : size.w;
        size_t colours = 0;
        double brightness = 0;
        s.survey(x0, 0, x1, size.h, colours, brightness);
        EXPECT_GT(colours, 40u) << "a flat fill, not the backdrop's picture";
        EXPECT_GT(brightness, 12) << "black bars";
      }
      // The backdrop runs on across the seam: mirrored, the first column outside matches the first inside, dimmed.
      if (game == "sandbox") continue;  // its wall stands at the seam
      const uint32_t in = s.at(size.areaX(), size.h / 2), out = s.at(size.areaX() - 1, size.h / 2);
      EXPECT_LE(out >> 16 & 255u, (in >> 16 & 255u) + 2);
      EXPECT_GT(out >> 16 & 255u, (in >> 16 & 255u) / 3);
    }
  }
}

TEST_F(WindowShape, AClosedStoreLeavesNoTrace) {
  for (const Size& size : kShapes) {
    SCOPED_TRACE(size.text());
    // Never opened, against opened and closed again; and open, to show the test sees the panel.
    ASSERT_EQ(run("never", "sandbox", size, "20 click StartGame\n", 501, kRanger, {{250, "then.png"}, {500, "never.png"}}),
              0);
    ASSERT_EQ(run("closed", "sandbox", size, "20 click StartGame\n60 click OpenStore\n300 click CloseStore\n", 501, kRanger,
                  {{250, "open.png"}, {500, "closed.png"}}),
              0);
    Shot never(path("never.png")), then(path("then.png")), open(path("open.png")), closed(path("closed.png"));
    ASSERT_TRUE(never.ok() && then.ok() && open.ok() && closed.ok());
    // The right part of the play area and the side beyond it.
    const int x0 = size.areaX() + size.areaW() * 6 / 10;
    const long area = long(size.w - x0) * size.h;
    EXPECT_LT(never.differing(closed, x0, 0, size.w, size.h), area / 200);
    EXPECT_GT(never.differing(open, x0, 0, size.w, size.h), area / 10);
    // Open, the store lies inside the play area: its outermost columns and the sides beyond are as without it
    // (but for the gift's timer on the left, which hides behind the store on purpose).
    const int edge = std::max(4, size.areaW() / 50), right = size.areaX() + size.areaW();
    const int giftTop = size.h * 29 / 100, giftBottom = size.h * 37 / 100;
    const long leftDiff = then.differing(open, 0, 0, size.areaX() + edge, giftTop) +
                          then.differing(open, 0, giftBottom, size.areaX() + edge, size.h);
    EXPECT_LT(leftDiff, long(size.areaX() + edge) * size.h / 200) << "the left edge";
    EXPECT_LT(then.differing(open, right - edge, 0, size.w, size.h), long(size.w - right + edge) * size.h / 200)
        << "the right edge";
  }
}

TEST_F(WindowShape, CountersShowTenDigitsOnOneLine) {
  for (const Size& size : kShapes) {
    SCOPED_TRACE(size.text());
    const double k = size.areaW() / 540.0;  // play-area pixels per reference pixel
    auto X = [&](double x) { return size.areaX() + static_cast<int>(x * k); };
    auto Y = [&](double y) { return static_cast<int>(y * k); };
    ASSERT_EQ(run("knife", "knife", size, "20 click Store\n", 61, {{"apple", 1234567890}}, {{10, "home.png"}, {60, "store.png"}}),
              0);
    for (const char* file : {"home.png", "store.png"}) {
      Shot s(path(file));
      ASSERT_TRUE(s.ok());
      // The apple count's band at the top right holds the digits; the band below it holds no second line.
      EXPECT_GT(s.white(X(330), Y(30), X(540), Y(80)), 100) << file;
      EXPECT_EQ(s.white(X(330), Y(84), X(540), Y(120)), 0) << file;
    }
    // The coin count sits in its pill right of the coin, on one line: the coin's box looks
    // the same with ten digits as with one.
    for (int coins : {7, 1234567890})
      ASSERT_EQ(run("range" + std::to_string(coins), "sandbox", size, "20 click StartGame\n", 61,
                    {{"coins", coins}, {"info", 1}, {"my_weapon0", 1}}, {{60, "play" + std::to_string(coins) + ".png"}}),
                0);
    Shot one(path("play7.png")), ten(path("play1234567890.png"));
    ASSERT_TRUE(one.ok() && ten.ok());
    EXPECT_GT(ten.white(X(70), Y(25), X(225), Y(76)), 100);
    EXPECT_EQ(one.differing(ten, X(15), Y(20), X(66), Y(80)), 0) << "the digits run into the coin";
    EXPECT_EQ(ten.white(X(15), Y(80), X(225), Y(100)), 0);
  }
}

TEST_F(WindowShape, EscPausesWithTheClockStoppedAndResumes) {
  const Size size = kShapes[3];
  // Knife: a knife thrown just before the pause stays where it is until Esc resumes play.
  ASSERT_EQ(run("knife", "knife", size, "20 click StartGame\n320 tap 270 700\n324 key escape\n700 key escape\n", 760, {},
                {{400, "a.png"}, {650, "b.png"}, {750, "c.png"}}),
            0);
  EXPECT_EQ(missedClicks("knife"), std::vector<std::string>{});
  Shot a(path("a.png")), b(path("b.png")), c(path("c.png"));
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  // The knife's path below the log, under the overlay's dim.
  const int x0 = size.areaX() + size.areaW() * 2 / 5, x1 = size.areaX() + size.areaW() * 3 / 5;
  EXPECT_EQ(a.differing(b, x0, size.h * 3 / 4, x1, size.h), 0);
  EXPECT_GT(a.differing(c, x0, size.h * 3 / 4, x1, size.h), 1000) << "the overlay went away and play went on";
  // Weapon range: the gift countdown stands still while paused; resume through the overlay's button.
  ASSERT_EQ(run("range", "sandbox", size, "20 click StartGame\n100 key escape\n1300 click ResumeGame\n", 1400, kRanger,
                {{200, "p1.png"}, {1200, "p2.png"}}),
            0);
  EXPECT_EQ(missedClicks("range"), std::vector<std::string>{});
  Shot p1(path("p1.png")), p2(path("p2.png"));
  ASSERT_TRUE(p1.ok() && p2.ok());
  EXPECT_EQ(p1.differing(p2, size.areaX(), 0, size.areaX() + size.areaW(), size.h), 0);
}

TEST_F(WindowShape, SpaceThrowsAndFiresAsATapDoes) {
  const Size size = kShapes[1];
  struct Case {
    std::string game, start, at;
    int pressFrame, shotFrame;
    std::map<std::string, int> prefs;
  };
  // In the weapon range the first press after the start only arms the weapon.
  for (const Case& c : {Case{"knife", "20 click StartGame\n", "270 700", 320, 345, {}},
                        Case{"sandbox", "20 click StartGame\n60 tap 150 300\n", "150 300", 120, 150, kRanger}}) {
    SCOPED_TRACE(c.game);
    const std::string f = std::to_string(c.pressFrame);
    ASSERT_EQ(run("tap", c.game, size, c.start + std::to_string(c.pressFrame - 1) + " move " + c.at + "\n" + f + " tap " + c.at + "\n",
                  c.shotFrame + 1, c.prefs, {{c.shotFrame, "tap.png"}}),
              0);
    ASSERT_EQ(run("key", c.game, size, c.start + std::to_string(c.pressFrame - 1) + " move " + c.at + "\n" + f + " key space\n",
                  c.shotFrame + 1, c.prefs, {{c.shotFrame, "key.png"}}),
              0);
    ASSERT_EQ(run("none", c.game, size, c.start + std::to_string(c.pressFrame - 1) + " move " + c.at + "\n", c.shotFrame + 1,
                  c.prefs, {{c.shotFrame, "none.png"}}),
              0);
    Shot tap(path("tap.png")), key(path("key.png")), none(path("none.png"));
    ASSERT_TRUE(tap.ok() && key.ok() && none.ok());
    EXPECT_EQ(tap.differing(key, 0, 0, size.w, size.h), 0);
    EXPECT_GT(tap.differing(none, 0, 0, size.w, size.h), 200);
  }
}

// The rocket volley's rockets start anywhere from x -6 to 6, most of them beyond the
// portrait view and its walls: they fly through the arena to the target, so every
// rocket's contact (each written to the log by its tag) is a body part.
TEST_F(WindowShape, TheRocketVolleyLandsOnTheTarget) {
  std::map<std::string, int> volley = kRanger;
  volley["weapon"] = 11;
  volley["my_weapon11"] = 1;
  const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '") + VT_BINARY +
                          "' sandbox --headless --bot --seed 5 --frames 2000 --prefs '" + path("r.db") + "' --log '" +
                          path("r.log") + "' > /dev/null 2>&1";
  vt::Prefs::open(path("r.db"));
  for (auto& [k, v] : volley) vt::Prefs::SetInt(k, v);
  vt::Prefs::close();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(path("r.log"));
  std::map<std::string, int> tags;
  for (std::string l; std::getline(in, l);)
    if (l == "info body" || l == "info Box" || l == "info Untagged") ++tags[l.substr(5)];
  EXPECT_GT(tags["body"], 20);
  EXPECT_EQ(tags["Box"], 0) << "rockets on the floor";
  EXPECT_EQ(tags["Untagged"], 0) << "rockets on the walls or the ceiling";
}

// Without a display the program says so once and exits before any sound device is opened;
// with a window but no sound card, our one line stands alone, without the sound libraries' own.
TEST_F(WindowShape, NoDisplayAndNoSoundCardSayItInOneLine) {
  std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u ALSOFT_DRIVERS '") + VT_BINARY +
                    "' --frames 3 --prefs '" + path("p.db") + "' > '" + path("nodisplay.txt") + "' 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  std::ifstream in(path("nodisplay.txt"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u) << (lines.size() > 1 ? lines[1] : "");
  EXPECT_NE(lines[0].find("No display"), std::string::npos);

  cmd = std::string("env -u ALSOFT_DRIVERS SDL_VIDEODRIVER=offscreen '") + VT_BINARY + "' --frames 3 --prefs '" +
        path("p2.db") + "' > '" + path("window.txt") + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream w(path("window.txt"));
  for (std::string l; std::getline(w, l);) {
    EXPECT_EQ(l.find("ALSA lib"), std::string::npos) << l;
    EXPECT_EQ(l.find("AL lib"), std::string::npos) << l;
  }
}

}  // namespace
