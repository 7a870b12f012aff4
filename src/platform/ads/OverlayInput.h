#pragma once
// Pointer presses on the ad layer's overlay (consent form first, then the
// full-screen ad, then the banner). A press the overlay takes is consumed, with
// its release, so the game below never sees it. Input scripts reach the same
// buttons with "click CloseAd", "click Consent" and "click DoNotConsent".
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Service.h"

namespace vt::ads {

// Owned by the runtime (after the input state, the ad and consent services);
// it answers script clicks on the overlay's buttons while it lives.
class OverlayInput : public Service<OverlayInput>, public EngineSystem {
 public:
  OverlayInput();
  ~OverlayInput() override;
  static OverlayInput& get() { return current(); }
  void input() override;
  void reset() { holding_ = false; }

 private:
  bool holding_ = false;  // the press now held began on the overlay
  int clicks_;            // the script click handler
};

// Engine-system orders of the ad layer, in the input phase: after the window
// and input scripts (orders below 10), and before anything else that reads
// presses in the input phase.
constexpr int kHttpOrder = 15;
constexpr int kAdServiceOrder = 16;
constexpr int kConsentOrder = 17;
constexpr int kOverlayInputOrder = 20;

// What lies over the ads on the overlay (the consent form, when its module is
// linked; set from a static initialiser): presses and clicks reach it first,
// and while it is shown nothing under it is reached.
struct TopLayer {
  bool (*shown)() = nullptr;
  // A press at a reference-window point; true when the layer took it.
  bool (*press)(Vec2 reference) = nullptr;
  // An input script's click: 1 pressed, 0 not pressed, -1 not one of the layer's buttons.
  int (*click)(const std::string& method) = nullptr;
  // Its engine system, added by attachSystems at kConsentOrder.
  EngineSystem* (*system)() = nullptr;
};
void setTopLayer(const TopLayer& layer);

// Adds the HTTP client, the ad service, the top layer's system and the overlay
// input to the engine (the program does this at start; tests after resetting the engine).
void attachSystems();

}  // namespace vt::ads
