// The knife game's sound gate: the "sound" setting decides whether clips play,
// the toggle flips it and its picture, and one sound manager lives for the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Script/SoundManeger.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// The picture starts as ui/white, which is neither the on nor the off sprite, so seeing one of
// those two proves that the manager set it. The button reaches Click_Sound by the manager's path
// in the scene.
const char* kSoundScene = R"({"entities": [
  {"name": "SoundManager", "components": [
    {"type": "AudioSource", "playOnAwake": false},
    {"type": "SoundManager", "Sound": "/Toggle", "On": "knife/ui/button_sound_on", "Off": "knife/ui/button_sound_off",
     "playButtonClip": "knife/play_button", "LevelWinClip": "knife/level_win", "KinfekinfeClip": "knife/knife_clash",
     "fusionCllip": "knife/fusion", "gameOverClip": "knife/game_over", "muteUnmuteclip": "knife/mute_toggle",
     "objectDownClip": "knife/object_down", "KinfColledClip": "knife/knife_hit", "ButtonClip": "knife/button",
     "audiosource": "."}]},
  {"name": "Toggle", "components": [
    {"type": "Image", "sprite": "ui/white"},
    {"type": "Button", "onClick": [{"target": "/SoundManager", "method": "Click_Sound"}]}]}
]})";

// Reads through the live manager, so a scene must be loaded and its manager not yet removed.
AudioSource* Output() { return SoundManager::Instance->audiosource.get(); }
std::string Picture(test::TestWorld& w) { return w.entity("Toggle")->GetComponent<Image>()->sprite.name(); }

// Clips that started on the output since it was last stopped.
std::vector<std::string> Sounding() {
  std::vector<std::string> names;
  // A clip started twice is listed twice, and the tests compare the order of the names as well.
  for (auto& v : Output()->voices()) names.push_back(v.clip.name());
  return names;
}

TEST(SoundTest, StoredValueGatesEveryClip) {
  struct Case {
    // Empty means that the key is not written at all, which differs from a stored 0: the absent
    // key becomes 1, the 0 stays.
    std::optional<int> stored;  // "sound" before the manager is created
    int after;                  // "sound" once it is created
    bool plays;
    const char* picture;
  };
  // Only the value 1 lets clips through. The values 0, 2, 7 and -1 are silent, show the off
  // picture and are left as stored, not corrected.
  const std::vector<Case> cases = {
      {std::nullopt, 1, true, "knife/ui/button_sound_on"},
      {1, 1, true, "knife/ui/button_sound_on"},
      {0, 0, false, "knife/ui/button_sound_off"},
      {2, 2, false, "knife/ui/button_sound_off"},
      {7, 7, false, "knife/ui/button_sound_off"},
      {-1, -1, false, "knife/ui/button_sound_off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    test::TestWorld w;
    if (c.stored) Prefs::SetInt("sound", *c.stored);
    ASSERT_TRUE(w.loadScene(kSoundScene)) << w.log();
    w.frames(1);
    EXPECT_EQ(Prefs::GetInt("sound"), c.after);
    EXPECT_EQ(Picture(w), c.picture);
    SoundManager& s = *SoundManager::Instance;
    s.PlaySound(s.KinfColledClip);
    s.PlaySound(s.KinfColledClip);  // the same frame: both sound, overlapped
    s.GameOverSound();
    if (c.plays) {
      // Three calls give three voices: the second hit does not cut off or replace the first, and
      // the game over clip joins them.
      EXPECT_EQ(Sounding(), (std::vector<std::string>{"knife/knife_hit", "knife/knife_hit", "knife/game_over"}));
    } else {
      EXPECT_TRUE(Sounding().empty());
    }
  }
}

// Each key is handled alone: a stored sound of 0 does not stop haptic from getting its 1, and the
// other way round. Unusual values such as 2 and 5 stay untouched.
TEST(SoundTest, FirstUseValuesAreCreatedOnlyWhenAbsent) {
  struct Case {
    std::optional<int> sound, haptic;
    int soundAfter, hapticAfter;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, 1, 1},
      {0, std::nullopt, 0, 1},
      {std::nullopt, 0, 1, 0},
      {2, 5, 2, 5},
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    if (c.sound) Prefs::SetInt("sound", *c.sound);
    if (c.haptic) Prefs::SetInt("haptic", *c.haptic);
    // No frame runs between this load and the checks, so the first values must be written while
    // the scene is loading.
    ASSERT_TRUE(w.loadScene(kSoundScene)) << w.log();
    EXPECT_EQ(Prefs::GetInt("sound"), c.soundAfter);
    EXPECT_EQ(Prefs::GetInt("haptic"), c.hapticAfter);
  }
}

