#pragma once
// Makes coins earned seen on the coin counter: its label glows at every rise,
// and a "+N" beside it counts up what a run of hits has earned, fading a moment
// after the last one. A purchase refused for want
// of coins makes the counter shake and glow red. It sits on the counter plate.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

class CoinPulse : public vt::Component {
  VT_COMPONENT(CoinPulse)

  static inline CoinPulse* Instance = nullptr;

  vt::EntityRef Label;     // the coin label (its colour glows)
  vt::EntityRef Gain;      // the "+N" label beside the counter
  float time = 0.25f;      // seconds the label glows after a rise
  float gainHold = 1.2f;   // seconds "+N" stays after the last rise
  vt::Color Glow{1, 0.85f, 0.2f, 1};
  vt::Color Refused{1, 0.3f, 0.3f, 1};

  // The store turned a purchase down for want of coins.
  void Refuse();
  int gained() const { return gained_; }
  bool refusing() const { return refuse_ > 0; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  int last_ = 0;
  int gained_ = 0;
  float since_ = 1e9f;
  float refuse_ = 0;
  vt::Color labelColor_{1, 1, 1, 1};
  vt::Vec3 rest_{};
};
