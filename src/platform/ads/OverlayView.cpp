/*
 * Mirrors the shared overlay state into a tree of UI entities, one way and once per input phase.
 * The tree is built from the embedded scene text when something is first shown, then kept and
 * switched on and off element by element. A pass walks the banner, the full-screen ad and the
 * consent form in turn, placing the elements of each in reference pixels and then filling in their
 * text. Elements are found by name, so the names in the scene text and in the calls must agree.
 */
#include "platform/ads/OverlayView.h"

#include <cstdio>
#include <string>

#include "platform/ads/Overlay.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace vt::ads {
namespace {

// Every element is a direct child of the canvas, anchored at its top left, and
// placed in window pixels by place() below.
const char* kView = R"({"entities": [{"name": "Ad Overlay", "keep": true,
  "components": [{"type": "Canvas", "sortingOrder": 30000}],
  "children": [
    {"name": "BannerPlate", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/white", "color": [0.97, 0.97, 0.99, 1], "raycastTarget": false}]},
    {"name": "BannerBadge", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/white", "color": [1, 0.8, 0.2, 1], "raycastTarget": false}]},
    {"name": "BannerBadgeText", "components": [{"type": "RectTransform"},
      {"type": "Text", "bold": true, "color": [0.2, 0.15, 0.05, 1]}]},
    {"name": "BannerText", "components": [{"type": "RectTransform"},
      {"type": "Text", "color": [0.2, 0.22, 0.3, 1], "alignment": "left"}]},

    {"name": "FullBack", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/white", "color": [0.09, 0.1, 0.18, 0.97], "raycastTarget": false}]},
    {"name": "FullBadge", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/white", "color": [1, 0.8, 0.2, 1], "raycastTarget": false}]},
    {"name": "FullBadgeText", "components": [{"type": "RectTransform"},
      {"type": "Text", "bold": true, "color": [0.2, 0.15, 0.05, 1]}]},
    {"name": "FullTitle", "components": [{"type": "RectTransform"},
      {"type": "Text", "bold": true, "color": [1, 1, 1, 1], "shadowColor": [0, 0, 0, 0.4], "shadowOffset": [0, -3]}]},
    {"name": "FullText", "components": [{"type": "RectTransform"},
      {"type": "Text", "color": [0.85, 0.87, 0.95, 1], "wrap": true}]},
    {"name": "FullCountdown", "components": [{"type": "RectTransform"},
      {"type": "Text", "color": [1, 1, 1, 0.85]}]},
    {"name": "FullClose", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/close_button", "raycastTarget": false}]},

    {"name": "ConsentDim", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/white", "color": [0.05, 0.05, 0.1, 0.6], "raycastTarget": false}]},
    {"name": "ConsentPanel", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/panel", "imageType": "sliced", "raycastTarget": false}]},
    {"name": "ConsentTitle", "components": [{"type": "RectTransform"},
      {"type": "Text", "bold": true, "color": [0.15, 0.16, 0.25, 1]}]},
    {"name": "ConsentText", "components": [{"type": "RectTransform"},
      {"type": "Text", "color": [0.3, 0.32, 0.4, 1], "wrap": true, "alignment": "top"}]},
    {"name": "ConsentYes", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/button_blue", "imageType": "sliced", "raycastTarget": false}]},
    {"name": "ConsentYesText", "components": [{"type": "RectTransform"},
      {"type": "Text", "bold": true, "color": [1, 1, 1, 1]}]},
    {"name": "ConsentNo", "components": [{"type": "RectTransform"},
      {"type": "Image", "sprite": "ui/button_blue", "imageType": "sliced", "raycastTarget": false}]},
    {"name": "ConsentNoText", "components": [{"type": "RectTransform"},
      {"type": "Text", "bold": true, "color": [1, 1, 1, 1]}]}
  ]}]})";

// Returns the live root, building it if there is none. A failed build is remembered, so the scene
// text is not parsed again on later frames.
Entity* ensureRoot(Ref<Entity>& root, bool& failed) {
  if (root) return root.get();
  if (failed) return nullptr;
  if (!SceneLoader::loadText(kView, "ad overlay")) {
    failed = true;  // the error line is written; play goes on without the drawing
    return nullptr;
  }
  for (Entity* r : World::get().roots())
    if (r->name == "Ad Overlay") root = r;
  return root.get();
}

// Shows one element over a reference-window rectangle (text sized in window pixels).
void place(Entity* root, const char* name, bool shown, Rect ref, float fontPx = 0) {
  Entity* e = root->Find(name);
  if (!e) return;
  if (e->activeSelf() != shown) e->SetActive(shown);
  // A hidden element keeps its old position and size; they are set afresh in the pass that shows
  // it.
  if (!shown) return;
  const Canvas* canvas = root->GetComponent<Canvas>();
  const float s = canvas ? canvas->scaleFactor() : 1;
  const Rect w = toWindow(ref);
  if (auto* rt = e->GetComponent<RectTransform>()) {
    // Anchor and pivot are both the top left corner, so the local position is the distance from
    // the canvas's top left. Canvas y runs upwards, hence the minus sign below.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    // Dividing by the canvas scale cancels the scaling the canvas applies. In a 1080 x 1920 window
    // with scale 2, the banner's {110, 910, 320, 50} is {220, 1820, 640, 100} in window pixels and
    // ends up as size 320 x 50 at (110, -910).
    rt->sizeDelta = {w.w / s, w.h / s};
  }
  e->setLocalPosition({w.x / s, -w.y / s, 0});
  if (fontPx > 0)
    if (auto* t = e->GetComponent<Text>()) {
      // Text follows the vertical scale alone: at 540 x 480 with canvas scale 1 a font of 20
      // becomes 10, though the width is unchanged.
      const float sy = toWindow({0, 0, 0, 1}).h;  // window pixels per reference pixel
      t->fontSize = fontPx * sy / s;
    }
}

void setText(Entity* root, const char* name, const std::string& text) {
  if (Entity* e = root->Find(name))
    if (auto* t = e->GetComponent<Text>())
      if (t->text != text) t->text = text;
}

}  // namespace

OverlayView::OverlayView() = default;
OverlayView::~OverlayView() = default;

void OverlayView::input() { sync(); }

void OverlayView::sync() {
  const Overlay& o = Overlay::current();
  const bool any = o.banner.shown || o.fullScreen.shown || o.consentForm.shown;
  // With nothing shown but the root built, the pass still runs: it is what switches off the
  // elements of a view that has just closed.
  if (!any && !root_) return;  // nothing drawn yet: build nothing
  Entity* root = ensureRoot(root_, failed_);
  if (!root) return;

  const BannerView& b = o.banner;
  // Centres the 24-high badge in the 50-high banner: (50 - 24) / 2 = 13. The text starts 8 pixels
  // after it (6 + 62 + 8 = 76) and leaves 6 at the right, so it is 320 - 82 = 238 wide.
  const Rect badge{b.rect.x + 6, b.rect.y + 13, 62, 24};
  place(root, "BannerPlate", b.shown, b.rect);
  place(root, "BannerBadge", b.shown, badge);
  place(root, "BannerBadgeText", b.shown, badge, 13);
  place(root, "BannerText", b.shown, {b.rect.x + 76, b.rect.y, b.rect.w - 82, b.rect.h}, 15);
  // Texts of a hidden view are left alone; they are refreshed in the same pass that shows it.
  if (b.shown) {
    setText(root, "BannerBadgeText", b.label);
    setText(root, "BannerText", b.text);
  }

  const FullScreenView& f = o.fullScreen;
  const Rect whole{0, 0, Screen::kReferenceWidth, Screen::kReferenceHeight};
  const Rect fullBadge{20, 24, 84, 32};
  place(root, "FullBack", f.shown, whole);
  place(root, "FullBadge", f.shown, fullBadge);
  place(root, "FullBadgeText", f.shown, fullBadge, 16);
  place(root, "FullTitle", f.shown, {20, 330, 500, 70}, 40);
  place(root, "FullText", f.shown, {50, 420, 440, 160}, 20);
  place(root, "FullCountdown", f.shown, {20, 860, 500, 40}, 20);
  place(root, "FullClose", f.shown && f.closeShown, f.closeButton);
  if (f.shown) {
    setText(root, "FullBadgeText", f.label);
    setText(root, "FullTitle", f.format);
    setText(root, "FullText", f.text);
    // Stays empty for an interstitial that can be closed, which clears the last countdown. A
    // rewarded ad keeps its line even when the close button is shown.
    std::string count;
    if (f.format == "Rewarded")
      count = f.rewardEarned ? "Reward earned" : "Reward in " + std::to_string(f.secondsLeft) + " s";
    else if (!f.closeShown)
      count = "You can close this ad in " + std::to_string(f.secondsLeft) + " s";
    setText(root, "FullCountdown", count);
  }

  const ConsentFormView& c = o.consentForm;
  place(root, "ConsentDim", c.shown, whole);
  place(root, "ConsentPanel", c.shown, c.panel);
  // Title and text follow the panel, but the buttons have rectangles of their own, so moving the
  // panel means moving them as well. With the default panel the text spans y 334 to 594, clear of
  // the buttons at 620.
  place(root, "ConsentTitle", c.shown, {c.panel.x + 20, c.panel.y + 24, c.panel.w - 40, 50}, 26);
  place(root, "ConsentText", c.shown, {c.panel.x + 28, c.panel.y + 84, c.panel.w - 56, 260}, 17);
  place(root, "ConsentYes", c.shown, c.consentButton);
  place(root, "ConsentYesText", c.shown, c.consentButton, 20);
  place(root, "ConsentNo", c.shown, c.doNotConsentButton);
  place(root, "ConsentNoText", c.shown, c.doNotConsentButton, 20);
  if (c.shown) {
    setText(root, "ConsentTitle", c.title);
    setText(root, "ConsentText", c.text);
    setText(root, "ConsentYesText", c.consentLabel);
    setText(root, "ConsentNoText", c.doNotConsentLabel);
  }
}

namespace {
// After the ad layer's own input (order 20), before the UI and the games read the pointer.
[[maybe_unused]] const bool registered = Systems::add(
    "ad-overlay-view", 21, [](const AppConfig&) -> std::unique_ptr<EngineSystem> { return std::make_unique<OverlayView>(); });
}  // namespace

}  // namespace vt::ads
