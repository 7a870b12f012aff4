/*
 * Plays the game's sounds through one controller that stays alive across scene loads. Awake
 * settles which copy is the live one, and Start gives that copy its main source. The named methods
 * pick a clip, volume and pitch and pass them to playClip, which uses the main source when it is
 * idle and a temporary voice when it is busy. The looping fire sound goes through playClip2 and
 * has an entity of its own. New sounds check "SoundPref", while the music keeps its source and
 * just changes volume.
 */
#include "Scripts/SoundController.h"

#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

using namespace vt;

VT_REGISTER(SoundController) {
  t.field("aSource", &SoundController::aSource)
      .field("backgraundmusic", &SoundController::backgraundmusic)
      .field("bullet2", &SoundController::bullet2)
      .field("GaseBlast", &SoundController::GaseBlast)
      .field("grenade", &SoundController::grenade)
      .field("pistol", &SoundController::pistol)
      .field("ButtonTep", &SoundController::ButtonTep)
      .field("Sword", &SoundController::Sword)
      .field("Spaine", &SoundController::Spaine)
      .field("tic", &SoundController::tic)
      .field("throwPen", &SoundController::throwPen)
      .field("RoketLonch", &SoundController::RoketLonch)
      .field("rocketshoot", &SoundController::rocketshoot)
      .field("singalShots", &SoundController::singalShots)
      .field("M249", &SoundController::M249)
      .field("shot3", &SoundController::shot3)
      .field("Reload", &SoundController::Reload)
      .field("Buy_S", &SoundController::Buy_S)
      .field("FireSound", &SoundController::FireSound)
      .field("Category", &SoundController::Category)
      .field("CoinSound", &SoundController::CoinSound)
      .field("PlayerSounds", &SoundController::PlayerSounds)
      .field("jumpPich", &SoundController::jumpPich)
      .method("OnGameSound", &SoundController::OnGameSound)
      .method("OnFireSound", &SoundController::OnFireSound)
      .method("OnPlayerHit", &SoundController::OnPlayerHit)
      .method("OnButtonTap", &SoundController::OnButtonTap)
      .method("OnSword", &SoundController::OnSword)
      .method("Onbullet2", &SoundController::Onbullet2)
      .method("OnGaseBlast", &SoundController::OnGaseBlast)
      .method("Ongrenade", &SoundController::Ongrenade)
      .method("Onpistol", &SoundController::Onpistol)
      .method("OnSpaine", &SoundController::OnSpaine)
      .method("OnTic", &SoundController::OnTic)
      .method("OnThrowc", &SoundController::OnThrowc)
      .method("OnRocketshoot", &SoundController::OnRocketshoot)
      .method("OnRoketLonch", &SoundController::OnRoketLonch)
      .method("OnsingalShots", &SoundController::OnsingalShots)
      .method("OnsingalShots2", &SoundController::OnsingalShots2)
      .method("OnM249", &SoundController::OnM249)
      .method("Onshot3", &SoundController::Onshot3)
      .method("OnReload", &SoundController::OnReload)
      .method("OnBuy_S", &SoundController::OnBuy_S)
      .method("OnCoinSound", &SoundController::OnCoinSound)
      .method("OnCategory", &SoundController::OnCategory);
}

// 0 means sound on and any other value means off.
bool SoundController::soundOff() { return Prefs::GetInt("SoundPref") != 0; }

void SoundController::Awake() {
  if (Instance) {
    // A controller already runs (the scene was loaded again): this copy goes.
    Destroy(gameObject());
    return;
  }
  DontDestroyOnLoad(gameObject());
  Instance = this;
  // Remembered so that Update can tell when a different scene list has taken over.
  game_ = SceneManager::list();
}

void SoundController::Update() {
  // The controller outlives scene loads within its game only: when another
  // game (or the game chooser) takes over, it goes with its music.
  if (Instance == this && SceneManager::list() != game_) Destroy(gameObject());
}

void SoundController::Start() {
  // A surplus copy may still get here before it is gone; it must not add a source or touch the
  // music.
  if (Instance != this) return;
  AudioSource* src = entity().AddComponent<AudioSource>();
  src->playOnAwake = false;
  src->loop = false;
  aSource = src;
  if (backgraundmusic) backgraundmusic->volume = soundOff() ? 0.f : kMusicVolume;
}

void SoundController::OnDestroy() {
  // The test matters because a surplus copy is destroyed too, and must not clear the pointer to
  // the live one.
  if (Instance == this) Instance = nullptr;
}

// Drops entries from the front whose entity is gone, then counts the voices that are still alive
// and not about to be removed. Dead entries further back stay in the queue but are not counted.
size_t SoundController::overflowVoices() {
  while (!overflow_.empty() && !overflow_.front()) overflow_.pop_front();
  size_t n = 0;
  for (auto& r : overflow_)
    if (r && !r->removalPending()) ++n;
  return n;
}

