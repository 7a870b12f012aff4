/*
 * Weapons reach the live instance through Report, and Hit spreads one hit over several effects.
 * The flash is kept in a list that Update fades and prunes; the pop-up and the mark are spawned
 * from templates and then left alone. Knock and shake are passed on to RagdollBalance and
 * ScreenShake when the weight reaches their thresholds.
 */
#include "Scripts/HitFeedback.h"

#include <algorithm>
#include <string>

#include "Scripts/RagdollBalance.h"
#include "Scripts/ScreenShake.h"
#include "platform/core/Registry.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

using namespace vt;

VT_REGISTER(HitFeedback) {
  t.field("FlashColor", &HitFeedback::FlashColor)
      .field("flashTime", &HitFeedback::flashTime)
      .field("Popup", &HitFeedback::Popup)
      .field("PopupLayer", &HitFeedback::PopupLayer)
      .field("Mark", &HitFeedback::Mark)
      .field("knockFrom", &HitFeedback::knockFrom)
      .field("knockLight", &HitFeedback::knockLight)
      .field("knockHeavy", &HitFeedback::knockHeavy)
      .field("shakeFrom", &HitFeedback::shakeFrom)
      .field("shake", &HitFeedback::shake);
}

void HitFeedback::Awake() { Instance = this; }

void HitFeedback::OnDestroy() {
  // Cleared only if it still points here, so destroying an old instance does not drop a newer one
  // that has taken over.
  if (Instance == this) Instance = nullptr;
}

void HitFeedback::Hit(Entity* part, Vec2 at, int coins, float weight, bool mark) {
  weight = std::clamp(weight, 0.0f, 1.0f);
  if (part) {
    // One entry per part: a second hit refills the running flash instead of adding another that
    // would fade against it.
    auto it = std::find_if(flashes_.begin(), flashes_.end(), [&](const Flash& f) { return f.part.get() == part; });
    if (it == flashes_.end()) flashes_.push_back({part, flashTime});
    else it->left = flashTime;
    Tint(part, 1);
  }
  if (coins > 0) PopUp(at, coins);
  if (mark && Mark && part) {
    Entity* m = Instantiate(Mark.get());
    // Takes the part's own z, then becomes its child so that it moves along with it.
    m->setPosition({at.x, at.y, part->position().z});
    m->SetParent(part, true);
  }
  // Light hits (bullets, bubbles) only sway it: it keeps its feet under fire.
  if (weight >= knockFrom && RagdollBalance::Instance)
    RagdollBalance::Instance->Knock(knockLight + (knockHeavy - knockLight) * weight);
  if (weight >= shakeFrom) ScreenShake::Request(shake * weight);
}

void HitFeedback::Tint(Entity* part, float k) {
  // Blends from white at k = 0 to FlashColor at k = 1, so a finished flash leaves the part white.
  // Each sprite keeps its own alpha.
  const Color c{Lerp(1.0f, FlashColor.r, k), Lerp(1.0f, FlashColor.g, k), Lerp(1.0f, FlashColor.b, k), 1};
  auto paint = [&](Entity* e) {
    if (auto* sr = e->GetComponent<SpriteRenderer>()) sr->color = {c.r, c.g, c.b, sr->color.a};
  };
  paint(part);
  // Pictures drawn on the part (the head's skull under its face); not what stuck in it
  // (a blade has its own body) nor marks (they fade by their own animation).
  for (Entity* child : part->children())
    if (child->GetComponent<SpriteRenderer>() && !child->GetComponent<Rigidbody2D>() && !child->GetComponent<Animator>())
      paint(child);
}

void HitFeedback::Update() {
  const float dt = Time::deltaTime();
  for (Flash& f : flashes_) {
    if (!f.part) continue;
    f.left = std::max(0.0f, f.left - dt);
    // Time is clamped at zero and painted before the entry is erased, so the last pass always
    // restores white. A flashTime of zero would otherwise divide by zero.
    Tint(f.part.get(), flashTime > 0 ? f.left / flashTime : 0);
  }
  flashes_.erase(std::remove_if(flashes_.begin(), flashes_.end(), [](const Flash& f) { return !f.part || f.left <= 0; }),
                 flashes_.end());
}

void HitFeedback::PopUp(Vec2 at, int coins) {
  Camera* cam = Camera::main();
  if (!Popup || !PopupLayer || !cam) return;
  Canvas* canvas = nullptr;
  // Climbs from the layer to the nearest Canvas; without one, screen pixels serve as the layout
  // size.
  for (Entity* e = PopupLayer.get(); e && !canvas; e = e->parent()) canvas = e->GetComponent<Canvas>();
  const Vec2 size = canvas ? canvas->size() : Vec2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  const Vec3 s = cam->WorldToScreenPoint({at.x, at.y, 0});
  const float kx = size.x / static_cast<float>(Screen::width());
  const float ky = size.y / static_cast<float>(Screen::height());
  Entity* pop = Instantiate(Popup.get());
  pop->SetParent(PopupLayer.get(), false);
  // Converts screen pixels to canvas units and flips y. On a 2560x1440 screen with a 1280x720
  // canvas, point (600, 1000) becomes (300, 220).
  pop->setLocalPosition({s.x * kx, (static_cast<float>(Screen::height()) - s.y) * ky, 0});
  // Lets the template itself be kept inactive in the scene.
  pop->SetActive(true);
  for (Entity* c : pop->children())
    if (auto* label = c->GetComponent<Text>()) label->text = "+" + std::to_string(coins);
}
