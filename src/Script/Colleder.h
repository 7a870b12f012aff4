#pragma once
// The catch zone below the play area: removes the cut apple halves ("CutApple")
// and broken-log pieces ("CutWood") that fall into its trigger.
#include "platform/core/Component.h"

class Colleder : public vt::Component {
  VT_COMPONENT(Colleder)

  void OnTriggerEnter2D(vt::Collider2D& other) override;
  void OnCollisionEnter2D(const vt::Collision2D& collision) override;
};
