// The real program, headless, with the ad layer: a served configuration, an
// unreachable host, bad settings, and the consent form answered by a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ads/support/HttpsServer.h"

using nlohmann::json;

namespace {

// Runs the built binary through the shell and judges it by its exit code and the files it leaves.
// Each test hands a settings document to ProgramRun, which writes it to a temporary directory,
// starts the knife game for 900 frames and reads the log back as lines. The log is compared as a
// whole, so order counts, and it is printed when it differs. A log that cannot be opened reads as
// empty.
std::vector<std::string> lines(const std::string& file) {
  std::ifstream f(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(f, l);) out.push_back(l);
  return out;
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& l : v) s += l + "\n";
  return s;
}

const std::string kInterLoaded =
    "info Interstitial ad loaded !!{\"unit\":\"ca-app-pub-3940256099942544/1033173712\",\"format\":\"interstitial\","
    "\"network\":\"test\"}";

struct ProgramRun {
  vt::test::TempDir dir;
  // Starts as a failure value, so a run that never happened cannot pass for exit code 0.
  int code = -1;
  std::vector<std::string> log;
  void operator()(const json& settings, const std::string& input = "") {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(dir.file("settings.json")) << settings.dump();
    // The environment frees the run from the machine's setup: no proxy for the local server, no
    // display and no sound device.
    std::string cmd = std::string("no_proxy=127.0.0.1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ") + VT_BINARY +
                      " knife --headless --frames 900 --settings " + dir.file("settings.json") + " --log " +
                      dir.file("log.txt") + " --prefs " + dir.file("prefs.sqlite");
    if (!input.empty()) {
      std::ofstream(dir.file("input.txt")) << input;
      cmd += " --input " + dir.file("input.txt");
    }
    code = std::system((cmd + " > /dev/null 2>&1").c_str());
    log = lines(dir.file("log.txt"));
  }
};

TEST(Program, ServedConfigurationStartsTheAdLayer) {
  vt::test::HttpsServer server;
  server.answer(200, R"({"ads": true, "banner": true, "inter": true, "policy": "served", "video": true})");
  ProgramRun run;
  // The CA file lets the program verify the certificate of the local server.
  run({{"config_host", server.host()}, {"config_ca_file", server.caFile()}});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log, (std::vector<std::string>{"info Ads value: True", "info Banner value: True",
                                                "info Inter value: True", "info Policy: served",
                                                "info Video value: True", "info Ads Initialised !!",
                                                "info Rewarded ad loaded !!", kInterLoaded}))
      << join(run.log);
}

TEST(Program, UnreachableHostWritesOneErrorLineAndNothingElse) {
  ProgramRun run;
  // Nothing listens on this port, so no configuration arrives and none of the ad lines may appear,
  // yet the program still exits with 0.
  run({{"config_host", "127.0.0.1:" + std::to_string(vt::test::closedPort())}});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log, (std::vector<std::string>{"error Failed to fetch data from API: Couldn't connect to server"}))
      << join(run.log);
}

TEST(Program, BadSettingsNameTheKeyAndKeepTheDefaults) {
  ProgramRun run;
  // Each bad value is replaced on its own: fill 2 and load_seconds -1 both become 1. The consent
  // error comes before the configuration lines and the ads errors after them.
  run({{"ads", {{"fill", 2}, {"load_seconds", -1}}}, {"consent", {{"geography", "moon"}}}});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log, (std::vector<std::string>{
                         "error Settings: consent.geography must be \"eea\" or \"other\"; using other",
                         "info Ads value: True", "info Banner value: True", "info Inter value: True",
                         "info Policy: Test ads only: no real ad network is contacted.", "info Video value: True",
                         "error Settings: ads.load_seconds must be 0 or more; using 1",
                         "error Settings: ads.fill must be from 0 to 1; using 1", "info Ads Initialised !!",
                         "info Rewarded ad loaded !!", kInterLoaded}))
      << join(run.log);
}

TEST(Program, ConsentAnsweredByAScriptIsKeptBesideThePreferences) {
  ProgramRun run;
  // The unreadable configuration keeps the ad layer from starting, so the log has one line and the
  // scripted answer shows only in consent.json.
  run({{"consent", {{"geography", "eea"}}}, {"config_file", "/nonexistent/vantorel.json"}}, "20 click DoNotConsent\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log, (std::vector<std::string>{"error Failed to fetch data from API: Cannot read /nonexistent/vantorel.json"}))
      << join(run.log);
  std::ifstream f(run.dir.file("consent.json"));
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), "{\"consent\":\"denied\"}\n");
}

}  // namespace
