// Sound recipes: bad members give one clear error naming the file and the
// member; lengths and pitches come out as written; and every recipe in
// assets/sounds renders a clean sound (heard, never clipped, no click at its
// ends, loops joining seamlessly).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/audio/AudioClip.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Turns recipe text, or sound names from the assets, into clips and checks either the error
// message or the rendered samples. Error cases go through recipeError, which insists on an invalid
// clip and hands back the message; pitch cases feed the samples to pitchOf. EverySound is a
// parameterised suite with one test for each name that AudioClip::available() returns, and the
// closing table pins the names and loop flags the games depend on. The assets root and the clip
// cache are shared by the whole process, so the test that points them at a temporary folder has to
// put them back.
std::string recipeError(const std::string& text) {
  std::string err;
  AudioClip c = AudioClip::fromRecipe("test", text, err, "sounds/test.json");
  EXPECT_FALSE(c.valid()) << text;
  return err;
}

// Average frequency of a rendered sound, from its zero crossings.
double pitchOf(const std::vector<int16_t>& s) {
  // Counts steps from negative to zero or above. N such crossings span N - 1 periods: crossings at
  // samples 100, 200 and 300 give 2 periods in 200 samples, or 441 Hz at a rate of 44100. Fewer
  // than two crossings give 0, so a silent clip fails a pitch check.
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (!crossings) first = i;
      last = i;
      ++crossings;
    }
  return crossings > 1 ? (crossings - 1) * double(AudioClip::kFrequency) / double(last - first) : 0;
}

}  // namespace

