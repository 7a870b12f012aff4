// The weapon range run as the real program, headless: the bot playing each
// kind of weapon (and retrying after a win) and starting from a fresh store, a
// script that claims the first gift, and a script that drags the target by its torso.
#include <gtest/gtest.h>
#include <cairo.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
  fs::path dir;
  explicit ProgramRun(const std::string& name) {
    dir = fs::temp_directory_path() / ("vt_sandbox_bot_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    prefsFile = dir / "prefs.sqlite";
  }
  ~ProgramRun() { fs::remove_all(dir); }
  fs::path prefsFile;
  fs::path prefs() const { return prefsFile; }
  fs::path logFile() const { return dir / "log.txt"; }

  // The store before the run: play open (the tutorial done) and one weapon owned and chosen.
  void seed(int weapon, int coins) const {
    sqlite3* db = nullptr;
    sqlite3_open(prefs().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr, nullptr, nullptr);
    const std::string w = std::to_string(weapon);
    const std::string sql = "INSERT OR REPLACE INTO prefs VALUES ('info', 1), ('info2', 1), ('my_weapon0', 1), ('level', 1), "
                            "('coins', " + std::to_string(coins) + "), ('weapon', " + w + "), ('my_weapon" + w + "', 1)";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  void sql(const std::string& text) const {
    sqlite3* db = nullptr;
    sqlite3_open(prefs().c_str(), &db);
    sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // Every row as "key=type:value", in key order.
  std::string rows() const {
    std::string out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(prefs().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key || '=' || typeof(value) || ':' || value FROM prefs ORDER BY key", -1, &st,
                           nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " ";
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  std::map<std::string, int> store() const {
    std::map<std::string, int> values;
    sqlite3* db = nullptr;
    sqlite3_open_v2(prefs().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return values;
  }
  fs::path script(const std::string& text) const {
    fs::path p = dir / "input.txt";
    std::ofstream(p) << text;
    return p;
  }
  int program(const std::string& args) const {
    const std::string cmd = std::string(VT_BINARY) + " sandbox --headless --seed 1 --prefs " + prefs().string() +
                            " --log " + logFile().string() + " " + args;
    return std::system(cmd.c_str());
  }
  std::string log() const {
    std::ifstream in(logFile());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// Centre of the test dummy's yellow in a screenshot, below the gift board.
struct Centre {
  double x = 0, y = 0;
  long pixels = 0;
};
Centre dummyYellow(const fs::path& png) {
  Centre c;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 240; y < h * 860 / 960; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        const int r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
        if (r > 225 && g > 170 && g < 235 && b < 120) {
          c.x += x;
          c.y += y;
          ++c.pixels;
        }
      }
    if (c.pixels) c.x /= c.pixels, c.y /= c.pixels;
  }
  cairo_surface_destroy(s);
  return c;
}

}  // namespace

// The bots draw a quarter-size window (--window 270x480): these runs check play,
// and the pixels are only the software rasteriser's work.
TEST(SandboxBot, PlaysTheChosenWeaponForCoinsAndRetriesAfterAWin) {
  struct Case {
    const char* what;
    int weapon;
    int frames;  // at 50 frames a second
    bool levelUp;
  };
  for (Case c : {Case{"throwing star", 3, 2200, true}, Case{"pistol", 12, 900, false},
                 Case{"grenade", 6, 900, false}, Case{"bubble gun", 17, 900, false}}) {
    SCOPED_TRACE(c.what);
    ProgramRun run(std::to_string(c.weapon));
    run.seed(c.weapon, 100);
    ASSERT_EQ(run.program("--bot --window 270x480 --fixed-dt 0.02 --frames " + std::to_string(c.frames)), 0) << run.log();
    auto store = run.store();
    EXPECT_GT(store["coins"], 100);
    if (c.levelUp) { EXPECT_GE(store["level"], 2) << "won, and played on after Retry"; }
    EXPECT_EQ(run.log().find("error"), std::string::npos) << run.log();
  }
}

// A first run: the store holds nothing and its folder does not exist yet. The
// bot buys weapon 0 with the 50 starting coins through the store, as a player
// does, which opens play; then it earns coins and wins a level.
TEST(SandboxBot, OnAFreshStoreBuysTheFirstWeaponAndPlays) {
  ProgramRun run("fresh");
  run.prefsFile = run.dir / "new" / "prefs.sqlite";
  ASSERT_EQ(run.program("--bot --window 270x480 --fixed-dt 0.02 --frames 3000"), 0) << run.log();
  ASSERT_TRUE(fs::exists(run.prefsFile)) << "the store's folder was made";
  auto store = run.store();
  EXPECT_EQ(store["my_weapon0"], 1);
  EXPECT_EQ(store["info"], 1) << "the first purchase done";
  EXPECT_EQ(store["weapon"], 0);
  EXPECT_GT(store["coins"], 0) << "coins earned after the 50 were spent";
  EXPECT_GE(store["level"], 2);
  EXPECT_EQ(run.log().find("error"), std::string::npos) << run.log();
}

// Rows the program cannot read cost only their own keys: the rest of the store
// (coins, owned weapons) is played on, and the bad rows stay in the file as they were.
TEST(SandboxBot, BadRowsInTheStoreCostOnlyTheirOwnKeys) {
  ProgramRun run("badrow");
  run.seed(3, 1234);
  run.sql("INSERT INTO prefs VALUES ('apple', 'abc'), ('selected', 5000000000)");
  ASSERT_EQ(run.program("--bot --window 270x480 --fixed-dt 0.02 --frames 400"), 0) << run.log();
  const std::string rows = run.rows();
  EXPECT_NE(rows.find("apple=text:abc "), std::string::npos) << rows;
  EXPECT_NE(rows.find("selected=integer:5000000000 "), std::string::npos) << rows;
  EXPECT_NE(rows.find("my_weapon3=integer:1 "), std::string::npos) << rows;
  EXPECT_GT(run.store()["coins"], 1234) << rows;
  int damaged = 0;
  for (auto& f : fs::directory_iterator(run.dir)) damaged += f.path().string().find(".damaged-") != std::string::npos;
  EXPECT_EQ(damaged, 0) << "the store was not moved aside";
  const std::string log = run.log();
  EXPECT_NE(log.find("error Preference store value is not an integer, read as absent: apple = 'abc'"), std::string::npos) << log;
  EXPECT_NE(log.find("outside the 32-bit range, read as 2147483647: selected = 5000000000"), std::string::npos) << log;
}

TEST(SandboxScripts, ClaimingTheFirstGiftPaysCoins) {
  ProgramRun run("gift");
  run.seed(0, 100);
  // The first gift is ready 30 s after the scene starts (here at 50 frames a second).
  fs::path in = run.script("5 click StartGame\n1560 click GiftCreat\n");
  ASSERT_EQ(run.program("--fixed-dt 0.02 --frames 1760 --input " + in.string()), 0) << run.log();
  EXPECT_GT(run.store()["coins"], 100);
}

TEST(SandboxScripts, DraggingTheTorsoMovesTheDummy) {
  ProgramRun run("drag");
  run.seed(0, 100);
  std::string text = "5 click StartGame\n20 down 270 595\n";
  for (int i = 1; i <= 60; ++i)
    text += std::to_string(20 + i * 4) + " move " + std::to_string(270 + i * 2) + " " + std::to_string(595 - i * 4) + "\n";
  text += "320 up 390 355\n";
  fs::path in = run.script(text);
  const fs::path before = run.dir / "before.png", after = run.dir / "after.png";
  ASSERT_EQ(run.program("--frames 310 --input " + in.string() + " --screenshot 15:" + before.string() +
                        " --screenshot 300:" + after.string()),
            0)
      << run.log();
  const Centre a = dummyYellow(before), b = dummyYellow(after);
  ASSERT_GT(a.pixels, 2000) << "the dummy is in the first shot";
  ASSERT_GT(b.pixels, 2000) << "and in the second";
  EXPECT_GT(b.x - a.x, 60) << "dragged to the right";
  EXPECT_LT(b.y - a.y, -120) << "and up";
}
