// The preference store on a real SQLite file: absent keys, persistence across
// reopening, and damaged files moved aside.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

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
      {"zero length", ""},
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

TEST_F(PrefsFile, AStoreFromANewerVersionIsKeptAside) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=7;",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  Prefs::open(file.string());
  ASSERT_EQ(Log::captured().size(), 1u);
  EXPECT_NE(Log::captured()[0].find("newer version"), std::string::npos) << Log::captured()[0];
  EXPECT_EQ(asidesCount(), 1);
}

TEST_F(PrefsFile, AFileHeldByAnotherProcessIsLeftAlone) {
  Prefs::open(file.string());
  Prefs::SetInt("apple", 5);
  Prefs::close();
  sqlite3* other = nullptr;  // another process holding the file
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  Prefs::open(file.string());
  ASSERT_EQ(Log::captured().size(), 1u);
  EXPECT_NE(Log::captured()[0].find("in use by another process"), std::string::npos) << Log::captured()[0];
  EXPECT_EQ(asidesCount(), 0) << "a busy file is not damaged";
  Prefs::SetInt("apple", 9);  // plays on in memory
  EXPECT_EQ(Prefs::GetInt("apple"), 9);
  Prefs::close();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::GetInt("apple"), 5) << "the file kept its values";
}

TEST_F(PrefsFile, AFolderThatCannotHoldTheStoreFallsBackToMemory) {
  Prefs::open("/proc/vantorel-no-such-folder/prefs.sqlite");
  ASSERT_EQ(Log::captured().size(), 1u);
  EXPECT_NE(Log::captured()[0].find("kept in memory only"), std::string::npos) << Log::captured()[0];
  Prefs::SetInt("coins", 50);
  EXPECT_EQ(Prefs::GetInt("coins"), 50);
}

TEST_F(PrefsFile, AReadOnlyFileIsReadAndNotWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files anyway";
  Prefs::open(file.string());
  Prefs::SetInt("level", 4);
  Prefs::close();
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(file, fs::perms::owner_read);
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::GetInt("level"), 4);
  ASSERT_EQ(Log::captured().size(), 1u);
  EXPECT_NE(Log::captured()[0].find("cannot be written"), std::string::npos) << Log::captured()[0];
  Prefs::SetInt("level", 5);
  EXPECT_EQ(Prefs::GetInt("level"), 5);
  Prefs::close();
  fs::permissions(dir, fs::perms::owner_all);
}

}  // namespace
