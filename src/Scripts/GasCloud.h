#pragma once
// The gas bomb's cloud at work: parts of the target inside it turn sickly green
// and twitch, and fade back to their own colour once the cloud has gone or
// they have left it. It sits on the gas bomb's explosion piece.
#include <random>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

class GasCloud : public vt::Component {
  VT_COMPONENT(GasCloud)

  float radius = 1.8f;                     // world units the gas reaches
  vt::Color Tint{0.55f, 0.95f, 0.45f, 1};  // colour of a gassed part
  float twitch = 260;                      // degrees/s of the twitches
  float twitchEvery = 0.18f;               // seconds between twitches

  // Parts inside the cloud now.
  int inside() const { return inside_; }

  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::vector<vt::EntityRef> gassed_;
  int inside_ = 0;
  float sinceTwitch_ = 0;
  std::minstd_rand rng_{777};
  void Restore();
};
