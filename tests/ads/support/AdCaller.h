#pragma once
// A component that stands in for the game's ad callers: it records each
// after-ad callback and what the ad slots held at that moment.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class AdCaller : public vt::Component {
  VT_COMPONENT(AdCaller)
  struct Call {
    std::string name;
    bool interstitialHeld;  // GoogleAds::instance->interstitialAd at the call
    bool rewardedHeld;
  };
  static std::vector<Call>& calls();
  static std::vector<std::string> names();
  void A();
  void B();
};
