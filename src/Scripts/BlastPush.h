#pragma once
// The shock of an explosion: when the explosion is shown, every part of the
// target within `radius` is thrown away from its centre (harder the nearer it
// is, and a little upward), the screen shakes and the dummy loses its balance.
// It sits on the explosion pieces of the rockets and bombs.
#include "platform/core/Component.h"

class BlastPush : public vt::Component {
  VT_COMPONENT(BlastPush)

  float radius = 2.2f;   // world units the shock reaches
  float impulse = 9;     // speed change (units/s) given to a part at the centre
  float upward = 0.35f;  // share of the throw turned upward
  float shake = 0.22f;   // world units of screen shake
  float knock = 1.8f;    // seconds the dummy is off balance when reached

  // Parts thrown by this blast (for tests and pictures).
  int thrown() const { return thrown_; }

  void Start() override;

 private:
  int thrown_ = 0;
};
