/*
 * Turns the laid-out UI nodes into textured quads. Each frame draw() rebuilds the node list kept
 * in UiService, walks it in order, switches the clip where it changes and draws a node's image
 * before its text. The list stays in the service afterwards, so picture lookups answer from the
 * last draw without a new layout. The last lines hand both entry points to the renderer during
 * static initialisation.
 */
#include "platform/ui/UiRender.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Gfx.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiService.h"

namespace vt {
namespace {

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Corners go top left, top right, bottom right, bottom left, and the uv list follows the same
// order, so uvLo lands on (lo.x, hi.y). Changing one order alone would flip or twist the picture.
void drawRect(const gfx::Texture* tex, const Affine& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color c) {
  // uv y runs down the texture; local y runs up.
  Vec2 p[4] = {m.apply({lo.x, hi.y}), m.apply({hi.x, hi.y}), m.apply({hi.x, lo.y}), m.apply({lo.x, lo.y})};
  Vec2 uv[4] = {{uvLo.x, uvLo.y}, {uvHi.x, uvLo.y}, {uvHi.x, uvHi.y}, {uvLo.x, uvHi.y}};
  gfx::quad(tex, p, uv, c);
}

// Length of the mapped vector, so a rotated element still reports its true size in pixels; v has
// to be a unit vector for the result to be a scale.
float axisScale(const Affine& m, Vec2 v) { return m.applyVector(v).length(); }

void drawImage(const UiNode& n) {
  Image& img = *n.image;
  Color color = img.color;
  Sprite sprite = img.sprite;
  if (n.button && n.button->gameObject() == img.gameObject()) {
    color = mul(color, n.button->tint());
    if (n.button->isPressed() && n.button->pressedSprite.valid()) sprite = n.button->pressedSprite;
  }
  if (color.a <= 0) return;
  Vec2 lo = n.rectMin, hi = n.rectMin + n.rectSize;
  const float sx = axisScale(n.toScreen, {1, 0}), sy = axisScale(n.toScreen, {0, 1});
  if (!sprite.valid()) {
    if (img.fillMethod == FillMethod::Horizontal) hi.x = lo.x + (hi.x - lo.x) * std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (img.fillMethod == FillMethod::Vertical) hi.y = lo.y + (hi.y - lo.y) * std::clamp(img.fillAmount, 0.0f, 1.0f);
    drawRect(gfx::white(), n.toScreen, lo, hi, {0, 0}, {1, 1}, color);
    return;
  }
  Vec2 ss = sprite.size() * 100.0f;  // SVG units, one canvas unit each
  const float* b = sprite.border();
  if (img.imageType == ImageType::Sliced && (b[0] > 0 || b[1] > 0 || b[2] > 0 || b[3] > 0)) {
    const gfx::Texture* tex = sprite.texture(ss.x * sx, ss.y * sy);
    if (!tex) return;
    float w = hi.x - lo.x, h = hi.y - lo.y;
    // Borders shrink together when the rectangle is smaller than both of them.
    float kx = (b[0] + b[2]) > w && w > 0 ? w / (b[0] + b[2]) : 1;
    float ky = (b[1] + b[3]) > h && h > 0 ? h / (b[1] + b[3]) : 1;
    // One factor serves both axes so corners keep their proportions: borders of 20 and 20 in a
    // width of 30 give kx 0.75, and with ky at 1 every border is drawn at 0.75.
    float k = std::min(kx, ky);
    float xs[4] = {lo.x, lo.x + b[0] * k, hi.x - b[2] * k, hi.x};
    float ys[4] = {lo.y, lo.y + b[1] * k, hi.y - b[3] * k, hi.y};
    float us[4] = {0, b[0] / ss.x, 1 - b[2] / ss.x, 1};
    // The uv cuts use the unshrunk borders, so a shrunk corner still shows its whole artwork. ys
    // climbs from the bottom, hence v falls from 1: a bottom border of 10 in a height of 100 cuts
    // at 0.9.
    float vs[4] = {1, 1 - b[1] / ss.y, b[3] / ss.y, 0};  // texture v runs down
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        Vec2 p[4] = {n.toScreen.apply({xs[i], ys[j + 1]}), n.toScreen.apply({xs[i + 1], ys[j + 1]}),
                     n.toScreen.apply({xs[i + 1], ys[j]}), n.toScreen.apply({xs[i], ys[j]})};
        Vec2 uv[4] = {{us[i], vs[j + 1]}, {us[i + 1], vs[j + 1]}, {us[i + 1], vs[j]}, {us[i], vs[j]}};
        gfx::quad(tex, p, uv, color);
      }
    return;
  }
  // A 100 by 50 sprite in a 300 by 300 rectangle gets k = 3 and a centred 300 by 150 box. This
  // precedes the fill, which then cuts the fitted box.
  if (img.preserveAspect && ss.x > 0 && ss.y > 0) {
    float w = hi.x - lo.x, h = hi.y - lo.y;
    float k = std::min(w / ss.x, h / ss.y);
    Vec2 c = (lo + hi) * 0.5f, half{ss.x * k / 2, ss.y * k / 2};
    lo = c - half;
    hi = c + half;
  }
  Vec2 uvLo{0, 0}, uvHi{1, 1};
  const float fullW = hi.x - lo.x, fullH = hi.y - lo.y;
  // The texture is requested for the unfilled size, so a moving fill amount does not change the
  // request.
  const gfx::Texture* tex = sprite.texture(fullW * sx, fullH * sy);
  if (!tex) return;
  float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
  if (img.fillMethod == FillMethod::Horizontal) {
    hi.x = lo.x + fullW * f;
    uvHi.x = f;
  } else if (img.fillMethod == FillMethod::Vertical) {
    hi.y = lo.y + fullH * f;
    // The bottom part is kept: at f = 0.25 the quad covers the lowest quarter and v runs from 0.75
    // to 1.
    uvLo.y = 1 - f;
  }
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  drawRect(tex, n.toScreen, lo, hi, uvLo, uvHi, color);
}

void drawText(const UiNode& n) {
  Text& t = *n.text;
  if (t.text.empty() || t.color.a <= 0) return;
  const float sx = axisScale(n.toScreen, {1, 0}), sy = axisScale(n.toScreen, {0, 1});
  int px = static_cast<int>(std::lround(t.fontSize * sy));
  if (px <= 0 || sx <= 0 || sy <= 0) return;
  int wrap = static_cast<int>(std::floor(n.rectSize.x * sx));
  if (t.bestFit) {
    px = t.fittedSize(px, wrap);
    wrap = 0;
  }
  const gfx::Texture* tex = t.texture(px, std::max(1, wrap));
  if (!tex) return;
  float w = tex->w / sx, h = tex->h / sy;
  Vec2 lo = n.rectMin, size = n.rectSize;
  float x = t.alignment.h < 0 ? lo.x : t.alignment.h > 0 ? lo.x + size.x - w : lo.x + (size.x - w) / 2;
  float y = t.alignment.v > 0 ? lo.y + size.y - h : t.alignment.v < 0 ? lo.y : lo.y + (size.y - h) / 2;
  Affine m = n.toScreen;
  // Snap unrotated text to whole pixels so it stays crisp.
  if (std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f) {
    // Only the top left corner is rounded; the texture is a whole number of pixels in size, so the
    // other corners follow. The shift is at most half a pixel per axis.
    Vec2 corner = m.apply({x, y + h});
    m.tx += std::round(corner.x) - corner.x;
    m.ty += std::round(corner.y) - corner.y;
  }
  if (t.shadowColor.a > 0) {
    Color sc = t.shadowColor;
    sc.a *= t.color.a;
    drawRect(tex, m, {x + t.shadowOffset.x, y + t.shadowOffset.y}, {x + w + t.shadowOffset.x, y + h + t.shadowOffset.y},
             {0, 0}, {1, 1}, sc);
  }
  drawRect(tex, m, {x, y}, {x + w, y + h}, {0, 0}, {1, 1}, t.color);
}

}  // namespace

