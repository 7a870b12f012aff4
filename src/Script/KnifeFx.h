#pragma once
// The feel of play in a level: a whoosh when a knife leaves the hand, a slice
// and a "+1" when an apple is cut, a crunch when the log breaks with the stuck
// knives flying off, sparks and a light screen shake when a knife strikes a
// knife, and the "+N" of an apple bonus. It sits on the level template, so it
// lives with the live level; what it spawns belongs to no level and outlives it.
// Sounds go through the sound manager, so they follow the "sound" setting.
//
//   KnifeFx::AppleCut(apple.position());   // any caller; nothing when no level is live
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/render/Sprite.h"

class KnifeFx : public vt::Component {
  VT_COMPONENT(KnifeFx)

  // The effects of the live level; set when it is created.
  static inline vt::Ref<KnifeFx> instance;

  vt::AudioClip WhooshClip;               // a knife thrown
  vt::AudioClip SliceClip;                // an apple cut
  vt::AudioClip CrunchClip;               // the log breaking
  std::vector<vt::Sprite> PopGlyphs;      // "+", "0" ... "9" of the pops
  vt::Ref<vt::ParticleSystem> ClashSparks;  // played where a knife strikes a knife
  float shakeSize = 0.08f;                // world units the camera is thrown at first
  float shakeTime = 0.3f;                 // seconds the shake takes to die away
  float debrisSpeed = 3.5f;               // world units per second a stuck knife flies off at

  void Awake() override;
  void OnDestroy() override;

  static void Thrown();
  static void AppleCut(vt::Vec3 at);
  static void Bonus(vt::Vec3 at, int apples);
  // The crunch of a stage end; the knives go with FlyOff.
  static void LogBroken();
  // A copy of a stuck knife flying away from the log's centre (the knife itself
  // is removed by the log or hidden with it).
  static void FlyOff(const vt::Entity& stuck, vt::Vec2 centre);
  // Sparks at `at` and a shake; once a frame, however many knives fail in it.
  static void Clash(vt::Vec3 at);

  // Throws the main camera a little and lets it settle back where it was.
  static void Shake(float size, float seconds);
  // Whether a shake is still moving the camera.
  static bool Shaking();

 private:
  void Play(const vt::AudioClip& clip) const;
  uint64_t clashFrame_ = ~0ull;
};
