#pragma once
// Shows an ad button as unavailable (dimmed, not interactable) while no ad can
// be shown for it, so that a press never comes to nothing. It sits beside the
// button's Button: rewardedOnly for an offer that only a rewarded ad pays
// for; otherwise the rewarded-first choice of the level skip (a rewarded ad,
// else an interstitial).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class AdButtonState : public vt::Component {
  VT_COMPONENT(AdButtonState)

  bool rewardedOnly = false;
  float dimAlpha = 0.45f;  // alpha of the button's icon and label while unavailable

  void Start() override;
  void Update() override;

  // Whether a press would put an ad on screen now.
  bool available() const;

 private:
  void Apply(bool on);
  struct Part {
    vt::Ref<vt::Image> image;
    vt::Ref<vt::Text> text;
    vt::Color color, shadow;
  };
  std::vector<Part> parts_;
  int shown_ = -1;  // the look applied last: 1 available, 0 not, -1 none yet
};
