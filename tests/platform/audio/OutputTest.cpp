// Real output through OpenAL's loopback device: sound is really produced, one-shots
// mix on one source, silent settings give silence, finished and removed sounds
// give their output voices back, and the pool never exceeds its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Plays sounds through AudioSource components in a test world and judges them by the numbers that
// come back. The fixture opens an AudioSystem on a loopback output and registers it with the
// engine; a test then starts a sound, runs a frame so the system picks the change up, and calls
// heard() to render samples and take their peak. That order matters, because a level measured
// before the frame would still show the old state. Voice counts from voicesInUse() show how many
// sounds hold an output voice. The last test uses a Device output instead, and checks counts and
// log lines there.
AudioClip tone(float seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * AudioClip::kFrequency));
  // One cycle takes 100 samples. Two copies add up to at most 12000, which still fits in 16 bits,
  // so a mix is not flattened by clipping.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(6000 * std::sin(i * 2 * M_PI * 441 / 44100.0));
  return AudioClip::fromSamples("test/tone", std::move(s));
}

// The output dithers: silence reads as a sample or two either side of zero.
constexpr int kDither = 4;

// Widens to int before abs, so -32768 counts as 32768. An empty buffer gives 0.
int peakOf(const std::vector<int16_t>& v) {
  int p = 0;
  for (int16_t s : v) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

struct Output : ::testing::Test {
  test::TestWorld w;
  std::unique_ptr<AudioSystem> sys;
  void SetUp() override {
    Audio::reset();
    sys = std::make_unique<AudioSystem>(AudioSystem::Output::Loopback);
    // Skipping leaves SetUp here and the test body does not run, but TearDown still does, with a
    // system that was never added.
    if (!sys->hasOutput()) GTEST_SKIP() << "no OpenAL loopback device";
    Engine::get().addSystem(sys.get(), AudioSystem::kOrder);
  }
  void TearDown() override {
    // The engine was given a plain pointer, so the system leaves it before sys is freed. The world
    // is unloaded while the system still exists, and the last reset keeps this test's master
    // settings out of the next one.
    Engine::get().removeSystem(sys.get());
    World::get().unload(true);
    sys.reset();
    Audio::reset();
  }
  AudioSource* source() {
    auto* s = World::get().createEntity("Speaker")->AddComponent<AudioSource>();
    s->playOnAwake = false;
    return s;
  }
  // Output peak over the next 50 ms.
  int heard() { return peakOf(sys->render(2205)); }
};

}  // namespace

TEST_F(Output, PlayingProducesSoundAndOneShotsMix) {
  AudioSource* s = source();
  AudioClip c = tone(1.0f);
  EXPECT_LE(heard(), kDither);
  s->PlayOneShot(c);
  w.frames(1);
  const int one = heard();
  EXPECT_GT(one, 1000) << "a one-shot is heard";
  s->PlayOneShot(c);
  w.frames(1);
  const int two = heard();
  EXPECT_EQ(sys->voicesInUse(), 2);
  // The first heard() took 2205 samples, 22.05 cycles of the tone, so the second copy starts
  // nearly in phase and the peaks add instead of cancelling. With one at 5000 the bar is 6500.
  EXPECT_GT(two, one * 13 / 10) << "the second one-shot adds to the first";
}

TEST_F(Output, SilentSettingsGiveSilence) {
  struct Case {
    const char* what;
    float volume;
    bool mute, masterMute;
    float master;
  };
  // A case moves one setting away from normal, so a failure points at that setting.
  for (Case c : {Case{"volume 0", 0, false, false, 1}, Case{"mute", 1, true, false, 1},
                 Case{"master mute", 1, false, true, 1}, Case{"master volume 0", 1, false, false, 0}}) {
    SCOPED_TRACE(c.what);
    AudioSource* s = source();
    s->clip = tone(1.0f);
    s->volume = c.volume;
    s->mute = c.mute;
    Audio::setMasterMute(c.masterMute);
    Audio::setMasterVolume(c.master);
    s->Play();
    w.frames(1);
    sys->render(512);  // let gain changes settle
    EXPECT_LE(heard(), kDither);
    EXPECT_TRUE(s->isPlaying());
    // This restores the master settings; the source's own volume and mute are put back by hand
    // below.
    Audio::reset();
    s->volume = 1;
    s->mute = false;
    w.frames(1);
    sys->render(512);
    EXPECT_GT(heard(), 1000) << "heard again once unmuted";
    // Speakers from earlier rounds stay in the world, so a tone left running would break the next
    // round's silence check.
    s->Stop();
  }
}

