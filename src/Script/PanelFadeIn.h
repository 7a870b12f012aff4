#pragma once
// Fades a panel in each time it is shown: the pictures and labels of its entity
// and children start clear and reach their own transparency over `duration`
// seconds of real time (a stopped game clock does not hold it). Only colours
// change, so its buttons answer from the first frame; hidden mid-fade, the
// panel gets its colours back at once.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class PanelFadeIn : public vt::Component {
  VT_COMPONENT(PanelFadeIn)

  float duration = 0.35f;  // seconds from clear to fully shown

  // Share of the fade done now, 0 just shown to 1 done.
  float progress() const { return progress_; }

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  struct Faded {
    vt::Ref<vt::Image> image;  // one of the two
    vt::Ref<vt::Text> text;
    float alpha;  // its own transparency, restored at the end
  };
  void Apply(float share);
  void Finish();

  std::vector<Faded> faded_;
  float progress_ = 1;
};
