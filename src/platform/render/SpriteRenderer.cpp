/*
 * Keeps three lists in the render service in step with each sprite component's life, and works out
 * the size and box its picture takes. Construction adds a component to the first list, Awake to
 * the live one, and OnEnable and OnDisable move it in and out of the shown one. Awake has to come
 * before OnEnable, which sorts by the number Awake hands out.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/core/Screen.h"

namespace vt {
namespace {
std::vector<SpriteRenderer*>& renderers() { return RenderService::current().spriteRenderers; }
uint64_t nextSeq() { return ++RenderService::current().spriteRendererSeq; }
}  // namespace

VT_REGISTER(SpriteRenderer) {
  t.field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("sortingOrder", &SpriteRenderer::sortingOrder)
      .field("size", &SpriteRenderer::size);
}

SpriteRenderer::SpriteRenderer() : seq_(nextSeq()) { renderers().push_back(this); }
// A copy takes a sequence number of its own and leaves awakeOrder_ and shown_ at their defaults,
// so copying a shown renderer gives one that is in neither the live nor the shown list.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& o)
    : Component(o), sprite(o.sprite), color(o.color), flipX(o.flipX), flipY(o.flipY), sortingOrder(o.sortingOrder),
      size(o.size), seq_(nextSeq()) {
  renderers().push_back(this);
}
SpriteRenderer::~SpriteRenderer() {
  // Without a service there are no lists left to leave.
  if (RenderService* s = RenderService::find()) {
    std::erase(s->spriteRenderers, this);
    std::erase(s->liveSpriteRenderers, this);
    if (shown_) std::erase(s->shownSpriteRenderers, this);
  }
}

// The world wakes a component once, when its entity is in the world.
void SpriteRenderer::Awake() {
  RenderService& s = RenderService::current();
  awakeOrder_ = ++s.spriteRenderersAwoken;
  s.liveSpriteRenderers.push_back(this);
}

void SpriteRenderer::OnEnable() {
  if (shown_) return;
  shown_ = true;
  auto& v = RenderService::current().shownSpriteRenderers;
  // Keeps the shown list in Awake order however often renderers are toggled: with 1 and 3 shown,
  // enabling 2 puts it between them.
  v.insert(std::lower_bound(v.begin(), v.end(), awakeOrder_,
                            [](const SpriteRenderer* r, uint64_t o) { return r->awakeOrder_ < o; }),
           this);
}

void SpriteRenderer::OnDisable() {
  if (!shown_) return;
  shown_ = false;
  std::erase(RenderService::current().shownSpriteRenderers, this);
}

// These are the lists themselves, not copies: creating, destroying or toggling a renderer while
// looping over one can invalidate the loop.
const std::vector<SpriteRenderer*>& SpriteRenderer::all() { return renderers(); }
const std::vector<SpriteRenderer*>& SpriteRenderer::live() { return RenderService::current().liveSpriteRenderers; }
const std::vector<SpriteRenderer*>& SpriteRenderer::shown() { return RenderService::current().shownSpriteRenderers; }

void SpriteRenderer::prepare(const Entity& root, float scale) {
  const Camera* cam = Camera::main();
  // Without a camera the screen's height counts as 10 units, so 720 pixels give 72 per unit.
  const float ppu = cam ? cam->pixelsPerUnit() : float(Screen::height()) / 10.0f;  // as the renderer sees it
  auto walk = [ppu](auto& self, const Entity& e, Vec3 scale) -> void {
    if (const auto* r = e.GetComponent<SpriteRenderer>(); r && r->sprite.valid()) {
      const Vec2 s = r->drawnSize();
      r->sprite.prepare(s.x * scale.x * ppu, s.y * scale.y * ppu);
    }
    for (const Entity* c : e.children()) {
      const Vec3 k = c->localScale();
      self(self, *c, {scale.x * k.x, scale.y * k.y, scale.z * k.z});
    }
  };
  walk(walk, root, root.lossyScale() * scale);
}

Vec2 SpriteRenderer::drawnSize() const {
  // Both sides must be positive: 3 x 0 falls back to the sprite's own size.
  if (size.x > 0 && size.y > 0) return size;
  return sprite.size();
}

Bounds SpriteRenderer::bounds() const {
  Entity* e = gameObject();
  if (!e) return {};
  Vec3 wp = e->position();
  if (!sprite.valid()) return {wp, {}};
  Affine m = e->worldMatrix();
  Vec2 s = drawnSize();
  Vec2 p = sprite.pivot();
  float x0 = -p.x * s.x, x1 = (1 - p.x) * s.x, y0 = -p.y * s.y, y1 = (1 - p.y) * s.y;
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (Vec2 c : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
    // Mirrors about the pivot, not the middle: width 2 with pivot 0.25 spans -0.5 to 1.5, flipped
    // -1.5 to 0.5.
    if (flipX) c.x = -c.x;
    if (flipY) c.y = -c.y;
    Vec2 w = m.apply(c);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
  }
  return {Vec3((lo + hi) * 0.5f, wp.z), Vec3(hi - lo, 0)};
}

}  // namespace vt