TEST_F(Output, PausedSoundIsHeldAndResumes) {
  AudioSource* s = source();
  s->clip = tone(1.0f);
  s->Play();
  w.frames(1);
  EXPECT_GT(heard(), 1000);
  Audio::setPaused(true);
  w.frames(1);
  sys->render(512);
  EXPECT_LE(heard(), kDither);
  Audio::setPaused(false);
  w.frames(1);
  EXPECT_GT(heard(), 1000);
}

TEST_F(Output, FinishedAndRemovedSoundsFreeTheirVoices) {
  AudioSource* s = source();
  s->PlayOneShot(tone(0.1f));
  auto* looped = source();
  looped->clip = tone(0.2f);
  looped->loop = true;
  looped->Play();
  w.frames(1);
  EXPECT_EQ(sys->voicesInUse(), 2);
  // Longer than both clips (0.1 s and 0.2 s), so the loop flag is what keeps the second sound
  // alive.
  w.seconds(0.3);
  EXPECT_EQ(sys->voicesInUse(), 1) << "the one-shot ended, the loop goes on";
  EXPECT_GT(heard(), 1000);
  Destroy(looped->gameObject());
  // Destroy takes effect at the end of a frame, so the voice can't be back before this one has
  // run.
  w.frames(1);
  EXPECT_EQ(sys->voicesInUse(), 0);
  sys->render(512);
  EXPECT_LE(heard(), kDither);
}

TEST_F(Output, PoolIsCappedAndLoopsKeepTheirVoice) {
  auto* music = source();
  music->clip = tone(0.5f);
  music->loop = true;
  music->Play();
  AudioSource* s = source();
  AudioClip c = tone(1.0f);
  // With the music this makes kMaxVoices + 11 sounds for kMaxVoices voices, so eleven must go
  // without one.
  for (int i = 0; i < AudioSystem::kMaxVoices + 10; ++i) s->PlayOneShot(c, 0.1f);
  w.frames(1);
  EXPECT_EQ(sys->voicesInUse(), AudioSystem::kMaxVoices);
  EXPECT_EQ(s->voiceCount(), static_cast<size_t>(AudioSystem::kMaxVoices + 10)) << "the rest play on, unheard";
  // The music holds its voice while one-shots come and go.
  for (int i = 0; i < 20; ++i) s->PlayOneShot(c, 0.1f);
  w.frames(1);
  s->Stop();
  w.frames(1);
  // Stop ended the one-shots, so the one voice left has to be the music's.
  EXPECT_EQ(sys->voicesInUse(), 1);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(Output, RecipeClipsStartOnceRendered) {
  // Rendering runs in the background; the sound starts when it is done.
  std::string err;
  AudioClip c = AudioClip::fromRecipe("t", R"({"length": 2, "layers": [{"wave": "saw", "freq": 220, "length": 2,
    "unison": 4, "detune": 20, "filter": {"type": "lowpass", "freq": 900, "to": 4000}}]})", err);
  ASSERT_TRUE(c.valid()) << err;
  AudioSource* s = source();
  s->clip = c;
  s->Play();
  w.frames(1);
  // Gives up after 5000 sleeps of at least 1 ms. No frame runs meanwhile, so the frame after the
  // loop is the one that can start the sound.
  for (int i = 0; i < 5000 && !c.ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(c.ready());
  w.frames(1);
  EXPECT_EQ(sys->voicesInUse(), 1);
  EXPECT_GT(heard(), 1000);
}

TEST(DeviceOutput, OpensOrStaysSilentWithOneInfoLine) {
  // ctest runs with OpenAL's null driver, which opens like a real device.
  test::TestWorld w;
  Audio::reset();
  auto sys = std::make_unique<AudioSystem>(AudioSystem::Output::Device);
  Engine::get().addSystem(sys.get(), AudioSystem::kOrder);
  auto* s = World::get().createEntity("Speaker")->AddComponent<AudioSource>();
  s->playOnAwake = false;
  s->PlayOneShot(tone(0.5f));
  w.frames(1);
  if (sys->hasOutput()) {
    EXPECT_EQ(sys->voicesInUse(), 1);
    EXPECT_TRUE(Log::captured().empty()) << w.log();
  } else {
    EXPECT_EQ(w.log(), "info No audio device: sound is off\n");
    EXPECT_TRUE(s->isPlaying()) << "sources work without a device";
  }
  // Outlasts the 0.5 s tone, so the count must be zero with or without a device.
  w.seconds(0.6);
  EXPECT_EQ(sys->voicesInUse(), 0);
  Engine::get().removeSystem(sys.get());
  World::get().unload(true);
}
