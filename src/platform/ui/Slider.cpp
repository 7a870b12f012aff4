/*
 * Keeps a slider's value within its range and moves the fill and handle to match. Each way of
 * setting the value ends in sync(), which also runs from Awake(), each Update() and before every
 * layout, so a value written directly to the field is corrected too.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiService.h"

namespace vt {
namespace {
std::vector<Slider*>& sliders() { return UiService::current().sliders; }
}  // namespace

VT_REGISTER(Slider) {
  t.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("interactable", &Slider::interactable)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect);
}

Slider::Slider() { sliders().push_back(this); }
Slider::Slider(const Slider& o)
    : Component(o), minValue(o.minValue), maxValue(o.maxValue), value(o.value), wholeNumbers(o.wholeNumbers),
      interactable(o.interactable), fillRect(o.fillRect), handleRect(o.handleRect) {
  sliders().push_back(this);
}
Slider::~Slider() {
  if (UiService* s = UiService::find()) std::erase(s->sliders, this);
}

const std::vector<Slider*>& Slider::all() { return sliders(); }

void Slider::Awake() { sync(); }

void Slider::setValue(float v) {
  value = v;
  sync();
}

float Slider::normalizedValue() const {
  // The limits are ordered first, so minValue above maxValue works as the same range.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // An empty range would divide by zero; it counts as 0.
  if (hi - lo < 1e-9f) return 0;
  return std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  setValue(lo + (hi - lo) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::sync() {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // std::clamp would let NaN through, as comparisons with it are false.
  if (std::isnan(value)) value = lo;
  value = std::clamp(value, lo, hi);
  // Rounding can leave the range again: with 0 to 2.5, a value of 2.5 rounds to 3 and is brought
  // back to 2.5.
  if (wholeNumbers) value = std::clamp(std::round(value), lo, hi);
  float t = normalizedValue();
  if (Entity* f = fillRect.get())
    if (auto* rt = f->GetComponent<RectTransform>()) {
      // Only the x anchors change, so height and vertical placement stay as authored.
      rt->anchorMin.x = 0;
      rt->anchorMax.x = t;
    }
  if (Entity* h = handleRect.get())
    if (auto* rt = h->GetComponent<RectTransform>()) rt->anchorMin.x = rt->anchorMax.x = t;
}

}  // namespace vt
