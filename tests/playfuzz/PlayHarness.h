#pragma once
// The play fuzzer's harness: runs one game's real scenes in this process with
// fresh in-memory preferences and the given settings, feeds input events frame
// by frame (made up as it goes, or replayed from a saved case), and checks the
// invariants after every frame:
//   - the entity tree is whole: no live entity under a freed parent or left
//     out of its parent's removal, every parent and child link both ways;
//   - knife: at most one live level, at most one of the five panels shown;
//   - sandbox: the start screen never shown with the play or game-over screen;
//   - preference values within their ranges.
// A case is an input script (the program's --input format) whose leading
// comment lines give the game, seed, settings and frame count.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/InputScript.h"

namespace vt::playfuzz {

struct Case {
  std::string game = "knife";   // "knife" or "sandbox"
  std::string settings = "{}";  // settings document (JSON text)
  uint64_t seed = 1;            // seeds the generator and the game's random draws
  long frames = 3000;
  std::vector<InputScript::Event> events;
  std::string note;  // the finding it was saved for
};

// Writes a case as a replayable input script; parses one back (false and a message when malformed).
std::string toScript(const Case& c);
bool parseCase(const std::string& text, const std::string& name, Case& out, std::string& error);

struct Result {
  bool failed = false;
  long frame = -1;       // frame after which the invariant failed
  std::string finding;   // which invariant, and what was seen
  long frames = 0;       // frames run
  long events = 0;       // events delivered
};

// Runs a case. With generate, the case's events are made up while it runs
// (seeded by its seed) and stored into it; otherwise its events are replayed.
// onFrame, when given, is called after each frame's check (progress, crash capture).
Result run(Case& c, bool generate, const std::function<void(const Case&)>& onFrame = {});
// Where the games' own log lines of every case go (empty: standard error).
void setLogFile(std::string path);

// A random case: game, settings and length drawn from the seed.
Case randomCase(const std::string& game, uint64_t seed);

// Drops events while the same finding (counts aside) still comes, within a replay budget.
Case minimise(const Case& c, const std::string& finding, int maxReplays, double maxSeconds = 1e9);

}  // namespace vt::playfuzz
