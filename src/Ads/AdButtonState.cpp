/*
 * Dims and disables a button while no suitable ad can be shown. Start records the colours of the
 * images and texts below it, then Update keeps asking for availability, and Apply touches the
 * widgets only when the answer changes.
 */
#include "Ads/AdButtonState.h"

#include "Ads/GoogleAds.h"
#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/ui/Button.h"

VT_REGISTER(AdButtonState) {
  t.field("rewardedOnly", &AdButtonState::rewardedOnly).field("dimAlpha", &AdButtonState::dimAlpha);
}

namespace {
template <class F>
void ForEachChild(vt::Entity& e, F&& f) {
  // Visits all descendants but not e itself, so an image on the button's own entity is never
  // dimmed.
  for (vt::Entity* c : e.children()) {
    f(*c);
    ForEachChild(*c, f);
  }
}
}  // namespace

bool AdButtonState::available() const {
  const GoogleAds* ads = GoogleAds::instance.get();
  if (!ads) return false;
  return rewardedOnly ? ads->CanShowRewarded() : ads->CanShowRewardedFirst();
}

void AdButtonState::Start() {
  // The icon and label as laid out; dimming scales their alpha.
  ForEachChild(entity(), [this](vt::Entity& c) {
    if (auto* i = c.GetComponent<vt::Image>()) parts_.push_back({vt::Ref<vt::Image>(i), {}, i->color, {}});
    if (auto* t = c.GetComponent<vt::Text>()) parts_.push_back({{}, vt::Ref<vt::Text>(t), t->color, t->shadowColor});
  });
  Apply(available());
}

void AdButtonState::Update() { Apply(available()); }

void AdButtonState::Apply(bool on) {
  if (shown_ == static_cast<int>(on)) return;
  shown_ = on;
  if (auto* b = entity().GetComponent<vt::Button>()) b->interactable = on;
  const float k = on ? 1.0f : dimAlpha;
  // Scaling the recorded alpha keeps repeated dimming from compounding: with dimAlpha 0.5, 0.8
  // becomes 0.4, then 0.8 again.
  for (Part& p : parts_) {
    if (vt::Image* i = p.image.get()) i->color = {p.color.r, p.color.g, p.color.b, p.color.a * k};
    if (vt::Text* t = p.text.get()) {
      t->color = {p.color.r, p.color.g, p.color.b, p.color.a * k};
      t->shadowColor = {p.shadow.r, p.shadow.g, p.shadow.b, p.shadow.a * k};
    }
  }
}
