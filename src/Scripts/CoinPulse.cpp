/*
 * Polls the stored coin count each frame and compares it with the last one seen, so code that pays
 * coins need not call it. Two timers drive the display: since_ runs up from the last rise, and
 * refuse_ runs down from a refusal.
 */
#include "Scripts/CoinPulse.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

using namespace vt;

VT_REGISTER(CoinPulse) {
  t.field("Label", &CoinPulse::Label)
      .field("Gain", &CoinPulse::Gain)
      .field("time", &CoinPulse::time)
      .field("gainHold", &CoinPulse::gainHold)
      .field("Glow", &CoinPulse::Glow)
      .field("Refused", &CoinPulse::Refused);
}

namespace {
constexpr float kRefuseTime = 0.5f;
}

void CoinPulse::Awake() { Instance = this; }

void CoinPulse::OnDestroy() {
  // A counter that woke later may have taken over Instance, and it must keep it.
  if (Instance == this) Instance = nullptr;
}

void CoinPulse::Start() {
  last_ = Prefs::GetInt("coins");
  rest_ = entity().localPosition();
  if (Label)
    if (auto* t = Label->GetComponent<Text>()) labelColor_ = t->color;
  if (Gain) Gain->SetActive(false);
}

void CoinPulse::Refuse() { refuse_ = kRefuseTime; }

void CoinPulse::Update() {
  const float dt = Time::deltaTime();
  const int now = Prefs::GetInt("coins");
  if (now > last_) {
    // Rises of 1 and then 2 within gainHold show "+3"; a rise after the hold has run out starts
    // from zero again.
    gained_ = (since_ < gainHold ? gained_ : 0) + (now - last_);
    since_ = 0;
  } else {
    since_ += dt;
  }
  // Followed downwards too, so after a purchase the next rise is measured from the lower count.
  last_ = now;
  refuse_ = std::max(0.0f, refuse_ - dt);
  const float k = time > 0 && since_ < time ? 1 - since_ / time : 0;
  const float r = refuse_ / kRefuseTime;
  // The swing shrinks with r, from 14 at most to 0, so the plate ends exactly at rest_.
  entity().setLocalPosition(rest_ + Vec3{std::sin(refuse_ * 60) * 14 * r, 0, 0});
  if (Label)
    if (auto* t = Label->GetComponent<Text>()) {
      // A step, not a blend: every frame that changes the picture costs a redraw of
      // that part of the screen.
      const Color to = r > 0 ? Refused : k > 0 ? Glow : labelColor_;
      t->color = {to.r, to.g, to.b, labelColor_.a};
    }
  if (Gain) {
    const bool show = gained_ > 0 && since_ < gainHold;
    Gain->SetActive(show);
    if (auto* t = Gain->GetComponent<Text>(); t && show) {
      t->text = "+" + std::to_string(gained_);
      // Fades over the last 0.3 s: with 0.15 s left the alpha is 0.5.
      t->color.a = std::min(1.0f, (gainHold - since_) / 0.3f);
    }
  }
}
