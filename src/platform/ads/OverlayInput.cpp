/*
 * Gives the ad overlay first claim on pointer presses and on clicks from input scripts, asking the
 * registered top layer before the ad service. Both paths share one static record of callbacks, in
 * which a null entry counts as nothing there. Pointer presses arrive in window pixels and are
 * turned into reference pixels before hit testing; a taken press is remembered until its release,
 * which is consumed too. Registration at start adds the layer's systems at their fixed orders.
 */
#include "platform/ads/OverlayInput.h"

#include "platform/ads/AdService.h"
#include "platform/ads/Overlay.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/net/HttpClient.h"

namespace vt::ads {

namespace {
// Constant-initialised, so a setTopLayer() call from another file's static initialiser is not
// overwritten later by this one's.
constinit TopLayer topLayer{};
bool topShown() { return topLayer.shown && topLayer.shown(); }
}  // namespace

void setTopLayer(const TopLayer& layer) { topLayer = layer; }

Overlay& Overlay::mutableCurrent() { return OverlayService::current().overlay; }

Rect toWindow(const Rect& r) {
  const float sx = Screen::width() / float(Screen::kReferenceWidth);
  const float sy = Screen::height() / float(Screen::kReferenceHeight);
  return {r.x * sx, r.y * sy, r.w * sx, r.h * sy};
}

Vec2 toReference(Vec2 p) {
  return {p.x * Screen::kReferenceWidth / float(Screen::width()), p.y * Screen::kReferenceHeight / float(Screen::height())};
}

namespace {
// Script clicks on the overlay's buttons, tried before the UI's.
bool clickOverlay(const std::string& method) {
  const bool form = topShown();
  // 0 or 1 settles the click here; -1 means the name is not one of the layer's buttons and goes on
  // to the checks below.
  if (const int pressed = topLayer.click ? topLayer.click(method) : -1; pressed >= 0) return pressed == 1;
  if (method == "CloseAd" && !form) return AdService::get().closeAd();
  // Whatever lies under the consent form (an ad too), or under a full-screen ad, is out of reach.
  if (form || AdService::get().showing()) {
    Log::info("The ad overlay covers the screen; click " + method + " not delivered");
    return true;
  }
  return false;
}
}  // namespace

OverlayInput::OverlayInput()
    : clicks_(InputScript::addClickHandler(
          [](const std::string& method, std::optional<int>) { return clickOverlay(method); })) {}

OverlayInput::~OverlayInput() { InputScript::removeClickHandler(clicks_); }

void OverlayInput::input() {
  if (Input::GetMouseButtonDown()) {
    const Vec2 p = toReference(Input::mousePosition());
    const bool taken = (topLayer.press && topLayer.press(p)) || AdService::get().press(p);
    if (taken) {
      // When press and release fall in the same frame there is no later release to swallow, so
      // holding_ stays false.
      holding_ = !Input::GetMouseButtonUp();
      Input::consume();
    }
    return;
  }
  if (holding_ && Input::GetMouseButtonUp()) {
    holding_ = false;
    Input::consume();
  }
}

void attachSystems() {
  Engine& e = Engine::get();
  e.addSystem(&net::HttpClient::get(), kHttpOrder);
  e.addSystem(&AdService::get(), kAdServiceOrder);
  if (topLayer.system) e.addSystem(topLayer.system(), kConsentOrder);
  e.addSystem(&OverlayInput::get(), kOverlayInputOrder);
}

namespace {

const bool kRegistered [[maybe_unused]] = Systems::add("ads", kAdServiceOrder, [](const AppConfig&) {
  attachSystems();
  return std::unique_ptr<EngineSystem>();
});

}  // namespace
}  // namespace vt::ads
