// vt_playfuzz: plays the games with made-up input and checks the invariants
// after every frame (see PlayHarness.h).
//   vt_playfuzz [--game knife|sandbox|both] [--seconds S] [--events N] [--seed N]
//               [--out DIR] [--replay FILE] [--log FILE] [--known TEXT]...
// Runs seeded cases one after another until the time or the event budget is
// spent. The first case of each kind of finding is minimised and written to
// DIR as a replayable input script; a sanitizer report or a crash writes the
// case as it stood. Findings whose text contains a --known TEXT (faults
// already reported) are counted apart and do not fail the run. Exit status 1
// when anything else was found.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <vector>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "playfuzz/PlayHarness.h"

namespace vt::playfuzz {
Case* currentCase();
}

namespace {

std::string g_out = "playfuzz-findings";

void writeCase(const vt::playfuzz::Case& c, const std::string& tag) {
  std::filesystem::create_directories(g_out);
  const std::string path = g_out + "/" + c.game + "-" + std::to_string(c.seed) + "-" + tag + ".txt";
  std::ofstream(path) << vt::playfuzz::toScript(c);
  std::fprintf(stderr, "playfuzz: case written to %s\n", path.c_str());
}

// A sanitizer report or a crash ends the process: keep the case that led to it.
void saveCurrent() {
  static bool once = false;
  if (once) return;
  once = true;
  if (vt::playfuzz::Case* c = vt::playfuzz::currentCase()) {
    c->note = "crash or sanitizer report (see the run's output)";
    writeCase(*c, "crash");
  }
}

void onSignal(int sig) {
  saveCurrent();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

int main(int argc, char** argv) {
  using namespace vt::playfuzz;
  std::string game = "both", replay, logPath = "/dev/null";
  std::vector<std::string> known;
  double seconds = 60;
  long maxEvents = -1;
  uint64_t seed = static_cast<uint64_t>(std::time(nullptr)) * 1000 + static_cast<uint64_t>(getpid() % 1000);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vt_playfuzz: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--game") game = next();
    else if (a == "--seconds") seconds = std::stod(next());
    else if (a == "--events") maxEvents = std::stol(next());
    else if (a == "--seed") seed = std::stoull(next());
    else if (a == "--out") g_out = next();
    else if (a == "--replay") replay = next();
    else if (a == "--log") logPath = next();
    else if (a == "--known") known.push_back(next());
    else {
      std::fprintf(stderr, "vt_playfuzz: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (game != "knife" && game != "sandbox" && game != "both") {
    std::fprintf(stderr, "vt_playfuzz: --game is knife, sandbox or both\n");
    return 2;
  }
  vt::playfuzz::setLogFile(logPath);  // the games' own log lines, out of the way
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(saveCurrent);
  signal(SIGSEGV, onSignal);
  signal(SIGABRT, onSignal);
  signal(SIGBUS, onSignal);

  if (!replay.empty()) {
    std::ifstream f(replay);
    std::stringstream ss;
    ss << f.rdbuf();
    Case c;
    std::string err;
    if (!f || !parseCase(ss.str(), replay, c, err)) {
      std::fprintf(stderr, "vt_playfuzz: %s\n", f ? err.c_str() : ("cannot read " + replay).c_str());
      return 2;
    }
    Result r = run(c, false);
    std::printf("%s: %ld frames, %ld events: %s\n", replay.c_str(), r.frames, r.events,
                r.failed ? ("frame " + std::to_string(r.frame) + ": " + r.finding).c_str() : "no finding");
    return r.failed ? 1 : 0;
  }

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  long cases = 0, events = 0, frames = 0, findings = 0, knownFindings = 0;
  std::map<std::string, long> kinds;  // finding with its numbers and names of the moment taken out
  long perGame[2] = {0, 0};
  double nextReport = 60;
  for (uint64_t s = seed; elapsed() < seconds && (maxEvents < 0 || events < maxEvents); ++s) {
    if (elapsed() >= nextReport) {
      std::fprintf(stderr, "playfuzz: %.0f s: %ld cases, %ld events, %ld frames\n", elapsed(), cases, events, frames);
      nextReport += 60;
    }
    const std::string g = game == "both" ? (s % 2 ? "sandbox" : "knife") : game;
    Case c = randomCase(g, s);
    Result r = run(c, true);
    ++cases;
    events += r.events;
    frames += r.frames;
    perGame[g == "sandbox"] += r.events;
    if (r.failed) {
      bool isKnown = false;
      for (auto& k : known) isKnown |= r.finding.find(k) != std::string::npos;
      ++(isKnown ? knownFindings : findings);
      std::fprintf(stderr, "playfuzz: %s seed %llu frame %ld: %s%s\n", g.c_str(), static_cast<unsigned long long>(s),
                   r.frame, r.finding.c_str(), isKnown ? " (known)" : "");
      std::string kind = r.finding;
      for (char& ch : kind)
        if (std::isdigit(static_cast<unsigned char>(ch))) ch = '#';
      if (kinds[g + " " + kind]++ == 0) {
        c.frames = r.frame + 1;
        Case small = minimise(c, r.finding, 60, std::max(5.0, seconds - elapsed()));
        small.note = r.finding;
        writeCase(small, "finding");
      }
    }
  }
  std::printf("playfuzz: %ld cases, %ld events (knife %ld, sandbox %ld), %ld frames, %ld findings, %ld known, %.0f s\n",
              cases, events, perGame[0], perGame[1], frames, findings, knownFindings, elapsed());
  for (auto& [k, n] : kinds) std::printf("playfuzz:   %ld x %s\n", n, k.c_str());
  return findings ? 1 : 0;
}
