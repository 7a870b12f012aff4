/*
 * Dims and restores the alpha of the images and texts below the entity. OnEnable lists them with
 * their current alpha, Update scales those values by a growing share, and Finish writes them back
 * in full. An empty list means no fade is running, so Update and Finish then change no colour.
 */
#include "Script/PanelFadeIn.h"

#include <algorithm>
#include <functional>

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

using namespace vt;

VT_REGISTER(PanelFadeIn) { t.field("duration", &PanelFadeIn::duration); }

void PanelFadeIn::OnEnable() {
  Finish();  // a fade cut short leaves the colours as they were before it
  std::function<void(Entity*)> collect = [&](Entity* e) {
    if (auto* img = e->GetComponent<Image>()) faded_.push_back({img, {}, img->color.a});
    if (auto* text = e->GetComponent<Text>()) faded_.push_back({{}, text, text->color.a});
    for (Entity* c : e->children()) collect(c);
  };
  collect(&entity());
  // Leaving before Apply(0) keeps the panel at full colour, and Update never divides by this
  // duration.
  if (duration <= 0) {
    faded_.clear();
    return;
  }
  progress_ = 0;
  Apply(0);
}

void PanelFadeIn::Update() {
  if (faded_.empty()) return;
  progress_ = std::min(1.0f, progress_ + Time::unscaledDeltaTime() / duration);
  if (progress_ >= 1) Finish();
  else Apply(progress_);
}

void PanelFadeIn::OnDisable() { Finish(); }

void PanelFadeIn::Apply(float share) {
  // For example, a share of 0.25 gives about 0.16 and 0.5 gives 0.5.
  const float eased = share * share * (3 - 2 * share);  // slow start, so what is behind stays in view a while
  for (const Faded& f : faded_) {
    if (Image* img = f.image.get()) img->color.a = f.alpha * eased;
    if (Text* text = f.text.get()) text->color.a = f.alpha * eased;
  }
}

void PanelFadeIn::Finish() {
  Apply(1);
  faded_.clear();
  progress_ = 1;
}
