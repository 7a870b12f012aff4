#pragma once
// Makes the target jump every 5 s while play is open: every part stops, and
// the first listed part gets a strong upward push. A win stops the jumps.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class JumpPlayer : public vt::Component {
  VT_COMPONENT(JumpPlayer)

  std::vector<vt::EntityRef> PlayerParts;        // the body parts; element 0 gets the push
  std::vector<vt::EntityRef> PlayerPartsPos;
  std::vector<vt::EntityRef> PlayerPartsPosnew;

  static constexpr float kPeriod = 5;
  static constexpr float kPush = 6000;

  void Start() override;
  // One jump (repeated every 5 s as "Jump").
  void Jump();
};