TEST(Recipe, BadMembersNameTheFileAndMember) {
  struct Case {
    const char* recipe;
    const char* member;  // the member the error must name
    const char* problem;
  };
  // Members are named by their path from the top, with layers counted from 0. The second layer is
  // at fault in the attack case, which also shows that an empty layer is accepted. The last case
  // asks for 10 s times 200 repeats, 2000 s against a limit of 120.
  const Case cases[] = {
      {R"({"layers": [{"wave": "sine", "frq": 440}]})", "layers[0].frq", "unknown member"},
      {R"({"layers": [{"wave": "sinus"}]})", "layers[0].wave", "unknown value \"sinus\""},
      {R"({"layers": [{"freq": "high"}]})", "layers[0].freq", "expected a number"},
      {R"({"layers": [{}, {"env": {"attack": -1}}]})", "layers[1].env.attack", "outside"},
      {R"({"layers": [{"filter": {"freq": 800}}]})", "layers[0].filter.type", "missing"},
      {R"({"layers": [{"notes": "C4 H4", "step": 0.1}]})", "layers[0].notes", "bad token \"H4\""},
      {R"({"layers": [{"notes": "C4 D4", "beat": 1}]})", "layers[0].beat", "bpm"},
      {R"({"layers": [{"notes": "C4"}]})", "layers[0].notes", "step"},
      {R"({"layers": [{"wave": "square", "fm": {"ratio": 2}}]})", "layers[0].fm", "sine"},
      {R"({"peak": 1.5, "layers": [{}]})", "peak", "outside"},
      {R"({"echo": {"delay": 0.1, "feedbak": 0.3}, "layers": [{}]})", "echo.feedbak", "unknown member"},
      {R"({"layers": []})", "layers", "no layers"},
      {R"({"layer": [{}]})", "layers", "missing"},
      {R"([1, 2])", "(top)", "expected an object"},
      {R"({"layers": [{"notes": "C4", "step": 10, "repeat": 200}]})", "length", "at most 120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    std::string err = recipeError(c.recipe);
    EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(err.rfind("sounds/test.json: ", 0), 0u) << err;
    // The quotes make the whole path match: "layers" is not found inside "layers[0].freq".
    EXPECT_NE(err.find(std::string("\"") + c.member + "\""), std::string::npos) << err;
    EXPECT_NE(err.find(c.problem), std::string::npos) << err;
  }
  // Broken JSON has no member to name, so it is checked apart from the table.
  std::string syntax = recipeError(R"({"layers": [)");
  EXPECT_NE(syntax.find("sounds/test.json: not valid JSON"), std::string::npos) << syntax;
}

TEST(Recipe, BadFileInTheSoundsFolderLogsOneError) {
  test::TestWorld w;
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("vt_sounds_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sounds" / "ui");
  std::ofstream(dir / "sounds" / "ui" / "beep.json") << R"({"layers": [{"wave": "sine", "env": {"sustain": 2}}]})";
  const std::string oldRoot = Assets::root();
  Assets::setRoot(dir.string());
  // Clips cached under the old root must not answer for the new one, and the log is emptied so
  // that the count below covers this load alone.
  AudioClip::clearCache();
  Log::clearCaptured();
  EXPECT_FALSE(AudioClip::load("ui/beep").valid());
  ASSERT_EQ(Log::captured().size(), 1u) << w.log();
  const std::string& line = Log::captured()[0];
  EXPECT_EQ(line.rfind("error ", 0), 0u) << line;
  EXPECT_NE(line.find((dir / "sounds" / "ui" / "beep.json").string()), std::string::npos) << line;
  EXPECT_NE(line.find("\"layers[0].env.sustain\""), std::string::npos) << line;
  Assets::setRoot(oldRoot);
  // Drops whatever was cached from the temporary folder, so later tests load from the real root
  // again.
  AudioClip::clearCache();
  fs::remove_all(dir);
}

TEST(Recipe, LengthsFollowTheRecipe) {
  struct Case {
    const char* recipe;
    double seconds;
  };
  // The first recipe ends at 0.3 + 0.1 = 0.4 s, later than its second layer. In the second the
  // top-level length cuts a 1 s layer short. At 120 bpm a beat is 0.5 s, so four tokens of half a
  // beat take 1 s, and 2 s when repeated. The bar sign takes no time: four tokens of 0.125 s make
  // 0.5 s. The echo case is 0.1 s of sound plus one delay of 0.2 s.
  const Case cases[] = {
      // a one-shot lasts to the end of its latest release
      {R"({"layers": [{"length": 0.3, "env": {"release": 0.1}}, {"start": 0.1, "length": 0.1}]})", 0.4},
      {R"({"length": 0.25, "layers": [{"length": 1}]})", 0.25},
      // a pattern: four tokens of half a beat at 120 bpm, twice
      {R"({"bpm": 120, "loop": true, "layers": [{"notes": "C4 - . E4", "beat": 0.5, "repeat": 2}]})", 2.0},
      {R"({"loop": true, "layers": [{"notes": "x x | x .", "step": 0.125}]})", 0.5},
      // an echo adds its tail
      {R"({"echo": {"delay": 0.2, "feedback": 0}, "layers": [{"length": 0.1, "env": {"release": 0}}]})", 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    std::string err;
    AudioClip clip = AudioClip::fromRecipe("t", c.recipe, err);
    ASSERT_TRUE(clip.valid()) << err;
    EXPECT_NEAR(clip.length(), c.seconds, 1e-3);
    EXPECT_EQ(clip.samples().size(), clip.sampleCount());
  }
}

TEST(Recipe, NotesSoundAtTheirPitch) {
  struct Case {
    const char* note;
    double hz;
  };
  // Named notes override the layer's freq of 300, while "x" plays it as it is.
  for (Case c : {Case{"A4", 440}, Case{"C4", 261.63}, Case{"F#3", 185.0}, Case{"Bb2", 116.54}, Case{"x", 300}}) {
    SCOPED_TRACE(c.note);
    std::string err;
    AudioClip clip = AudioClip::fromRecipe(
        "t", std::string(R"({"layers": [{"wave": "sine", "freq": 300, "notes": ")") + c.note + R"(", "step": 1}]})", err);
    ASSERT_TRUE(clip.valid()) << err;
    // Half a percent is far less than a semitone, which is about 6 percent, so a neighbouring note
    // can't pass.
    EXPECT_NEAR(pitchOf(clip.samples()), c.hz, c.hz * 0.005);
  }
  // A sweep ends where it says.
  std::string err;
  AudioClip sweep = AudioClip::fromRecipe(
      "t", R"({"layers": [{"freq": 800, "to": 200, "sweep": 0.1, "length": 0.6, "env": {"release": 0}}]})", err);
  ASSERT_TRUE(sweep.valid()) << err;
  const auto& s = sweep.samples();
  // At 44100 samples a second this drops the first 0.2 s, well past the 0.1 s sweep, and the last
  // 0.05 s, leaving a stretch where the pitch should hold still.
  EXPECT_NEAR(pitchOf(std::vector<int16_t>(s.begin() + 8820, s.end() - 2205)), 200, 2);
}

// ---- every sound in assets/sounds

class EverySound : public ::testing::TestWithParam<std::string> {};

TEST_P(EverySound, RendersCleanly) {
  std::string err;
  AudioClip clip = AudioClip::tryLoad(GetParam(), err);
  ASSERT_TRUE(clip.valid()) << err;
  const auto& s = clip.samples();
  ASSERT_EQ(s.size(), clip.sampleCount());

  int peak = 0;
  // Squares reach about 2^30, so an int sum would overflow after a couple of loud samples.
  double sum = 0;
  for (int16_t x : s) {
    peak = std::max(peak, std::abs(static_cast<int>(x)));
    sum += double(x) * x;
  }
  const double rms = std::sqrt(sum / s.size()) / 32768;
  EXPECT_GT(peak, 32768 / 10) << "heard";
  EXPECT_GT(rms, 0.01) << "not almost silent";
  // The limits come to a peak above 3276 and below 32439.
  EXPECT_LT(peak, 32767 * 99 / 100) << "no sample clips";

  if (clip.madeToLoop()) {
    // The join is no bigger a step than the steps around it.
    int step = 0;
    // Takes the largest step among the last 64 samples and the first 64. The jump from the end
    // back to the start may be half as big again plus 64: with a step of 200, up to 364. The clip
    // must have more than 64 samples, since the loop reads s[i - 1].
    for (size_t i = s.size() - 64; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    for (size_t i = 1; i < 64; ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), step * 3 / 2 + 64) << "seamless loop";
  } else {
    // 64 is about 0.2 percent of full scale.
    EXPECT_LE(std::abs(s.front()), 64) << "starts at silence";
    EXPECT_LE(std::abs(s.back()), 64) << "ends at silence";
    EXPECT_LE(clip.length(), 4.0f) << "effects are short";
  }
}

// The names are read while tests are being registered, before a test body runs, so the assets must
// be reachable by then.
INSTANTIATE_TEST_SUITE_P(Assets, EverySound, ::testing::ValuesIn(AudioClip::available()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // "ui/beep-1" becomes "ui_beep_1". Names must stay unique: two sounds
                           // that differ just in '/' against '-' would collide.
                           std::string n = i.param;
                           std::replace(n.begin(), n.end(), '/', '_');
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

TEST(Recipe, EverySoundTheGamesUseExists) {
  struct Need {
    const char* name;
    bool loops;
  };
  // A sound that is renamed or removed fails here by name. The flag is checked both ways, so an
  // effect that loops fails as well as music that does not.
  const Need needs[] = {
      // the knife game's sound manager
      {"knife/button", false}, {"knife/play_button", false}, {"knife/level_win", false},
      {"knife/knife_clash", false}, {"knife/fusion", false}, {"knife/game_over", false},
      {"knife/mute_toggle", false}, {"knife/object_down", false}, {"knife/knife_hit", false},
      // the sandbox's sound controller, target hits and screens
      {"sandbox/shot_soft", false}, {"sandbox/gas_blast", false}, {"sandbox/explosion", false},
      {"sandbox/pistol", false}, {"sandbox/button_tap", false}, {"sandbox/sword_swing", false},
      {"sandbox/spin_throw", false}, {"sandbox/blade_hit", false}, {"sandbox/throw", false},
      {"sandbox/rocket_launch", false}, {"sandbox/rocket_hit", false}, {"sandbox/rifle", false},
      {"sandbox/machine_gun", false}, {"sandbox/shotgun", false}, {"sandbox/reload", false},
      {"sandbox/buy", false}, {"sandbox/category", false}, {"sandbox/coin", false},
      {"sandbox/hit_1", false}, {"sandbox/hit_2", false}, {"sandbox/hit_3", false}, {"sandbox/hit_4", false},
      {"sandbox/bubble", false}, {"sandbox/win", false}, {"sandbox/gift", false},
      {"sandbox/bubble_loop", true}, {"sandbox/music", true},
  };
  for (const Need& n : needs) {
    SCOPED_TRACE(n.name);
    std::string err;
    AudioClip c = AudioClip::tryLoad(n.name, err);
    ASSERT_TRUE(c.valid()) << err;
    EXPECT_EQ(c.madeToLoop(), n.loops);
  }
  const float music = AudioClip::load("sandbox/music").length();
  EXPECT_GE(music, 16.0f);
  EXPECT_LE(music, 30.0f);
}
