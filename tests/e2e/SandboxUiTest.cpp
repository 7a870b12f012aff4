// The weapon range as a player meets it: the real program from a fresh
// preference file, the tutorial purchase through the real buttons, and the
// screenshots of the start screen and the open store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the real program as a child process and judges it by what it leaves in a directory of its
// own: the preference store, the log and the screenshots. A test calls run() first, since prefs(),
// log() and the expect helpers only read those files afterwards. The directory name is the same
// for each test in one process, so TearDown's removal is what gives the next test a fresh store.
struct SandboxUi : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("vt_sandbox_ui_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  int run(const std::string& args) {
    const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(VT_BINARY) +
                            " sandbox --headless --prefs " + (dir / "prefs.db").string() + " --log " +
                            (dir / "log.txt").string() + " " + args;
    // This is the shell's wait status, not a plain exit code, so callers compare it only with 0.
    return std::system(cmd.c_str());
  }
  std::map<std::string, int> prefs() {
    std::map<std::string, int> values;
    sqlite3* db = nullptr;
    // Read-only mode creates no file, so a missing store gives an empty map.
    if (sqlite3_open_v2((dir / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
          values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
      sqlite3_finalize(st);
    }
    // SQLite usually hands out a handle even when opening fails, so the close stands outside the
    // check.
    sqlite3_close(db);
    return values;
  }
  std::string log() {
    std::ifstream f(dir / "log.txt");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Errors, and script clicks that found no button, are faults here.
  void expectCleanLog() {
    std::istringstream lines(log());
    for (std::string l; std::getline(lines, l);) {
      // rfind from position 0 matches only a line that begins with "error ".
      EXPECT_NE(l.rfind("error ", 0), 0u) << l;
      EXPECT_EQ(l.find("no shown button"), std::string::npos) << l;
    }
  }
  void expectPicture(const fs::path& png) {
    // Must stop here when the file is missing, because file_size would throw.
    ASSERT_TRUE(fs::exists(png)) << png;
    EXPECT_GT(fs::file_size(png), 20000u) << "a real picture, not a blank frame: " << png;
    std::ifstream f(png, std::ios::binary);
    char sig[4] = {};
    f.read(sig, 4);
    // The signature's first byte is not ASCII, so the comparison starts at the second.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  }
};

}  // namespace

TEST_F(SandboxUi, FreshStartStoresLevelOneAndFiftyCoins) {
  ASSERT_EQ(run("--frames 30 --screenshot 20:" + (dir / "start.png").string()), 0) << log();
  auto p = prefs();
  EXPECT_EQ(p["level"], 1);
  EXPECT_EQ(p["coins"], 50);
  // count tells an absent row from a stored 0, which p["info"] could not.
  EXPECT_EQ(p.count("info"), 0u);
  expectCleanLog();
  expectPicture(dir / "start.png");
}

TEST_F(SandboxUi, TutorialPurchaseThroughTheButtons) {
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before run() starts the program. The shot at frame 250 falls between opening the store at 20
  // and the purchase click at 300.
  std::ofstream(dir / "script.txt") << "5 click StartGame\n"
                                       "20 click OpenStore\n"
                                       "300 click SelectPlayer 0\n";
  ASSERT_EQ(run("--frames 500 --input " + (dir / "script.txt").string() + " --screenshot 250:" +
                (dir / "store.png").string()),
            0)
      << log();
  auto p = prefs();
  EXPECT_EQ(p["coins"], 0);
  EXPECT_EQ(p["info"], 1);
  EXPECT_EQ(p["my_weapon0"], 1);
  EXPECT_EQ(p["weapon"], 0);
  EXPECT_EQ(p["level"], 1);
  expectCleanLog();
  expectPicture(dir / "store.png");
}
