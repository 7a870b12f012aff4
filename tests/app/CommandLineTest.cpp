// The program's command line: good invocations fill the configuration, bad
// ones give a message naming the problem.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/CommandLine.h"

using namespace vt;

// Parses argument lists in-process, without a program name in front. The error is asserted empty
// before the fields are read, since they say little after a failed parse.
TEST(CommandLine, GoodInvocations) {
  auto p = parseCommandLine({"knife", "--headless", "--frames", "600", "--stats", "s.json", "--seed", "7",
                             "--screenshot", "30:a.png", "--screenshot", "60:b.png", "--bot", "--commands"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.config.game, "knife");
  EXPECT_TRUE(p.config.headless);
  // No --fixed-dt was given, so this step comes from running headless; the windowed invocation
  // below passes its own.
  EXPECT_DOUBLE_EQ(p.config.fixedDt, 1.0 / 300.0) << "headless runs default to a fixed 1/300 s";
  EXPECT_EQ(p.config.frames, 600);
  EXPECT_EQ(p.config.stats, "s.json");
  EXPECT_TRUE(p.config.seeded);
  EXPECT_EQ(p.config.seed, 7u);
  ASSERT_EQ(p.config.screenshots.size(), 2u);
  // A repeated --screenshot adds an entry in the order given: 60:b.png splits at the colon into
  // frame 60 and file b.png.
  EXPECT_EQ(p.config.screenshots[1].first, 60);
  EXPECT_EQ(p.config.screenshots[1].second, "b.png");
  EXPECT_TRUE(p.config.bot && p.config.commands);

  auto w = parseCommandLine({"sandbox", "--window", "800x600", "--fixed-dt", "0.01", "--fullscreen"});
  ASSERT_EQ(w.error, "");
  EXPECT_EQ(w.config.windowW, 800);
  EXPECT_EQ(w.config.windowH, 600);
  EXPECT_DOUBLE_EQ(w.config.fixedDt, 0.01);
  EXPECT_FALSE(w.config.headless);
  EXPECT_EQ(parseCommandLine({}).config.game, "") << "no game: the chooser";
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
  EXPECT_TRUE(parseCommandLine({"--version"}).version);
}

// Each case looks for a fragment of the message, so the wording may change as long as the option
// or the expected form, such as WxH, is still named. The table mixes missing values, malformed
// numbers and values out of range: --fixed-dt refuses 0 and 5 here, while 0.01 passes above.
TEST(CommandLine, BadInvocationsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* mustSay;
  };
  const Case cases[] = {
      {{"--nope"}, "unknown option --nope"},
      {{"chess"}, "unknown game"},
      {{"knife", "sandbox"}, "only one game"},
      {{"--frames"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--fixed-dt", "0"}, "--fixed-dt"},
      {{"--fixed-dt", "5"}, "--fixed-dt"},
      {{"--screenshot", "30"}, "N:FILE"},
      {{"--screenshot", "x:a.png"}, "N:FILE"},
      {{"--window", "12x9999999"}, "WxH"},
      {{"--window", "big"}, "WxH"},
      {{"--prefs"}, "--prefs"},
      {{"--seed", "1.5"}, "--seed"},
  };
  for (const Case& k : cases) {
    std::string joined;
    for (auto& a : k.args) joined += a + " ";
    // Puts the arguments into a failure report, since all cases share one check.
    SCOPED_TRACE(joined);
    auto p = parseCommandLine(k.args);
    EXPECT_NE(p.error.find(k.mustSay), std::string::npos) << p.error;
  }
}

// The real program: help and version exit 0; a bad option exits non-zero and points to --help.
TEST(CommandLine, ProgramExitCodesAndMessages) {
  // Standard error is folded into the pipe, so out holds both streams. The output is read to its
  // end before pclose() collects the status, and -1 means the shell did not exit normally.
  auto run = [](const std::string& args, std::string& out) {
    FILE* f = popen((std::string(VT_BINARY) + " " + args + " 2>&1").c_str(), "r");
    char buf[4096];
    out.clear();
    while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    int status = pclose(f);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  EXPECT_EQ(run("--help", out), 0);
  for (const char* opt : {"--headless", "--fixed-dt", "--frames", "--input", "--screenshot", "--prefs", "--settings",
                          "--seed", "--stats", "--log", "--assets", "--bot", "--commands", "--fullscreen", "--window",
                          "--version"})
    EXPECT_NE(out.find(opt), std::string::npos) << "--help lists " << opt;
  EXPECT_EQ(run("--version", out), 0);
  EXPECT_NE(out.find("vantorel"), std::string::npos) << out;
  EXPECT_NE(run("--bogus", out), 0);
  EXPECT_NE(out.find("--help"), std::string::npos) << out;

  // A bad input script: one error line naming the line, a clean exit (no abort).
  const std::string script = ::testing::TempDir() + "bad-script.txt";
  std::FILE* f = std::fopen(script.c_str(), "w");
  std::fputs("5 click Play chooser\n", f);
  std::fclose(f);
  EXPECT_EQ(run("knife --headless --frames 5 --prefs :memory: --input " + script, out), 2);
  EXPECT_NE(out.find("line 1"), std::string::npos) << out;
  // The GNU C++ runtime prints a text starting with this word when an exception goes uncaught, so
  // its absence shows that the script error was handled.
  EXPECT_EQ(out.find("terminate"), std::string::npos) << out;
}
