#pragma once
// Lets the player grab a body part of the target and drag it: the grabbed part
// is made heavier than every other part, and an invisible anchor joined to it
// by a hinge follows the pointer. The grabbing press uses no weapon.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class ClickAndDrag : public vt::Component {
  VT_COMPONENT(ClickAndDrag)

  vt::EntityRef selectedObject;      // the part being dragged
  vt::Vec3 offset{};                 // the part's position minus the pointer world point at the grab
  vt::Vec3 offset2{};
  vt::EntityRef dummy;               // the anchor of the current drag
  std::vector<vt::EntityRef> list;   // every anchor made since the last release
  float MaxMass = 0;                 // the largest mass seen among the other parts, never lowered

  void Update() override;
};
