#pragma once
// The router of named commands from the host (standard input with --commands,
// or an input script's "command" lines): shows or hides the ad buttons,
// pauses or resumes the game clock, switches sound on or off, or runs one of
// the actions that follow an ad. One instance lives for the whole run.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Object.h"

class Control : public vt::Component {
  VT_COMPONENT(Control)

  std::vector<vt::EntityRef> AdsButtonList;  // shown by "ADS_ON", hidden by "ADS_OFF"

  // The one live router.
  static inline vt::Ref<Control> Instance;

  void Awake() override;
  void OnDestroy() override;

  // Runs the action of one command, matched exactly; anything else does nothing.
  void AdsManage(std::string arg);
};