// A stored 1 becomes 2 and each other value tried becomes 1, so 0 and 9 count as off. After 2
// becomes 1 the click is heard, which needs the setting to be written before the clip is asked
// for; after 1 becomes 2 nothing sounds.
TEST(SoundTest, ToggleFlipsTheSettingAndPicture) {
  struct Case {
    int before;
    int after;
    const char* picture;
    bool clickHeard;
  };
  const std::vector<Case> cases = {
      {1, 2, "knife/ui/button_sound_off", false},
      {2, 1, "knife/ui/button_sound_on", true},
      {0, 1, "knife/ui/button_sound_on", true},
      {9, 1, "knife/ui/button_sound_on", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    test::TestWorld w;
    Prefs::SetInt("sound", c.before);
    ASSERT_TRUE(w.loadScene(kSoundScene)) << w.log();
    w.frames(1);
    // Goes through the button's own click list and not straight to the manager, so the wiring in
    // the scene data is tested too.
    w.entity("Toggle")->GetComponent<Button>()->Click();
    EXPECT_EQ(Prefs::GetInt("sound"), c.after);
    EXPECT_EQ(Picture(w), c.picture);
    EXPECT_EQ(Sounding(), c.clickHeard ? std::vector<std::string>{"knife/play_button"} : std::vector<std::string>{});
  }
}

TEST(SoundTest, WrappersPlayTheirClips) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kSoundScene)) << w.log();
  w.frames(1);
  SoundManager& s = *SoundManager::Instance;
  // Pairs each wrapper with its clip through member pointers. OnPrivacyPolicy has no clip of its
  // own and shares the play button's. No sound value is stored here, so it starts as 1 and the
  // gate is open.
  const std::vector<std::pair<void (SoundManager::*)(), const char*>> cases = {
      {&SoundManager::playButtonSound, "knife/play_button"}, {&SoundManager::OnPrivacyPolicy, "knife/play_button"},
      {&SoundManager::LevelWinSound, "knife/level_win"},     {&SoundManager::KinfekinfeSound, "knife/knife_clash"},
      {&SoundManager::FusionSound, "knife/fusion"},          {&SoundManager::GameOverSound, "knife/game_over"},
      {&SoundManager::MuteUnmuteSound, "knife/mute_toggle"}, {&SoundManager::ObjectDownSound, "knife/object_down"},
      {&SoundManager::KinfColledSound, "knife/knife_hit"},   {&SoundManager::ButtonSound, "knife/button"},
  };
  for (auto& [wrapper, clip] : cases) {
    // Clears the clips of the wrapper before, or the list would grow with each pass and never
    // equal a single name.
    Output()->Stop();
    (s.*wrapper)();
    EXPECT_EQ(Sounding(), std::vector<std::string>{clip});
  }
}

// A scene holding its own sound manager, loaded while the first one lives: the
// new copy goes, the first keeps playing and takes over the new toggle button.
TEST(SoundTest, LaterCopyRemovesItselfAndHandsOverItsToggle) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kSoundScene)) << w.log();
  w.frames(1);
  SoundManager* first = SoundManager::Instance.get();
  Entity* oldToggle = w.entity("Toggle");
  // Renamed so that looking up "Toggle" further down can only find the button of the second scene.
  oldToggle->name = "OldToggle";
  // Neither 2 nor 3 is the first-use value 1, so a copy that wrote its defaults over the stored
  // settings would be noticed below.
  Prefs::SetInt("sound", 2);
  Prefs::SetInt("haptic", 3);

  ASSERT_TRUE(w.loadScene(kSoundScene, "again.json")) << w.log();
  w.frames(1);
  EXPECT_EQ(SoundManager::Instance.get(), first);
  size_t managers = 0;
  World::get().forEachEntity([&](Entity& e) {
    // The copy may still be waiting for its removal, so pending entities are left out of the
    // count.
    if (e.isLive() && !e.removalPending() && e.GetComponent<SoundManager>()) ++managers;
  });
  EXPECT_EQ(managers, 1u);
  EXPECT_EQ(Prefs::GetInt("sound"), 2);
  EXPECT_EQ(Prefs::GetInt("haptic"), 3);
  // The new button was loaded with ui/white, so the off picture shows that the surviving manager
  // has drawn on it.
  EXPECT_EQ(Picture(w), "knife/ui/button_sound_off");

  // One click must flip the setting exactly once. Were it handled twice, 2 would go to 1 and
  // straight back to 2.
  w.entity("Toggle")->GetComponent<Button>()->Click();
  EXPECT_EQ(Prefs::GetInt("sound"), 1);
  EXPECT_EQ(Picture(w), "knife/ui/button_sound_on");
  EXPECT_EQ(Sounding(), std::vector<std::string>{"knife/play_button"});
}

TEST(SoundTest, RemovedManagerIsNoLongerReachable) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kSoundScene)) << w.log();
  w.frames(1);
  Destroy(w.entity("SoundManager"));
  w.frames(1);
  // The static handle has to turn empty with the entity, since callers reach the manager through
  // it from elsewhere.
  EXPECT_FALSE(SoundManager::Instance);
  SoundManager::PlayButtonClick();  // nothing to play through, and no failure
}

}  // namespace
