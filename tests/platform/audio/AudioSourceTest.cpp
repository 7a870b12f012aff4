// Audio sources as the games use them: playing, one-shots overlapping on one
// source, isPlaying following the clip length and pitch, loops, pauses, and
// clips named in scene data. No output device: playback follows the frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// A plain tone of the given length at 44.1 kHz.
AudioClip tone(float seconds, const char* name = "test/tone") {
  std::vector<int16_t> s(static_cast<size_t>(seconds * AudioClip::kFrequency));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(8000 * std::sin(i * 0.06));
  return AudioClip::fromSamples(name, std::move(s));
}

struct Sources : ::testing::Test {
  test::TestWorld w;
  AudioSource* source() {
    auto* src = World::get().createEntity("Speaker")->AddComponent<AudioSource>();
    src->playOnAwake = false;
    return src;
  }
};

}  // namespace

TEST_F(Sources, IsPlayingFollowsClipLengthAndPitch) {
  struct Case {
    float pitch;
    float heardFor;  // seconds
  };
  for (Case c : {Case{1, 0.5f}, Case{2, 0.25f}, Case{0.5f, 1.0f}, Case{1.7f, 0.5f / 1.7f}}) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    AudioSource* s = source();
    s->clip = tone(0.5f);
    s->pitch = c.pitch;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    w.seconds(c.heardFor - 0.02);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), (c.heardFor - 0.02) * c.pitch, 0.01);
    w.seconds(0.04);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->voiceCount(), 0u) << "finished sounds are freed";
  }
}

TEST_F(Sources, OneShotsOverlapOnOneSource) {
  AudioSource* s = source();
  AudioClip half = tone(0.5f);
  s->PlayOneShot(half);
  s->PlayOneShot(half, 0.5f);  // same frame: both sound
  EXPECT_EQ(s->voiceCount(), 2u);
  w.seconds(0.3);
  s->PlayOneShot(half);  // the earlier two go on
  EXPECT_EQ(s->voiceCount(), 3u);
  w.seconds(0.25);
  EXPECT_EQ(s->voiceCount(), 1u) << "the first two ended at 0.5 s";
  EXPECT_TRUE(s->isPlaying());
  w.seconds(0.3);
  EXPECT_FALSE(s->isPlaying());

  // The source's own clip and one-shots do not cut each other off.
  s->clip = tone(1.0f);
  s->Play();
  s->PlayOneShot(half);
  s->Play();  // restarts the clip only
  EXPECT_EQ(s->voiceCount(), 2u);
  w.seconds(0.6);
  EXPECT_EQ(s->voiceCount(), 1u);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(Sources, LoopKeepsPlayingUntilTurnedOff) {
  AudioSource* s = source();
  s->clip = tone(0.4f);
  s->loop = true;
  s->Play();
  w.seconds(2.1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1, 0.01) << "time is within the current turn";
  s->loop = false;  // the current turn still finishes
  w.seconds(0.25);
  EXPECT_TRUE(s->isPlaying());
  w.seconds(0.1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, SilentSourcesStillPlay) {
  // Volume 0 and mute silence a source (see the output tests) but it plays on.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    AudioSource* s = source();
    s->clip = tone(0.5f);
    if (variant == 0) s->volume = 0;
    if (variant == 1) s->mute = true;
    if (variant == 2) Audio::setMasterMute(true);
    s->Play();
    s->PlayOneShot(s->clip);
    const AudioSource::Voice& v = s->voices().front();
    EXPECT_EQ(s->gainOf(v), variant == 2 ? 1.0f : 0.0f);
    w.seconds(0.3);
    EXPECT_TRUE(s->isPlaying());
    w.seconds(0.3);
    EXPECT_FALSE(s->isPlaying());
    Audio::reset();
  }
}

TEST_F(Sources, StopPauseAndGlobalPause) {
  AudioSource* s = source();
  s->clip = tone(0.5f);

  s->Play();
  s->PlayOneShot(s->clip);
  s->Stop();
  EXPECT_FALSE(s->isPlaying()) << "Stop ends the clip and the one-shots";

  s->Play();
  w.seconds(0.2);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  w.seconds(1.0);
  EXPECT_NEAR(s->time(), 0.2, 0.01) << "held where it was";
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  w.seconds(0.25);
  EXPECT_TRUE(s->isPlaying());
  w.seconds(0.1);
  EXPECT_FALSE(s->isPlaying());

  // Pausing all sound (a minimised window) holds sources without stopping them.
  s->Play();
  w.seconds(0.2);
  Audio::setPaused(true);
  w.seconds(2.0);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2, 0.01);
  Audio::setPaused(false);
  w.seconds(0.35);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, SoundsRunOnWhenTheGameClockStops) {
  // A paused game (time scale 0) does not freeze sounds already playing.
  AudioSource* s = source();
  s->clip = tone(0.5f);
  s->Play();
  Time::setTimeScale(0);
  w.frames(120);  // 0.4 s of frames
  EXPECT_TRUE(s->isPlaying());
  w.frames(60);
  EXPECT_FALSE(s->isPlaying());
  Time::setTimeScale(1);
}

TEST_F(Sources, HidingTheEntityStopsItAndCopiesStartSilent) {
  AudioSource* s = source();
  s->clip = tone(0.5f);
  s->Play();
  Entity* e = s->gameObject();
  e->SetActive(false);
  EXPECT_FALSE(s->isPlaying());

  // A copy takes the settings, not the playback; it plays on creation when asked to.
  e->SetActive(true);
  s->Play();
  s->playOnAwake = true;
  Entity* copy = World::get().instantiate(*e);
  auto* c = copy->GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->clip, s->clip);
  EXPECT_EQ(c->voiceCount(), 1u) << "only its own clip, played on creation";
  s->Stop();
  c->playOnAwake = false;
  Entity* quiet = World::get().instantiate(*copy);
  EXPECT_FALSE(quiet->GetComponent<AudioSource>()->isPlaying());
}

TEST_F(Sources, SceneDataNamesClips) {
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "knife/button", "loop": true, "volume": 0.3}]},
    {"name": "Quiet", "components": [{"type": "AudioSource", "clip": null, "playOnAwake": true}]}
  ]})")) << w.log();
  auto* music = w.entity("Music")->GetComponent<AudioSource>();
  EXPECT_EQ(music->clip.name(), "knife/button");
  EXPECT_GT(music->clip.length(), 0.0f);
  EXPECT_TRUE(music->isPlaying()) << "playOnAwake is on by default";
  w.seconds(1.0);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(w.entity("Quiet")->GetComponent<AudioSource>()->isPlaying());

  // An unknown sound stops the load with one error naming it.
  Log::clearCaptured();
  EXPECT_FALSE(w.loadScene(R"({"entities": [
    {"name": "Bad", "components": [{"type": "AudioSource", "clip": "knife/no_such_sound"}]}]})", "bad.json"));
  std::string log = w.log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("error "), std::string::npos) << log;
  EXPECT_NE(log.find("knife/no_such_sound"), std::string::npos) << log;
  EXPECT_NE(log.find("clip"), std::string::npos) << log;

  // Names that could leave the sounds folder are refused the same way.
  Log::clearCaptured();
  EXPECT_FALSE(AudioClip::load("../scenes/knife").valid());
  EXPECT_EQ(Log::captured().size(), 1u);
}
