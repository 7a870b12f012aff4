#pragma once
// Pointer presses on the ad layer's overlay (consent form first, then the
// full-screen ad, then the banner). A press the overlay takes is consumed, with
// its release, so the game below never sees it. Input scripts reach the same
// buttons with "click CloseAd", "click Consent" and "click DoNotConsent".
#include "platform/core/Engine.h"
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

// Adds the HTTP client, the ad and consent services and the overlay input to
// the engine (the program does this at start; tests after resetting the engine).
void attachSystems();

}  // namespace vt::ads
