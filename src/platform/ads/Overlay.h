#pragma once
// What the ad and consent services put on screen, as plain state for the
// renderer to draw over the game each frame (after everything else, in this
// order: banner, full-screen ad, consent form). The services rewrite it as
// their state changes; nothing here needs to be called.
//
// Every rectangle is in pixels of the 540 x 960 reference window, origin at the
// top left, y down. toWindow() maps one to the real window; presses on the
// rectangles are handled by the ad layer's input system (which then consumes
// the press) and by input scripts ("click CloseAd", "click Consent",
// "click DoNotConsent").
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Service.h"

namespace vt::ads {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// A reference-window rectangle in the pixels of the current window (Screen).
Rect toWindow(const Rect& r);
// A window pixel position (Input::mousePosition) in reference-window pixels.
Vec2 toReference(Vec2 windowPixels);

// The banner: 320 x 50 at the bottom centre, over the game.
struct BannerView {
  bool shown = false;
  Rect rect{110, 910, 320, 50};
  std::string label = "Test Ad";  // test ads say so
  std::string text;               // the ad's line of copy
};

// An interstitial or rewarded ad covering the whole window.
struct FullScreenView {
  bool shown = false;
  std::string format;             // "Interstitial" or "Rewarded"
  std::string label = "Test Ad";
  std::string text;               // the ad's copy, centred
  int secondsLeft = 0;            // countdown shown at the top: to the close button
                                  // (interstitial) or to the reward (rewarded)
  bool rewardEarned = false;      // rewarded: the countdown has run out
  bool closeShown = false;        // the close button is there and can be pressed
  Rect closeButton{476, 20, 44, 44};  // top right, an "X"
};

// The consent form: a centred panel with a title, a paragraph and two buttons of
// equal size and weight.
struct ConsentFormView {
  bool shown = false;
  Rect panel{40, 250, 460, 460};
  std::string title;
  std::string text;
  std::string consentLabel = "Consent";
  std::string doNotConsentLabel = "Do not consent";
  Rect consentButton{60, 620, 200, 64};
  Rect doNotConsentButton{280, 620, 200, 64};
};

struct Overlay {
  BannerView banner;
  FullScreenView fullScreen;
  ConsentFormView consentForm;

  // The overlay state of this frame (read it on the main thread).
  static const Overlay& current() { return mutableCurrent(); }
  // For the ad and consent services.
  static Overlay& mutableCurrent();
};

// The overlay in use, owned by the runtime.
struct OverlayService : Service<OverlayService> {
  Overlay overlay;
};

}  // namespace vt::ads
