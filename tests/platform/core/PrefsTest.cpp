// The preference store on a real SQLite file: absent keys, persistence across
// reopening, and damaged files moved aside.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

using namespace vt;
namespace fs = std::filesystem;

namespace {

struct PrefsFile : ::testing::Test {
  fs::path dir;
  fs::path file;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vt-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.sqlite";
    Log::capture(true);
    Log::clearCaptured();
  }
  void TearDown() override {
    Prefs::close();
    Log::clearCaptured();
    fs::remove_all(dir);
  }
  int asidesCount() const {
    int n = 0;
    for (auto& f : fs::directory_iterator(dir))
      if (f.path().filename().string().find(".damaged-") != std::string::npos) ++n;
    return n;
  }
};

TEST_F(PrefsFile, AbsentKeysReadZeroAndSetsSurviveReopening) {
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::GetInt("apple"), 0);
  EXPECT_FALSE(Prefs::HasKey("apple"));
  Prefs::SetInt("apple", 7);
  Prefs::SetInt("item0", 1);
  Prefs::SetInt("coins", -2147483647 - 1);
  Prefs::SetInt("apple", 8);  // overwrite
  Prefs::close();

  Prefs::open(file.string());
  EXPECT_EQ(Prefs::GetInt("apple"), 8);
  EXPECT_EQ(Prefs::GetInt("item0"), 1);
  EXPECT_EQ(Prefs::GetInt("coins"), -2147483647 - 1);
  EXPECT_TRUE(Prefs::HasKey("item0"));
  EXPECT_TRUE(Log::captured().empty());
}

TEST_F(PrefsFile, EverySetIsInTheFileBeforeItReturns) {
  Prefs::open(file.string());
  Prefs::SetInt("level", 3);
  // A second connection, as another process would see it, without closing ours.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'level'", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 3);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(PrefsFile, ADamagedFileIsMovedAsideAndPlayGoesOn) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage", std::string("this is not a database at all, just some text\n") + std::string(5000, 'x')},
      {"truncated header", std::string("SQLite format 3\0\x10\x00", 18)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (auto& f : fs::directory_iterator(dir)) fs::remove(f.path());
    { std::ofstream(file, std::ios::binary) << k.bytes; }
    Log::clearCaptured();
    Prefs::open(file.string());
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_EQ(Log::captured()[0].rfind("error ", 0), 0u) << Log::captured()[0];
    EXPECT_NE(Log::captured()[0].find(file.string()), std::string::npos) << "the line names the file";
    EXPECT_EQ(asidesCount(), 1) << "the damaged file is kept aside";
    Prefs::SetInt("apple", 2);
    EXPECT_EQ(Prefs::GetInt("apple"), 2);
    Prefs::close();
  }
}

TEST_F(PrefsFile, AnEmptyFileIsAFreshStore) {
  { std::ofstream(file, std::ios::binary); }
  Prefs::open(file.string());
  Prefs::SetInt("sound", 1);
  EXPECT_EQ(Prefs::GetInt("sound"), 1);
  EXPECT_TRUE(Log::captured().empty());
}

}  // namespace
