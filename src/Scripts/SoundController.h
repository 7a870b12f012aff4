#pragma once
// Every sound of the weapon range goes through the one SoundController: a main
// source for one-shots, short-lived overflow voices when it is busy, at most
// one looping sound, and the background music volume. "SoundPref" 0 means on.
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class SoundController : public vt::Component {
  VT_COMPONENT(SoundController)

  vt::Ref<vt::AudioSource> aSource;          // made on the first frame
  vt::Ref<vt::AudioSource> backgraundmusic;  // set in the scene; only its volume is set here
  vt::AudioClip bullet2, GaseBlast, grenade, pistol, ButtonTep, Sword, Spaine, tic, throwPen, RoketLonch,
      rocketshoot, singalShots, M249, shot3, Reload, Buy_S, FireSound, Category, CoinSound;
  std::vector<vt::AudioClip> PlayerSounds;
  // The single live controller; it survives scene loads.
  static inline SoundController* Instance = nullptr;
  float jumpPich = 1;
  vt::EntityRef loopSound1;

  // Overflow voices alive at once; the oldest is cut off to make room.
  static constexpr size_t kMaxOverflowVoices = 24;
  // Music volume while sound is on.
  static constexpr float kMusicVolume = 0.3f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Plays a clip once (volume 0..1, pitch 1 = normal), unless sound is off.
  void playClip(const vt::AudioClip& clip, float volume, float jumpPich);
  // Starts (loop true) or stops (loop false) the single looping sound.
  void playClip2(const vt::AudioClip& clip, float volume, float jumpPich, bool loop);
  // Flips "SoundPref" and the music volume.
  void OnGameSound();
  // "start" starts the looping fire sound; anything else stops it.
  void OnFireSound(std::string order);
  // One random clip of PlayerSounds.
  void OnPlayerHit();

  // One-shots, each with its own clip, volume and pitch.
  void OnButtonTap();
  void OnSword();
  void Onbullet2();
  void OnGaseBlast();
  void Ongrenade();
  void Onpistol();
  void OnSpaine();
  void OnTic();
  void OnThrowc();
  void OnRocketshoot();
  void OnRoketLonch();
  void OnsingalShots();
  void OnsingalShots2();
  void OnM249();
  void Onshot3();
  void OnReload();
  void OnBuy_S();
  void OnCoinSound();
  void OnCategory();

  // Overflow voices alive now (oldest first).
  size_t overflowVoices();

 private:
  static bool soundOff();
  std::deque<vt::EntityRef> overflow_;
  std::vector<std::string> game_;  // the scene list of the game this controller belongs to
};
