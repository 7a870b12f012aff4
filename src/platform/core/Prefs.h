#pragma once
// The preference store: 32-bit integers under text keys, kept in one SQLite
// file (table prefs(key, value), WAL journal). Every set is committed before it
// returns. An absent key reads 0. A row whose value is not an integer reads as
// absent and one beyond 32 bits reads clamped to the nearest limit, each with
// one error line at open naming the key; the row stays as it is in the file
// until that key is set.
#include <string>
#include <memory>
#include <string_view>

#include "platform/core/Service.h"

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
  // Adds delta to the value under key (a get followed by a set), saturating at
  // the 32-bit limits, and returns the value stored. Every counter uses it.
  static int Add(std::string_view key, long long delta);

  // Folds the write-ahead log into the main file (at quiet moments and at exit).
  static void checkpoint();
  // Tests of durability: log "Prefs setting KEY VALUE" before each commit and
  // "Prefs set KEY VALUE" once it is committed (settings key debug.trace_prefs).
  static void setTraceSets(bool on);
};

// The preference store in use, owned by the runtime: closed (written and
// released) when the runtime ends.
class PrefsService : public Service<PrefsService> {
 public:
  PrefsService();
  ~PrefsService();
  struct State;
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vt
