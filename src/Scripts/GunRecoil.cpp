/*
 * Start stores the rest pose of both pictures, Kick restarts a clock, and Update turns the clock
 * into an offset from that pose.
 */
#include "Scripts/GunRecoil.h"

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

using namespace vt;

VT_REGISTER(GunRecoil) {
  t.field("kick", &GunRecoil::kick).field("lift", &GunRecoil::lift).field("back", &GunRecoil::back).method("Kick", &GunRecoil::Kick);
}

namespace {
constexpr size_t kPictures[2] = {0, 2};
}

void GunRecoil::Start() {
  for (int i = 0; i < 2; ++i)
    if (Entity* e = entity().GetChild(kPictures[i])) {
      rest_[i] = e->localPosition();
      restTurn_[i] = e->localEulerAngles().z;
    }
  started_ = true;
}

// A shot during a recoil restarts it at full strength; kicks do not add up.
void GunRecoil::Kick() { since_ = 0; }

float GunRecoil::Amount() const {
  if (back <= 0 || since_ >= back) return 0;
  // Squared, so it drops fast and settles gently: 0.03 s into a 0.12 s kick, k is 0.75 and the
  // result 0.5625.
  const float k = 1 - since_ / back;
  return k * k;
}

void GunRecoil::Update() {
  // Before Start the stored poses are zeros, and applying them would misplace the pictures.
  if (!started_) return;
  since_ += Time::deltaTime();
  const float a = Amount();
  for (int i = 0; i < 2; ++i) {
    Entity* e = entity().GetChild(kPictures[i]);
    if (!e) continue;
    // The left-facing picture is drawn mirrored top to bottom, so its "up" is the other way.
    const float sign = i == 0 ? 1.0f : -1.0f;
    // Measured from the rest pose and not the current one, so repeated kicks cannot make the
    // pictures drift.
    e->setLocalPosition(rest_[i] + Vec3{-kick * a, 0, 0});
    Vec3 turn = e->localEulerAngles();
    turn.z = restTurn_[i] + sign * lift * a;
    e->setLocalEulerAngles(turn);
  }
}
