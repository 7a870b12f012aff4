#pragma once
// A bar with a value clamped to [minValue, maxValue]. The fill rectangle spans
// the bar's left part up to the value; the handle sits at the value. When
// interactable, pressing or dragging on the bar sets the value.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace vt {

class Slider : public Component {
  VT_COMPONENT(Slider)
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  bool interactable = true;
  EntityRef fillRect;
  EntityRef handleRect;

  Slider();
  Slider(const Slider& o);
  ~Slider() override;
  void Awake() override;
  void Update() override { sync(); }

  // Sets the value, clamped to the range (rounded with wholeNumbers).
  void setValue(float v);
  // The value as a fraction of the range, 0..1.
  float normalizedValue() const;
  void setNormalizedValue(float t);
  // Clamps a value written directly and moves the fill and the handle to it.
  void sync();

  static const std::vector<Slider*>& all();
};

}  // namespace vt
