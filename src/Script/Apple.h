#pragma once
// An apple on the log. A knife passing through it cuts it: the stored apple
// count goes up by one, the whole apple (child 0) vanishes and its two halves
// (children 1 and 2, with bodies kinematic until the cut) fly apart and fall.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/ParticleSystem.h"

class Apple : public vt::Component {
  VT_COMPONENT(Apple)

  float forceMagnitude = 1;     // sideways force on each half when cut
  float forceMagnitude_UP = 1;  // upward force on each half when cut
  vt::Ref<vt::ParticleSystem> particle;  // played when the apple is cut

  void OnTriggerEnter2D(vt::Collider2D& other) override;

  bool cut() const { return cut_; }

 private:
  bool cut_ = false;  // counted already: the apple goes at the end of this frame
};
