// Durability: the real program, playing by itself, is killed with SIGKILL at
// random moments; after each kill the store must pass SQLite's integrity check
// and hold every value the program had reported as committed.
//
// VT_KILL_ROUNDS sets the number of kills (default 50; the full form is 500).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

pid_t start(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devnull = ::open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::map<std::string, int> readStore(const fs::path& file, std::string& check) {
  std::map<std::string, int> values;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    check = "cannot open";
    sqlite3_close(db);
    return values;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  check = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "no answer";
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return values;
}

// Waits until the run's log reports its first committed set (or the time runs out).
void waitForFirstSet(const fs::path& log, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.find(" Prefs set ") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

TEST(Durability, KilledAtRandomMomentsTheStoreKeepsEveryCommittedValue) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitized program starts and plays several times slower: fewer, longer runs.
  const int defaultRounds = 16, minMs = 1500, maxMs = 4000;
#else
  const int defaultRounds = 50, minMs = 300, maxMs = 1500;
#endif
  const int rounds = std::getenv("VT_KILL_ROUNDS") ? std::atoi(std::getenv("VT_KILL_ROUNDS")) : defaultRounds;
  const fs::path dir = fs::temp_directory_path() / ("vt-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path prefs = dir / "prefs.sqlite", settings = dir / "settings.json";
  std::ofstream(settings) << R"({"debug": {"trace_prefs": true}})";

  std::mt19937 rng(20261223);
  std::map<std::string, int> committed;  // the last value reported as committed, per key
  {  // a player past the weapon range's first-run tutorial, so its bot earns coins at once
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=1;"
                 "INSERT INTO prefs VALUES('my_weapon0',1),('weapon',0),('info',1),('info2',1),('level',1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    committed = {{"my_weapon0", 1}, {"weapon", 0}, {"info", 1}, {"info2", 1}};
  }
  int kills = 0, lost = 0, sets = 0, round = 0;
  // On a busy machine a run may be killed before its bot has set anything: up to
  // as many rounds again are played until enough sets were seen to check.
  for (; round < rounds || (sets < rounds / 5 && round < 2 * rounds); ++round) {
    const fs::path log = dir / ("log-" + std::to_string(round) + ".txt");
    const std::string game = round % 2 ? "sandbox" : "knife";
    pid_t pid = start({VT_BINARY, game, "--headless", "--bot", "--prefs", prefs.string(), "--settings",
                       settings.string(), "--log", log.string(), "--seed", std::to_string(round)});
    ASSERT_GT(pid, 0);
    // Half the runs are killed at a random moment from the start (start-up, the
    // store being made, the first frames); the other half at a random moment after
    // their first committed set, which a busy machine may take long to reach.
    if (round % 4 >= 2) waitForFirstSet(log, std::chrono::seconds(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(minMs, maxMs)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++kills;
    else ADD_FAILURE() << "round " << round << ": the program ended by itself (status " << status << ")";

    // What this run reported: committed sets, and at most one set in flight per key.
    std::map<std::string, int> inFlight;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      std::istringstream ls(line);
      std::string level, word, verb, key;
      int value = 0;
      if (!(ls >> level >> word >> verb >> key >> value) || word != "Prefs") continue;
      if (verb == "setting") inFlight[key] = value;
      if (verb == "set") {
        committed[key] = value;
        inFlight.erase(key);
        ++sets;
      }
    }
    if (!fs::exists(prefs)) {  // killed before the store was made: nothing may have been reported
      EXPECT_TRUE(committed.empty()) << "after kill " << round;
      continue;
    }
    std::string check;
    auto stored = readStore(prefs, check);
    ASSERT_EQ(check, "ok") << "after kill " << round;
    for (auto& [key, value] : committed) {
      auto it = stored.find(key);
      const bool ok = it != stored.end() &&
                      (it->second == value || (inFlight.count(key) && it->second == inFlight[key]));
      if (!ok) {
        ++lost;
        ADD_FAILURE() << "after kill " << round << ": " << key << " should be " << value << ", store has "
                      << (it == stored.end() ? std::string("nothing") : std::to_string(it->second));
      }
      if (it != stored.end()) committed[key] = it->second;  // an in-flight set that made it
    }
  }
  EXPECT_EQ(lost, 0);
  EXPECT_GE(sets, rounds / 5) << "the bots should have set values while they ran";
  EXPECT_GE(kills, round * 8 / 10) << "the program should still be running when killed";
  RecordProperty("kills", kills);
  RecordProperty("sets_checked", sets);
  std::printf("rounds %d, kills %d, committed sets checked %d, values lost %d\n", round, kills, sets, lost);
  fs::remove_all(dir);
}