// Starts a one-shot sound without cutting off the one on the main source.
void SoundController::playClip(const AudioClip& clip, float volume, float pitch) {
  if (soundOff()) return;
  if (aSource && aSource->isPlaying()) {
    // The main source is busy: the sound gets a voice of its own, removed
    // after the clip's nominal length. Past the cap the oldest is cut off.
    while (overflowVoices() >= kMaxOverflowVoices) {
      // New voices are added at the back, so the front is the oldest, and the count just made has
      // cleared dead entries from there. If the front one is already due for removal, dropping it
      // does not lower the count and the loop takes the next.
      Entity* oldest = overflow_.front().get();
      overflow_.pop_front();
      if (auto* s = oldest->GetComponent<AudioSource>()) s->Stop();
      Destroy(oldest);
    }
    // Created under the controller's own object, so the voice belongs to it and not to the scene
    // being played.
    Entity* voice = World::get().createEntity("Overflow Voice", gameObject());
    AudioSource* s = voice->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->loop = false;
    s->volume = volume;
    s->clip = clip;
    s->pitch = pitch;
    s->Play();
    // The removal is booked right away and the queue entry stays behind, which is why
    // overflowVoices has to sort out the finished ones.
    Destroy(voice, clip.length());
    overflow_.push_back(voice);
    return;
  }
  // The main source exists from Start on; a sound asked for earlier is dropped.
  if (!aSource) return;
  // Pitch and volume are set on every use, since the source still holds the values of the previous
  // sound.
  aSource->pitch = pitch;
  aSource->clip = clip;
  aSource->volume = volume;
  aSource->Play();
  std::ostringstream pitchText;
  pitchText << pitch;
  Log::info(pitchText.str());
}

// Keeps at most one looping sound. With `loop` false it stops the current one and ignores the
// clip, volume and pitch; with `loop` true it replaces the current one.
void SoundController::playClip2(const AudioClip& clip, float volume, float pitch, bool loop) {
  if (soundOff()) return;
  if (!loop) {
    if (loopSound1) {
      if (auto* s = loopSound1->GetComponent<AudioSource>()) s->Stop();
      Destroy(loopSound1.get());
    }
    loopSound1 = nullptr;
    return;
  }
  // The old loop is ended first, because loopSound1 is about to point to the new one and nothing
  // else could stop the old one afterwards.
  if (loopSound1) {
    if (auto* s = loopSound1->GetComponent<AudioSource>()) s->Stop();
    Destroy(loopSound1.get());
  }
  Entity* e = World::get().createEntity("Loop Sound", gameObject());
  loopSound1 = e;
  AudioSource* s = e->AddComponent<AudioSource>();
  s->playOnAwake = false;
  s->volume = volume;
  s->clip = clip;
  s->pitch = pitch;
  s->loop = true;
  s->Play();
}

// Flips the preference and matches the music to it. The music is silenced by volume and not
// stopped, so turning sound on again needs no restart.
void SoundController::OnGameSound() {
  if (soundOff()) {
    Prefs::SetInt("SoundPref", 0);
    if (backgraundmusic) backgraundmusic->volume = kMusicVolume;
  } else {
    Prefs::SetInt("SoundPref", 1);
    if (backgraundmusic) backgraundmusic->volume = 0;
  }
}

// "start" begins the loop and any other text ends it.
void SoundController::OnFireSound(std::string order) { playClip2(FireSound, 1, 1, order == "start"); }

void SoundController::OnPlayerHit() {
  // Tested first, as an empty list has no valid index to draw.
  if (PlayerSounds.empty()) {
    Log::error("SoundController: PlayerSounds has no clips to play");
    return;
  }
  // The upper bound is left out of the draw: three clips give an index of 0, 1 or 2.
  int index = Random::Range(0, static_cast<int>(PlayerSounds.size()));
  playClip(PlayerSounds[index], 1, 1);
}

// From here on each method is one clip with its own fixed volume and pitch; the balance between
// sounds is set in these numbers.
void SoundController::OnButtonTap() { playClip(ButtonTep, 0.5f, 1.7f); }
void SoundController::OnSword() { playClip(Sword, 1, 1); }
void SoundController::Onbullet2() { playClip(bullet2, 0.7f, 1); }
void SoundController::OnGaseBlast() { playClip(GaseBlast, 0.7f, 1); }
void SoundController::Ongrenade() { playClip(grenade, 0.7f, 1); }
void SoundController::Onpistol() { playClip(pistol, 0.7f, 1.2f); }
void SoundController::OnSpaine() { playClip(Spaine, 0.9f, 1.3f); }
void SoundController::OnTic() { playClip(tic, 0.1f, 1.2f); }
void SoundController::OnThrowc() { playClip(throwPen, 1, 1); }
void SoundController::OnRocketshoot() { playClip(rocketshoot, 0.3f, 1); }
void SoundController::OnRoketLonch() { playClip(RoketLonch, 0.5f, 1); }
void SoundController::OnsingalShots() { playClip(singalShots, 0.3f, 1.1f); }
// Shares its clip with OnsingalShots and differs by the lower pitch alone, 0.8 against 1.1.
void SoundController::OnsingalShots2() { playClip(singalShots, 0.3f, 0.8f); }
void SoundController::OnM249() { playClip(M249, 0.7f, 1); }
void SoundController::Onshot3() { playClip(shot3, 0.3f, 0.9f); }
void SoundController::OnReload() { playClip(Reload, 1, 1); }
void SoundController::OnBuy_S() { playClip(Buy_S, 1, 1); }
void SoundController::OnCoinSound() { playClip(CoinSound, 0.5f, 1); }
void SoundController::OnCategory() { playClip(Category, 0.2f, 0.5f); }
