/*
 * Plays the sounds and spawns the visuals of game events through static calls that find the live
 * level's component in instance, and the event calls do nothing without one. Stuck knives become
 * KnifeDebris and apple counts become ScorePop entities. The shake state is kept at file scope,
 * not in the component, so a running shake can still bring the camera home after the level is
 * gone.
 */
#include "Script/KnifeFx.h"

#include <cmath>

#include "Script/KnifeDebris.h"
#include "Script/ScorePop.h"
#include "Script/SoundManeger.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/render/Camera.h"

VT_REGISTER(KnifeFx) {
  t.field("WhooshClip", &KnifeFx::WhooshClip)
      .field("SliceClip", &KnifeFx::SliceClip)
      .field("CrunchClip", &KnifeFx::CrunchClip)
      .field("PopGlyphs", &KnifeFx::PopGlyphs)
      .field("ClashSparks", &KnifeFx::ClashSparks)
      .field("shakeSize", &KnifeFx::shakeSize)
      .field("shakeTime", &KnifeFx::shakeTime)
      .field("debrisSpeed", &KnifeFx::debrisSpeed);
}

namespace {
constexpr float kPopAbove = 0.35f;  // a pop starts a little above what it counts
constexpr float kDebrisGravity = 9;
constexpr float kDebrisLife = 1.4f;

// The camera's own place while a shake runs, and the shake in progress.
vt::Vec3 shakeHome;
// A reference checked at each tween step, since the camera's entity may be removed while a shake
// runs.
vt::EntityRef shakenCamera;
bool shaking = false;
}  // namespace

void KnifeFx::Awake() { instance = this; }

void KnifeFx::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void KnifeFx::Play(const vt::AudioClip& clip) const {
  if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(clip);
}

void KnifeFx::Thrown() {
  if (KnifeFx* fx = instance.get()) fx->Play(fx->WhooshClip);
}

void KnifeFx::AppleCut(vt::Vec3 at) {
  KnifeFx* fx = instance.get();
  if (!fx) return;
  fx->Play(fx->SliceClip);
  ScorePop::Show({at.x, at.y + kPopAbove, 0}, 1, fx->PopGlyphs, 0.7f);
}

void KnifeFx::Bonus(vt::Vec3 at, int apples) {
  KnifeFx* fx = instance.get();
  if (!fx || apples <= 0) return;
  fx->Play(fx->SliceClip);
  if (vt::Entity* pop = ScorePop::Show({at.x, at.y, 0}, apples, fx->PopGlyphs, 1.3f))
    if (auto* p = pop->GetComponent<ScorePop>()) p->life = 1.4f;
}

void KnifeFx::LogBroken() {
  if (KnifeFx* fx = instance.get()) fx->Play(fx->CrunchClip);
}

void KnifeFx::FlyOff(const vt::Entity& stuck, vt::Vec2 centre) {
  KnifeFx* fx = instance.get();
  if (!fx) return;
  vt::Vec2 out = stuck.position().xy() - centre;
  const float len = out.length();
  // A knife exactly at the centre has no direction and dividing by its length would fail, so it
  // goes straight up.
  out = len > 1e-4f ? out * (1 / len) : vt::Vec2{0, 1};
  // Outwards and a little up, as the pieces are thrown.
  const vt::Vec2 v = out * fx->debrisSpeed + vt::Vec2{0, 2.5f};
  // Either sign, up to one and a half turns a second, so neighbouring knives tumble differently.
  // At the default debrisSpeed of 3.5, a knife right of the centre leaves at (3.5, 2.5) and one
  // straight below at (0, -1).
  const float spin = vt::Random::Range(-540.0f, 540.0f);
  KnifeDebris::Launch(stuck, v, spin, kDebrisGravity, kDebrisLife);
}

void KnifeFx::Clash(vt::Vec3 at) {
  KnifeFx* fx = instance.get();
  // The frame number is stored before the effects start, so a second clash in the same frame
  // returns here and does not restart the sparks or the shake.
  if (!fx || fx->clashFrame_ == vt::Time::frameCount()) return;
  fx->clashFrame_ = vt::Time::frameCount();
  if (vt::ParticleSystem* sparks = fx->ClashSparks.get()) {
    sparks->entity().setPosition({at.x, at.y, 0});
    sparks->Play();
  }
  Shake(fx->shakeSize, fx->shakeTime);
}

bool KnifeFx::Shaking() { return shaking; }

void KnifeFx::Shake(float size, float seconds) {
  vt::Camera* cam = vt::Camera::main();
  if (!cam || size <= 0 || seconds <= 0) return;
  vt::Entity& e = cam->entity();
  // The home position is taken just when no shake is running on this camera. Taking it in
  // mid-shake would store a displaced position, and the camera would settle there.
  if (!shaking || shakenCamera.get() != &e) shakeHome = e.position();
  shakenCamera = &e;
  shaking = true;
  const float phase = vt::Random::Range(0.0f, 6.2831853f);
  vt::Tween::Custom(e, seconds, [size, phase](float t) {
    vt::Entity* c = shakenCamera.get();
    if (!c) return;
    // A decaying wobble, about 30 swings a second over the shake.
    const float fall = (1 - t) * (1 - t), a = phase + t * 60;
    // Starts from shakeHome each time, so offsets do not add up. The squared fall-off leaves a
    // quarter of the size at half time: 0.08 becomes 0.02. The 60 radians are about 9.5 swings, or
    // some 32 a second for a 0.3 s shake.
    c->setPosition(shakeHome + vt::Vec3{size * fall * std::sin(a), size * 0.7f * fall * std::cos(a * 1.3f), 0});
  })
      .SetEase(vt::Ease::Linear)
      .OnComplete([] {
        // Puts the camera back exactly, leaving no rounding remainder from the last step.
        if (vt::Entity* c = shakenCamera.get()) c->setPosition(shakeHome);
        shaking = false;
      });
}
