#pragma once
// The preference store: 32-bit integers under text keys, kept in one SQLite
// file (table prefs(key, value), WAL journal). Every set is committed before it
// returns. An absent key reads 0.
#include <string>
#include <string_view>

namespace vt {

class Prefs {
 public:
  // Opens (or creates) the store at path; ":memory:" keeps it in memory only.
  // A file that is not a valid store is moved aside with one error line, and a
  // fresh store is started in its place.
  static void open(const std::string& path);
  static void close();
  static const std::string& path();

  static int GetInt(std::string_view key);
  static void SetInt(std::string_view key, int value);
  static bool HasKey(std::string_view key);

  // Folds the write-ahead log into the main file (at quiet moments and at exit).
  static void checkpoint();
  // Tests of durability: log "Prefs setting KEY VALUE" before each commit and
  // "Prefs set KEY VALUE" once it is committed (settings key debug.trace_prefs).
  static void setTraceSets(bool on);
};

}  // namespace vt
