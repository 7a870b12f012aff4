// The preference store on a real SQLite file: absent keys, persistence across
// reopening, damaged files moved aside, bad rows and wide values read without
// losing the rest, and the saturating counter.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

using namespace vt;
namespace fs = std::filesystem;

namespace {

// Opens the store on a file in a folder made for the test, then checks the values read back, the
// captured log lines and what lies on disk. The sql, row and direct sqlite3 calls use connections
// of their own, so they show what the file holds rather than what the store remembers. Prefs and
// Log are shared by the whole process: the fixture empties the log before a test and closes the
// store after it. Tests that reopen the store close it first, so the second open has to read from
// disk.
struct PrefsFile : ::testing::Test {
  fs::path dir;
  fs::path file;
  void SetUp() override {
    // Process id plus test name gives a folder that other tests, and other runs at the same time,
    // don't use.
    dir = fs::temp_directory_path() / ("vt-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run that ended before TearDown and had the same process id.
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.sqlite";
    Log::capture(true);
    Log::clearCaptured();
  }
  void TearDown() override {
    // The store lets go of its file before the folder is deleted under it.
    Prefs::close();
    Log::clearCaptured();
    fs::remove_all(dir);
  }
  // Runs SQL on the file through a connection of its own, as the sqlite3 tool would.
  void sql(const std::string& text) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // SQLite allocates the message, so it is freed with sqlite3_free, which accepts the null left
    // by a successful call.
    sqlite3_free(err);
    sqlite3_close(db);
  }
  // "type:value" of the row whose key is the SQL literal keySql, or "" when there is none.
  std::string row(const std::string& keySql) const {
    sqlite3* db = nullptr;
    std::string out;
    // Opening read-only means that looking at the file can't create or change it.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      // IS is used because key = NULL is never true in SQL, and one test looks for a row with a
      // NULL key. quote() writes the value as an SQL literal, so a blob reads "blob:X'00FF'" and a
      // large number "integer:5000000000", at full width.
      const std::string q = "SELECT typeof(value) || ':' || quote(value) FROM prefs WHERE key IS " + keySql;
      sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
      if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // The statement goes first, since sqlite3_close refuses a connection that still has one
      // open.
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }
  int errorsNaming(const std::string& what) const {
    int n = 0;
    for (const std::string& line : Log::captured())
      if (line.rfind("error ", 0) == 0 && line.find(what) != std::string::npos) ++n;
    return n;
  }
  // A store set aside is recognised by ".damaged-" in its file name; one from a newer version is
  // counted the same way.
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
  // GetInt gives 0 for an absent key as well as for a stored 0, so HasKey is what tells them
  // apart. It also shows that the read above did not create the key.
  EXPECT_FALSE(Prefs::HasKey("apple"));
  Prefs::SetInt("apple", 7);
  Prefs::SetInt("item0", 1);
  // INT_MIN is written as a subtraction because 2147483648 alone does not fit in an int.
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
  // Another connection sees committed data alone, so a write left in an open transaction would not
  // give this row.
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
  // The header case passes its length, 18, because the literal contains NUL bytes that would
  // otherwise end the string. SQLite itself takes a zero-length file for a new, empty database,
  // yet here it must be reported as damaged.
  const Case cases[] = {
      {"garbage", std::string("this is not a database at all, just some text\n") + std::string(5000, 'x')},
      {"truncated header", std::string("SQLite format 3\0\x10\x00", 18)},
      {"zero length", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Removes the file set aside by the previous round, so the count of 1 below belongs to this
    // one.
    for (auto& f : fs::directory_iterator(dir)) fs::remove(f.path());
    { std::ofstream(file, std::ios::binary) << k.bytes; }
    Log::clearCaptured();
    Prefs::open(file.string());
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_EQ(Log::captured()[0].rfind("error ", 0), 0u) << Log::captured()[0];
    EXPECT_NE(Log::captured()[0].find(file.string()), std::string::npos) << "the line names the file";
    EXPECT_EQ(asidesCount(), 1) << "the damaged file is kept aside";
    // A working store must have taken the damaged one's place.
    Prefs::SetInt("apple", 2);
    EXPECT_EQ(Prefs::GetInt("apple"), 2);
    Prefs::close();
  }
}

TEST_F(PrefsFile, AStoreFromANewerVersionIsKeptAside) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The other tests mark a valid store with user_version 1, so 7 stands for a later format.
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
  // An exclusive transaction keeps other connections from reading as well as writing, even within
  // one process.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  Prefs::open(file.string());
  ASSERT_EQ(Log::captured().size(), 1u);
  EXPECT_NE(Log::captured()[0].find("in use by another process"), std::string::npos) << Log::captured()[0];
  EXPECT_EQ(asidesCount(), 0) << "a busy file is not damaged";
  Prefs::SetInt("apple", 9);  // plays on in memory
  EXPECT_EQ(Prefs::GetInt("apple"), 9);
  // Closed while the lock is still held, so the 9 can't reach the file; the last check expects the
  // 5 from before.
  Prefs::close();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::GetInt("apple"), 5) << "the file kept its values";
}

