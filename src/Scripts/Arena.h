#pragma once
// The weapon range's arena: its walls, ceiling and floor (on arenaLayer) keep
// the target and the coins in view, while the rocket volley's rockets (on
// passLayer) fly through them, so that each volley rocket reaches the target
// from wherever it starts, in view or not.
#include "platform/core/Component.h"

class Arena : public vt::Component {
  VT_COMPONENT(Arena)

  int arenaLayer = 8;
  int passLayer = 9;

  void Awake() override;
  void OnDestroy() override;
};