namespace {
std::vector<UiNode>& lastNodes() { return UiService::current().drawnNodes; }
}  // namespace

const Image* UiRender::drawnImage(const Entity* e, float& x0, float& y0, float& x1, float& y1) {
  for (const UiNode& n : lastNodes()) {
    if (n.entity != e || !n.image) continue;
    const UiClip b = n.screenBox();
    x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
    return n.image;
  }
  return nullptr;
}

void UiRender::draw() {
  std::vector<UiNode>& nodes = lastNodes();
  buildUiLayout(nodes);
  bool clipped = false;
  UiClip current;
  for (const UiNode& n : nodes) {
    if (!n.image && !n.text) continue;
    if (n.clip.unbounded()) {
      if (clipped) gfx::clearClip();
      clipped = false;
    } else if (!clipped || n.clip.x0 != current.x0 || n.clip.y0 != current.y0 || n.clip.x1 != current.x1 ||
               n.clip.y1 != current.y1) {
      // Skipping here leaves clipped and current as they were, still matching the clip that is
      // really set.
      if (n.clip.empty()) continue;
      // Rounded outwards so partly covered pixels survive: 10.4 to 20.2 becomes x 10 and width 11.
      int x0 = static_cast<int>(std::floor(n.clip.x0)), y0 = static_cast<int>(std::floor(n.clip.y0));
      gfx::setClip(x0, y0, static_cast<int>(std::ceil(n.clip.x1)) - x0, static_cast<int>(std::ceil(n.clip.y1)) - y0);
      clipped = true;
      current = n.clip;
    }
    if (n.image) drawImage(n);
    if (n.text) drawText(n);
  }
  if (clipped) gfx::clearClip();
}

namespace {

const gfx::Texture* drawnPicture(const Entity* e, float& x0, float& y0, float& x1, float& y1, Color& color) {
  const Image* img = UiRender::drawnImage(e, x0, y0, x1, y1);
  if (!img) return nullptr;
  color = img->color;
  return img->sprite.valid() ? img->sprite.texture(x1 - x0, y1 - y0) : gfx::white();
}

// The renderer draws the canvases over the world.
[[maybe_unused]] const bool registered = (Renderer::setOverlay({&UiRender::draw, &drawnPicture}), true);

}  // namespace
}  // namespace vt
