/*
 * Mirrors a world sprite as a UI image. Start makes the image under the layer and disables the
 * sprite's own drawing, and Place then copies position, turn, scale, size and colour every frame.
 * The sprite renderer must stay on the coin, since its colour is still the source of the fade.
 */
#include "Scripts/CoinOnTop.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace vt;

VT_REGISTER(CoinOnTop) { t.field("LayerName", &CoinOnTop::LayerName).field("size", &CoinOnTop::size); }

void CoinOnTop::Start() {
  layer_ = FindEntity(LayerName);
  auto* sr = entity().GetComponent<SpriteRenderer>();
  if (!layer_ || !sr) return;
  Entity* e = World::get().createEntity(entity().name + " on top", layer_.get());
  auto* rt = e->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  auto* img = e->AddComponent<Image>();
  img->sprite = sr->sprite;
  // The picture must not catch presses meant for the UI under it.
  img->raycastTarget = false;
  picture_ = e;
  sr->setEnabled(false);
  Place();
}

void CoinOnTop::Place() {
  Camera* cam = Camera::main();
  auto* sr = entity().GetComponent<SpriteRenderer>();
  if (!picture_ || !cam || !sr) return;
  Canvas* canvas = nullptr;
  // The canvas may sit on the layer itself or on an ancestor, so the nearest one going up is
  // taken; without one, screen pixels serve as canvas units.
  for (Entity* e = layer_.get(); e && !canvas; e = e->parent()) canvas = e->GetComponent<Canvas>();
  const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  const Vec2 csize = canvas ? canvas->size() : Vec2{sw, sh};
  const Vec3 s = cam->WorldToScreenPoint(entity().position());
  picture_->setLocalPosition({s.x * csize.x / sw, (sh - s.y) * csize.y / sh, 0});
  picture_->setLocalEulerAngles({0, 0, entity().worldRotation()});
  // The coin's spin turns its width: in eighths, so that the few sizes drawn are
  // rasterised once each rather than anew every frame.
  const Vec3 sc = entity().localScale();
  // For example 0.3 becomes 2.4 eighths, rounds to 2 and gives 0.25.
  auto step = [](float v) { return std::round(v * 8) / 8; };
  picture_->setLocalScale({step(sc.x), step(sc.y), 1});
  if (auto* rt = picture_->GetComponent<RectTransform>()) {
    // World units to screen pixels to canvas units: 0.4 at 100 pixels per unit, with an 800 wide
    // canvas on a 1600 pixel screen, gives 20.
    const float across = size * cam->pixelsPerUnit() * csize.x / sw;
    rt->sizeDelta = {across, across};
  }
  if (auto* img = picture_->GetComponent<Image>()) img->color = sr->color;
}

void CoinOnTop::Update() { Place(); }

void CoinOnTop::OnDestroy() {
  // The picture is a child of the layer, not of the coin, so it would outlive the coin if it were
  // not destroyed here.
  if (picture_) Destroy(picture_.get());
}
