#pragma once
// A coin of the coin shower: on landing on the "Box" floor it turns solid and
// fades out three seconds later.
#include "platform/core/Component.h"

class Coins : public vt::Component {
  VT_COMPONENT(Coins)

  void OnTriggerEnter2D(vt::Collider2D& other) override;
  // Starts the coin's fade-out animation (scheduled as "FadeOut").
  void FadeOut();

  static constexpr float kFadeDelay = 3;
};
