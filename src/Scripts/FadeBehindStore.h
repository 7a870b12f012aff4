#pragma once
// Hides what it sits on behind the weapon store: as the store panel slides in,
// the pictures and labels of this entity and its children fade out, and they
// come back as it slides away. Only their transparency changes; whether they
// are shown stays with their owners.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class FadeBehindStore : public vt::Component {
  VT_COMPONENT(FadeBehindStore)

  vt::EntityRef Store;     // the store panel (slides along its local x)
  float openX = -1160;     // its local x when fully in view
  float from = 0.5f;       // share of the slide at which the fade starts
  float to = 0.85f;        // share of the slide by which it is hidden

  // The transparency given now, 1 shown to 0 hidden.
  float alpha() const { return alpha_; }

  void Update() override;

 private:
  float alpha_ = 1;
};
