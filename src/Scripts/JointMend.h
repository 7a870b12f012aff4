#pragma once
// Keeps the target's joints closed. The physics solver lets a joint stretch
// when one part is pulled much faster than the rest can follow (a quick drag,
// a blast); after each step this puts every part back against the part it is
// joined to, walking outward from the part being dragged (or from `Root`), so
// the dragged part leads and the body follows it whole.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class JointMend : public vt::Component {
  VT_COMPONENT(JointMend)

  vt::EntityRef Root;   // where the walk starts when nothing is dragged
  float maxGap = 0.04f; // world units a joint may open before it is closed again

  void Update() override;
};
