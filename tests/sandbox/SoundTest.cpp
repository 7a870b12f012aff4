// The weapon range's sound controller: one-shots on the main source, overflow
// voices while it is busy (capped, oldest first out), the single looping
// sound, the "SoundPref" gate and the music volume.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/SoundController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Music is an entity of its own, so its playing does not make the controller's main source busy.
// The controller lists no AudioSource, yet load() requires aSource, so it has to obtain one
// itself.
const char* kSoundScene = R"({"entities": [
  {"name": "SoundController", "components": [
    {"type": "SoundController", "backgraundmusic": "/Music",
     "bullet2": "sandbox/shot_soft", "GaseBlast": "sandbox/gas_blast", "grenade": "sandbox/explosion",
     "pistol": "sandbox/pistol", "ButtonTep": "sandbox/button_tap", "Sword": "sandbox/sword_swing",
     "Spaine": "sandbox/spin_throw", "tic": "sandbox/blade_hit", "throwPen": "sandbox/throw",
     "RoketLonch": "sandbox/rocket_launch", "rocketshoot": "sandbox/rocket_hit", "singalShots": "sandbox/rifle",
     "M249": "sandbox/machine_gun", "shot3": "sandbox/shotgun", "Reload": "sandbox/reload", "Buy_S": "sandbox/buy",
     "FireSound": "sandbox/bubble_loop", "Category": "sandbox/category", "CoinSound": "sandbox/coin",
     "PlayerSounds": ["sandbox/hit_1", "sandbox/hit_2", "sandbox/hit_3"]}]},
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "sandbox/music", "loop": true, "volume": 1}]}
]})";

// Overflow voices and the loop are children of the controller's entity and are told apart by name.
// voices() and loops() count them there, skipping those already marked for removal. sc is null
// until load() has run, so every test calls that before using the controller.
struct Sound : ::testing::Test {
  test::TestWorld w;
  SoundController* sc = nullptr;
  void load() {
    ASSERT_TRUE(w.loadScene(kSoundScene)) << w.log();
    w.frames(1);
    sc = SoundController::Instance;
    ASSERT_NE(sc, nullptr);
    ASSERT_TRUE(sc->aSource);
  }
  // Keeps the main source busy with a long clip.
  void busy() { sc->playClip(AudioClip::load("sandbox/music"), 1, 1); }
  // Keeps the order of the children, oldest voice first; the cap test relies on this when it reads
  // front() and back().
  std::vector<AudioSource*> voices() {
    std::vector<AudioSource*> out;
    for (Entity* c : sc->entity().children())
      if (!c->removalPending() && c->name == "Overflow Voice") out.push_back(c->GetComponent<AudioSource>());
    return out;
  }
  size_t loops() {
    size_t n = 0;
    for (Entity* c : sc->entity().children())
      if (!c->removalPending() && c->name == "Loop Sound") ++n;
    return n;
  }
};

}  // namespace

