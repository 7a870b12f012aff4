// The knife bot plays the real program from a fresh preference store: it
// starts play, throws, closes the test interstitials and presses next level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Prefs.h"

namespace fs = std::filesystem;

namespace {

// The bots' runs draw a quarter-size window: what these tests check is play,
// and the pixels are the software rasteriser's work (four times less of it).
constexpr const char* kSmallWindow = " --window 270x480";

TEST(KnifeBotTest, WinsTheFirstFiveLevelsInARow) {
  const fs::path dir = fs::temp_directory_path() / ("knife_bot_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string prefs = (dir / "prefs.db").string(), log = (dir / "log.txt").string();
  const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '") + VT_BINARY +
                          "' knife --headless --bot --seed 1 --frames 18000" + kSmallWindow + " --prefs '" + prefs + "' --log '" + log +
                          "' > '" + (dir / "out.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  std::vector<std::string> ends, errors;
  std::ifstream in(log);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("info Knife bot ", 0) == 0) ends.push_back(l.substr(15));
    if (l.rfind("error ", 0) == 0) errors.push_back(l);
  }
  EXPECT_EQ(errors, std::vector<std::string>{});
  ASSERT_GE(ends.size(), 5u) << "levels ended";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ends[i], "won level " + std::to_string(i + 1));

  vt::Prefs::open(prefs);
  EXPECT_GE(vt::Prefs::GetInt("level"), 4) << "the fifth level is won (next level pressed or about to be)";
  vt::Prefs::close();
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

namespace {

// Offline players and failing ads: the next-level and restart buttons go on
// without the interstitial, so the bot keeps passing levels.
class KnifeBotWithoutAds : public ::testing::TestWithParam<const char*> {};

TEST_P(KnifeBotWithoutAds, PassesLevels) {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const fs::path dir = fs::temp_directory_path() / ("knife_bot_noads_" + std::to_string(::getpid()) + "_" +
                                                    name.substr(name.rfind('/') + 1));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string prefs = (dir / "prefs.db").string(), settings = (dir / "settings.json").string();
  std::ofstream(settings) << GetParam();
  const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '") + VT_BINARY +
                          "' knife --headless --bot --seed 1 --frames 6000" + kSmallWindow + " --prefs '" + prefs + "' --settings '" +
                          settings + "' --log '" + (dir / "log.txt").string() + "' > '" + (dir / "out.txt").string() +
                          "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  vt::Prefs::open(prefs);
  EXPECT_GE(vt::Prefs::GetInt("level"), 3) << GetParam();
  vt::Prefs::close();
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Settings, KnifeBotWithoutAds,
                         ::testing::Values(R"({"ads": {"fill": 0}})", R"({"ads": {"fail_show": true}})"),
                         [](const auto& info) { return info.index == 0 ? std::string("NoFill") : std::string("FailShow"); });

}  // namespace