TEST_F(PrefsFile, AFolderThatCannotHoldTheStoreFallsBackToMemory) {
  // Folders can't be created under /proc, not even by root, so this case needs no permission
  // setup.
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
  // The folder is closed to writing too, because SQLite keeps its journal beside the database. The
  // execute bit stays, since the file inside can't be reached without it.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(file, fs::perms::owner_read);
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::GetInt("level"), 4);
  ASSERT_EQ(Log::captured().size(), 1u);
  EXPECT_NE(Log::captured()[0].find("cannot be written"), std::string::npos) << Log::captured()[0];
  Prefs::SetInt("level", 5);
  // The new value is still readable in this session, though the file can't take it.
  EXPECT_EQ(Prefs::GetInt("level"), 5);
  Prefs::close();
  // Deleting a file needs write permission on its folder, so TearDown could not clean up without
  // this.
  fs::permissions(dir, fs::perms::owner_all);
}

TEST_F(PrefsFile, ABadRowReadsAbsentAndTheRestOfTheStoreIsKept) {
  struct Case {
    const char* what;
    const char* key;    // the bad row's key, as SQL
    const char* value;  // and its value, as SQL
    const char* named;  // what its error line names
    const char* kept;   // the row as the file still holds it
  };
  // SQLite lets these rows in: an INTEGER column keeps 'abc', 2.5 or a blob in its own type when
  // it can't convert it without loss, and a TEXT primary key may be NULL.
  const Case cases[] = {
      {"text", "'level'", "'abc'", "level = 'abc'", "text:'abc'"},
      {"real", "'level'", "2.5", "level = 2.5", "real:2.5"},
      {"blob", "'level'", "x'00ff'", "level = x'00ff'", "blob:X'00FF'"},
      {"no key", "NULL", "3", "key is not text: NULL", "integer:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round closed its store, so the table can be built again from nothing.
    fs::remove(file);
    sql("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=1;"
        "INSERT INTO prefs VALUES('coins', 1234), ('my_weapon3', 1), ('weapon', 3);"
        "INSERT INTO prefs VALUES(" + std::string(c.key) + ", " + c.value + ");");
    Log::clearCaptured();
    Prefs::open(file.string());
    EXPECT_EQ(Prefs::GetInt("coins"), 1234);
    EXPECT_EQ(Prefs::GetInt("my_weapon3"), 1);
    EXPECT_EQ(Prefs::GetInt("weapon"), 3);
    EXPECT_EQ(Prefs::GetInt("level"), 0) << "read as absent";
    EXPECT_FALSE(Prefs::HasKey("level"));
    // Reads a hundred times, as a game loop might, to show that a read adds no log line of its
    // own.
    for (int frame = 0; frame < 100; ++frame) Prefs::GetInt("level");
    ASSERT_EQ(Log::captured().size(), 1u) << "one line, at open, however often the key is read";
    EXPECT_EQ(errorsNaming(c.named), 1) << Log::captured()[0];
    EXPECT_EQ(asidesCount(), 0) << "the store is not moved aside";
    // Writing one key must leave the bad row's type and value alone, which the row check after
    // closing confirms.
    Prefs::SetInt("coins", 1300);  // other keys go on being written
    Prefs::close();
    EXPECT_EQ(row(c.key), c.kept) << "the bad row stays as it was";

    Log::clearCaptured();
    Prefs::open(file.string());
    EXPECT_EQ(Prefs::GetInt("coins"), 1300);
    EXPECT_EQ(errorsNaming(c.named), 1) << "the row is still there until the key is set";
    // Setting the key replaces the bad value with an integer; in the NULL key case it simply adds
    // a row.
    Prefs::SetInt("level", 4);
    Prefs::close();
    Log::clearCaptured();
    Prefs::open(file.string());
    EXPECT_EQ(Prefs::GetInt("level"), 4);
    EXPECT_EQ(row("'level'"), "integer:4");
    Prefs::close();
  }
}

TEST_F(PrefsFile, ValuesBeyond32BitsReadClampedWithOneLineEach) {
  // Three values lie outside 32 bits and two sit exactly on the limits. 2147483648 is one past
  // INT_MAX, the smallest value that must be clamped. The last key is "coins", a NUL and "x"; read
  // as a C string it would pass for "coins" and could put 7 in its place.
  sql("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=1;"
      "INSERT INTO prefs VALUES('coins', 5000000000), ('apple', -5000000000), ('level', 2147483647),"
      "('item0', -2147483648), ('selected', 2147483648), ('coins' || char(0) || 'x', 7);");
  Prefs::open(file.string());
  EXPECT_EQ(Prefs::GetInt("coins"), INT_MAX) << "a key with a NUL in it is another key";
  EXPECT_EQ(Prefs::GetInt("apple"), INT_MIN);
  EXPECT_EQ(Prefs::GetInt("selected"), INT_MAX);
  EXPECT_EQ(Prefs::GetInt("level"), INT_MAX) << "the limits themselves are in range";
  EXPECT_EQ(Prefs::GetInt("item0"), INT_MIN);
  EXPECT_EQ(Log::captured().size(), 3u);
  EXPECT_EQ(errorsNaming("coins = 5000000000"), 1);
  EXPECT_EQ(errorsNaming("apple = -5000000000"), 1);
  EXPECT_EQ(errorsNaming("selected = 2147483648"), 1);
  EXPECT_EQ(asidesCount(), 0);
  Prefs::close();
  // Clamping happens on reading and is not written back, so the full value survives a close.
  EXPECT_EQ(row("'coins'"), "integer:5000000000") << "the file is left as it was";
}

TEST_F(PrefsFile, AddSaturatesAtThe32BitLimitsAndIsStored) {
  struct Case {
    const char* what;
    bool present;
    int start;
    long long delta;
    int expected;
  };
  // 2147483547 + 200 is 100 past INT_MAX and clamps to it; INT_MIN + 5 - 10 is 5 below INT_MIN and
  // clamps there. INT_MIN is cast before it is negated, because 2147483648 does not fit in an int.
  // The two huge deltas have starts of the opposite sign, so their 64-bit sums still fit.
  const Case cases[] = {
      {"absent key", false, 0, 5, 5},
      {"plain addition", true, 100, 7, 107},
      {"a purchase", true, 100, -30, 70},
      {"ADS_2X near the top", true, 2147483547, 200, INT_MAX},
      {"one more at the top", true, INT_MAX, 1, INT_MAX},
      {"below the bottom", true, INT_MIN + 5, -10, INT_MIN},
      {"a price of INT_MIN", true, 0, -static_cast<long long>(INT_MIN), INT_MAX},
      {"huge positive", true, -1, LLONG_MAX, INT_MAX},
      {"huge negative", true, 1, LLONG_MIN, INT_MIN},
  };
  Prefs::open(file.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A key per case lets the results be checked again together after the store is reopened.
    const std::string key = std::string("counter ") + c.what;
    // The absent case skips this, so Add has to count from 0.
    if (c.present) Prefs::SetInt(key, c.start);
    EXPECT_EQ(Prefs::Add(key, c.delta), c.expected);
    EXPECT_EQ(Prefs::GetInt(key), c.expected);
  }
  Prefs::close();
  Prefs::open(file.string());
  for (const Case& c : cases) EXPECT_EQ(Prefs::GetInt(std::string("counter ") + c.what), c.expected) << c.what;
  // Reaching a limit through Add is not an error: neither the clamped sums nor reading them back
  // may log a line.
  EXPECT_TRUE(Log::captured().empty());
}

}  // namespace