TEST_F(Sound, OneShotsUseTheirClipVolumeAndPitch) {
  load();
  struct Case {
    const char* method;
    std::function<void(SoundController&)> call;
    const char* clip;
    float volume, pitch;
  };
  const Case cases[] = {
      {"OnButtonTap", &SoundController::OnButtonTap, "sandbox/button_tap", 0.5f, 1.7f},
      {"OnSword", &SoundController::OnSword, "sandbox/sword_swing", 1, 1},
      {"Onbullet2", &SoundController::Onbullet2, "sandbox/shot_soft", 0.7f, 1},
      {"OnGaseBlast", &SoundController::OnGaseBlast, "sandbox/gas_blast", 0.7f, 1},
      {"Ongrenade", &SoundController::Ongrenade, "sandbox/explosion", 0.7f, 1},
      {"Onpistol", &SoundController::Onpistol, "sandbox/pistol", 0.7f, 1.2f},
      {"OnSpaine", &SoundController::OnSpaine, "sandbox/spin_throw", 0.9f, 1.3f},
      {"OnTic", &SoundController::OnTic, "sandbox/blade_hit", 0.1f, 1.2f},
      {"OnThrowc", &SoundController::OnThrowc, "sandbox/throw", 1, 1},
      {"OnRocketshoot", &SoundController::OnRocketshoot, "sandbox/rocket_hit", 0.3f, 1},
      {"OnRoketLonch", &SoundController::OnRoketLonch, "sandbox/rocket_launch", 0.5f, 1},
      {"OnsingalShots", &SoundController::OnsingalShots, "sandbox/rifle", 0.3f, 1.1f},
      {"OnsingalShots2", &SoundController::OnsingalShots2, "sandbox/rifle", 0.3f, 0.8f},
      {"OnM249", &SoundController::OnM249, "sandbox/machine_gun", 0.7f, 1},
      {"Onshot3", &SoundController::Onshot3, "sandbox/shotgun", 0.3f, 0.9f},
      {"OnReload", &SoundController::OnReload, "sandbox/reload", 1, 1},
      {"OnBuy_S", &SoundController::OnBuy_S, "sandbox/buy", 1, 1},
      {"OnCoinSound", &SoundController::OnCoinSound, "sandbox/coin", 0.5f, 1},
      {"OnCategory", &SoundController::OnCategory, "sandbox/category", 0.2f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Without this stop the clip of the previous row would still be playing, and the new sound
    // would go to an overflow voice and leave aSource unchanged.
    sc->aSource->Stop();
    c.call(*sc);
    EXPECT_TRUE(sc->aSource->isPlaying());
    EXPECT_EQ(sc->aSource->clip.name(), c.clip);
    EXPECT_FLOAT_EQ(sc->aSource->volume, c.volume);
    EXPECT_FLOAT_EQ(sc->aSource->pitch, c.pitch);
    EXPECT_TRUE(voices().empty());
  }
  EXPECT_TRUE(Log::has("info 1.7")) << "the main source logs the pitch it plays at";
  // This one comes from OnCategory, the only row with pitch 0.5; the 0.5 volumes in the table are
  // not pitches.
  EXPECT_TRUE(Log::has("info 0.5"));
}

TEST_F(Sound, BusyMainSourceSendsSoundsToOverflowVoices) {
  load();
  busy();
  sc->OnReload();
  EXPECT_EQ(sc->aSource->clip.name(), "sandbox/music") << "a busy main source is never reconfigured";
  EXPECT_FLOAT_EQ(sc->aSource->pitch, 1);
  auto v = voices();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_TRUE(v[0]->isPlaying());
  EXPECT_EQ(v[0]->clip.name(), "sandbox/reload");
  EXPECT_FALSE(v[0]->loop);
  // Removed after the clip's nominal length, whatever the pitch.
  sc->playClip(sc->Reload, 0.4f, 0.5f);
  ASSERT_EQ(voices().size(), 2u);
  EXPECT_FLOAT_EQ(voices()[1]->volume, 0.4f);
  EXPECT_FLOAT_EQ(voices()[1]->pitch, 0.5f);
  const float len = sc->Reload.length();
  // Looks 0.05 s before and 0.05 s after the due time, which leaves room for the frame step.
  w.seconds(len - 0.05);
  EXPECT_EQ(voices().size(), 2u);
  w.seconds(0.1);
  EXPECT_TRUE(voices().empty());
  EXPECT_TRUE(sc->aSource->isPlaying());
}

TEST_F(Sound, OverflowVoicesAreCappedDroppingTheOldest) {
  load();
  busy();
  const size_t cap = SoundController::kMaxOverflowVoices;
  // The pitches run 1, 1.01, 1.02 and so on. Calls 0 to 5 are pushed out, so the oldest voice left
  // is call 6 at 1.06 and the newest is call cap + 5.
  for (size_t i = 0; i < cap + 6; ++i) sc->playClip(sc->M249, 1, 1 + 0.01f * i);  // pitch tells them apart
  w.frames(1);
  auto v = voices();
  ASSERT_EQ(v.size(), cap);
  EXPECT_NEAR(v.front()->pitch, 1 + 0.01f * 6, 1e-4) << "the six oldest were cut off";
  EXPECT_NEAR(v.back()->pitch, 1 + 0.01f * (cap + 5), 1e-4);
  EXPECT_EQ(sc->overflowVoices(), cap);
}

TEST_F(Sound, SoundPrefGatesEverySound) {
  // Only 0 or a missing key means sound on, so 2 and -1 have to mute just as 1 does.
  for (int pref : {1, 2, -1}) {
    SCOPED_TRACE(pref);
    test::TestWorld fresh;
    // Stored before load(), because the controller sets the music volume as it starts.
    Prefs::SetInt("SoundPref", pref);
    load();
    EXPECT_FLOAT_EQ(FindEntity("Music")->GetComponent<AudioSource>()->volume, 0);
    sc->OnButtonTap();
    sc->OnPlayerHit();
    sc->OnFireSound("start");
    EXPECT_FALSE(sc->aSource->isPlaying());
    EXPECT_TRUE(voices().empty());
    EXPECT_EQ(loops(), 0u);
  }
}

TEST_F(Sound, MusicVolumeFollowsTheToggle) {
  load();
  AudioSource* music = FindEntity("Music")->GetComponent<AudioSource>();
  EXPECT_FLOAT_EQ(music->volume, 0.3f) << "absent SoundPref means on";
  struct Step {
    int prefAfter;
    float volumeAfter;
  };
  // The key is missing at first, which counts as on, so the first toggle stores 1 and mutes, the
  // second stores 0 and brings back 0.3.
  for (Step s : {Step{1, 0}, Step{0, 0.3f}, Step{1, 0}}) {
    sc->OnGameSound();
    EXPECT_EQ(Prefs::GetInt("SoundPref"), s.prefAfter);
    EXPECT_FLOAT_EQ(music->volume, s.volumeAfter);
  }
  Prefs::SetInt("SoundPref", 5);  // any non-zero value is off: the toggle turns it on
  sc->OnGameSound();
  // The result is 0 and not 1 - 5 = -4: the toggle asks whether the value is zero and does no
  // arithmetic on it.
  EXPECT_EQ(Prefs::GetInt("SoundPref"), 0);
  EXPECT_FLOAT_EQ(music->volume, 0.3f);
}

TEST_F(Sound, OneLoopingFireSoundAtATime) {
  load();
  sc->OnFireSound("stop");  // nothing running: nothing happens
  EXPECT_EQ(loops(), 0u);
  sc->OnFireSound("start");
  // A second start while the loop runs must not add another child.
  sc->OnFireSound("start");
  w.frames(1);
  ASSERT_EQ(loops(), 1u);
  AudioSource* loop = sc->loopSound1->GetComponent<AudioSource>();
  EXPECT_TRUE(loop->loop);
  EXPECT_EQ(loop->clip.name(), "sandbox/bubble_loop");
  // Two and a half lengths, because a clip played just once would have ended after the first.
  w.seconds(loop->clip.length() * 2.5);
  EXPECT_TRUE(loop->isPlaying());
  // Any text other than exactly "start" stops the loop; case and a trailing space count, as
  // "Start" and "start " show.
  for (const char* other : {"Start", "stop", "", "start "}) {
    SCOPED_TRACE(other);
    // Gives every round a running loop, since the round before has just stopped it.
    sc->OnFireSound("start");
    sc->OnFireSound(other);
    w.frames(1);
    EXPECT_EQ(loops(), 0u);
    EXPECT_FALSE(sc->loopSound1);
  }
  // While sound is off the loop can neither start nor stop.
  sc->OnFireSound("start");
  Prefs::SetInt("SoundPref", 1);
  sc->OnFireSound("stop");
  w.frames(1);
  EXPECT_EQ(loops(), 1u);
  // Sound has to be on again for this stop to work. It is then switched off once more, so the
  // start that follows is ignored and no loop is left.
  Prefs::SetInt("SoundPref", 0);
  sc->OnFireSound("stop");
  Prefs::SetInt("SoundPref", 1);
  sc->OnFireSound("start");
  w.frames(1);
  EXPECT_EQ(loops(), 0u);
}

TEST_F(Sound, PlayerHitPicksAnyOfItsClips) {
  load();
  std::set<std::string> heard;
  // With three equally likely clips, the chance of missing one in 60 hits is about 3 * (2/3)^60,
  // less than 1 in ten billion.
  for (int i = 0; i < 60; ++i) {
    sc->aSource->Stop();
    sc->OnPlayerHit();
    heard.insert(sc->aSource->clip.name());
    EXPECT_FLOAT_EQ(sc->aSource->volume, 1);
  }
  EXPECT_EQ(heard, (std::set<std::string>{"sandbox/hit_1", "sandbox/hit_2", "sandbox/hit_3"}));
  // With an empty list there is nothing to pick from: the hit stays silent and logs an error.
  sc->PlayerSounds.clear();
  sc->aSource->Stop();
  sc->OnPlayerHit();
  EXPECT_FALSE(sc->aSource->isPlaying());
  EXPECT_TRUE(Log::has("error SoundController: PlayerSounds has no clips to play"));
}

TEST_F(Sound, ASecondControllerRemovesItself) {
  load();
  Entity* first = &sc->entity();
  // The first controller outlives this load, so sc and first stay valid while the new scene brings
  // a second one.
  ASSERT_TRUE(w.loadScene(kSoundScene)) << w.log();
  w.frames(1);
  EXPECT_EQ(SoundController::Instance, sc);
  int live = 0;
  World::get().forEachEntity([&](Entity& e) {
    if (e.isLive() && !e.removalPending() && e.GetComponent<SoundController>()) ++live;
  });
  EXPECT_EQ(live, 1);
  // Being still live shows that the newcomer gave way, not the controller that was there first.
  EXPECT_TRUE(first->isLive());
}

TEST_F(Sound, LeavesWithItsGame) {
  load();
  w.frames(3);
  EXPECT_EQ(SoundController::Instance, sc) << "same game: it stays";
  // The controller survives scene loads but not a scene list that leaves out its game. Instance
  // has to be null afterwards, or it would point to a removed object.
  SceneManager::setList({"scenes/chooser.json"});  // another game takes over
  w.frames(2);
  EXPECT_EQ(SoundController::Instance, nullptr);
  EXPECT_EQ(w.entity("SoundController"), nullptr);
}
