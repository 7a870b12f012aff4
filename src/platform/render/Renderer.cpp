/*
 * Draws a frame in layers: the world as the main camera sees it, the overlay, then copies of the
 * backdrop beside a letterboxed play area. drawWorld gathers sprite renderers and the quads of
 * draw sources into one list, sorts it and hands it to the backend, taking entity poses from a
 * cache whose table is kept in the renderer's scratch between frames. drawFrame reads the pixels
 * back when a capture or screenshot is due, and afterFrame writes the files. afterFrame therefore
 * has to follow drawFrame while the engine still reports the same frame index.
 */
#include "platform/render/Renderer.h"

#if !defined(__EMSCRIPTEN__)
#include <cairo.h>
#endif

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Draw.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/internal/Backend.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/RenderService.h"

namespace vt {
namespace {

Renderer*& currentRenderer() { return RenderService::current().renderer; }

// Set from static initialisers of other modules: constant-initialised, so set
// whichever runs first.
using EventPump = void (*)();
constinit EventPump eventPump = nullptr;
constinit Renderer::Overlay overlay{};

// Where the world is seen from this frame.
struct View {
  Vec2 center{};
  float ppu = 96;
  float w = Screen::kReferenceWidth, h = Screen::kReferenceHeight;
  // World y points up and screen y down, hence the minus. With an 800 x 600 view centred on the
  // origin at 100 pixels per unit, (1,1) lands on (500,200).
  Vec2 toScreen(Vec2 p) const { return {w * 0.5f + (p.x - center.x) * ppu, h * 0.5f - (p.y - center.y) * ppu}; }
};

// One quad ready to draw. order, z and seq are its sort key, p and uv match corner by corner, and
// tex is borrowed, not owned.
struct WorldItem {
  int order;
  float z;
  uint64_t seq;
  const gfx::Texture* tex;
  Vec2 p[4];
  Vec2 uv[4];
  Color color;
};

// Where an entity is drawn: its physics pose between two steps when physics
// moves it, else its parent's drawn place times its own local transform.
// Worked out once per entity and frame, kept in a table reused from frame to
// frame (open addressing; a slot counts for the frame that wrote it).
struct PoseSlot {
  const Entity* key = nullptr;
  uint32_t frame = 0;
  Affine m;
};
struct PoseTable {
  std::vector<PoseSlot> slots;
  uint32_t frame = 0;
};

// Building a cache advances the table's frame stamp, which makes the earlier entries stale without
// touching them. Build one per drawn frame: a second one on the same table would make the first
// one's entries stale too. Stamp 0 is reserved for empty slots.
class PoseCache {
 public:
  PoseCache(float alpha, PoseTable& table) : alpha_(alpha), table_(table.slots), frame_(table.frame) {
    if (++frame_ == 0) {  // the stamp wrapped: every slot is stale
      for (PoseSlot& s : table_) s.frame = 0;
      frame_ = 1;
    }
    used_ = 0;
    if (table_.empty()) table_.resize(256);
  }
  // Recurses up the parents until it meets a cached pose, a physics pose or a root, and caches
  // each entity on the way back, so siblings share their parent's work. A physics pose replaces
  // the parent chain and takes only the scale from the entity.
  Affine of(const Entity* e) {
    if (const PoseSlot* s = find(e)) return s->m;
    Affine m;
    Vec2 pos;
    float rot = 0;
    if (drawPose(*e, alpha_, pos, rot)) {
      Vec3 s = e->lossyScale();
      m = Affine::TRS(pos, rot, {s.x, s.y});
    } else if (e->parent()) {
      m = of(e->parent()) * e->localMatrix();
    } else {
      m = e->localMatrix();
    }
    insert(e, m);
    return m;
  }

 private:
  size_t home(const Entity* e) const {
    // The mask works as a modulo only while the table size is a power of two, which 256 and
    // doubling guarantee. The low four address bits are dropped before the multiplication mixes
    // the rest.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(e) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (table_.size() - 1);
  }
  const PoseSlot* find(const Entity* e) const {
    for (size_t i = home(e);; i = (i + 1) & (table_.size() - 1)) {
      const PoseSlot& s = table_[i];
      // A slot from another frame ends the probe. Entries are not removed within a frame, so a key
      // cannot lie beyond such a gap.
      if (s.frame != frame_) return nullptr;
      if (s.key == e) return &s;
    }
  }
  void insert(const Entity* e, const Affine& m) {
    // At most half the slots are in use, so probing always reaches a free one. A table of 256
    // takes 128 entries and doubles at the next.
    if (2 * (used_ + 1) > table_.size()) grow();
    size_t i = home(e);
    while (table_[i].frame == frame_) i = (i + 1) & (table_.size() - 1);
    table_[i] = {e, frame_, m};
    ++used_;
  }
  // Slots move to new homes because the mask changes, and only this frame's entries are carried
  // over. References into the table do not survive this, which is why of() returns poses by value.
  void grow() {
    std::vector<PoseSlot> old(table_.size() * 2);
    old.swap(table_);
    used_ = 0;
    for (const PoseSlot& s : old)
      if (s.frame == frame_) insert(s.key, s.m);
  }
  float alpha_;
  size_t used_ = 0;
  std::vector<PoseSlot>& table_;  // the renderer's, kept from frame to frame
  uint32_t& frame_;
};

// Corners go top left, top right, bottom right, bottom left for an unrotated box with y up, the
// order the uv arrays below rely on.
void quadCorners(const Affine& m, float x0, float y0, float x1, float y1, const View& v, Vec2 out[4]) {
  out[0] = v.toScreen(m.apply({x0, y1}));
  out[1] = v.toScreen(m.apply({x1, y1}));
  out[2] = v.toScreen(m.apply({x1, y0}));
  out[3] = v.toScreen(m.apply({x0, y0}));
}

}  // namespace

Color FramePixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Counts colours by red, green and blue, ignoring alpha, and stops once limit is reached, so a
// result equal to limit means at least that many.
size_t FramePixels::distinctColors(size_t limit) const {
  std::unordered_set<uint32_t> seen;
  for (size_t i = 0; i + 3 < rgba.size() && seen.size() < limit; i += 4)
    seen.insert(uint32_t(rgba[i]) | uint32_t(rgba[i + 1]) << 8 | uint32_t(rgba[i + 2]) << 16);
  return seen.size();
}

std::unique_ptr<Renderer> Renderer::create(const Options& o, std::string& error) {
  gfx::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.hidden = o.hidden;
  wo.fullscreen = o.fullscreen;
  if (!gfx::open(wo, error)) return nullptr;
  std::unique_ptr<Renderer> r(new Renderer());
  int w = 0, h = 0;
  gfx::outputSize(w, h);
  // The screen takes the drawable size the backend reports, which can differ from the size asked
  // for in the options.
  Screen::setSize(w, h);
  currentRenderer() = r.get();
  return r;
}

struct Renderer::Scratch {
  std::vector<WorldItem> items;
  std::vector<DrawQuad> quads;
  PoseTable poses;
};

Renderer::Renderer() : scratch_(std::make_unique<Scratch>()) {}

Renderer::~Renderer() {
  for (auto& [frame, file] : screenshots_)
    Log::error("Screenshot " + file + " was not written: the run ended before frame " + std::to_string(frame));
  if (currentRenderer() == this) currentRenderer() = nullptr;
  // Sprite textures have to be freed while the backend that made them is still open, so this comes
  // before gfx::close().
  dropSpriteTextures();
  gfx::close();
}

Renderer* Renderer::current() { return currentRenderer(); }

void Renderer::addScreenshot(long frame, std::string file) { screenshots_.push_back({frame, std::move(file)}); }

void Renderer::setEventPump(void (*pump)()) { eventPump = pump; }
void Renderer::setOverlay(const Overlay& o) { overlay = o; }

void Renderer::input() {
  if (eventPump) eventPump();
}

void Renderer::drawWorld(float alpha) {
  View v;
  v.w = float(Screen::width());
  v.h = float(Screen::height());
  Camera* cam = Camera::main();
  if (cam) {
    v.center = cam->gameObject()->position().xy();
    v.ppu = cam->pixelsPerUnit();
  } else {
    // Without a camera the view is 10 units high around the origin, the same scale as a camera of
    // size 5.
    v.ppu = v.h / 10.0f;
  }
  gfx::clear(cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1});
  uploadPreparedSprite();
  // The world and the UI are drawn in the play area.
  if (Screen::letterboxed()) gfx::setFrame(Screen::areaX(), Screen::areaY(), Screen::width(), Screen::height());

  std::vector<WorldItem>& items = scratch_->items;
  items.clear();
  PoseCache poses(alpha, scratch_->poses);
  for (SpriteRenderer* sr : SpriteRenderer::shown()) {
    Entity* e = sr->gameObject();
    if (!e || !e->isLive() || !sr->isActiveAndEnabled() || !sr->sprite.valid() || sr->color.a <= 0) continue;
    Affine m = poses.of(e);
    Vec2 s = sr->drawnSize();
    Vec2 p = sr->sprite.pivot();
    // The box is laid out around the pivot, which sits at the local origin. A width of 4 with
    // pivot 0.25 gives x from -1 to 3.
    float x0 = -p.x * s.x, x1 = (1 - p.x) * s.x, y0 = -p.y * s.y, y1 = (1 - p.y) * s.y;
    float z = 0;  // the world z, as position() sums it, without the rest of the transform
    for (const Entity* a = e; a; a = a->parent()) z += a->localPosition().z;
    WorldItem it{sr->sortingOrder, z, sr->sequence(), nullptr, {}, {}, sr->color};
    // Flipping mirrors the box about the pivot: -1 to 3 becomes -3 to 1. x0 stays the smaller
    // edge, and the picture itself is mirrored through the uv below.
    if (sr->flipX) std::swap(x0, x1), x0 = -x0, x1 = -x1;
    if (sr->flipY) std::swap(y0, y1), y0 = -y0, y1 = -y1;
    quadCorners(m, x0, y0, x1, y1, v, it.p);
    // Side lengths are measured on the transformed corners, so the size passed to texture()
    // includes scale and zoom and is not changed by rotation.
    float pw = (it.p[1] - it.p[0]).length(), ph = (it.p[3] - it.p[0]).length();
    it.tex = sr->sprite.texture(pw, ph);
    if (!it.tex) continue;
    float u0 = sr->flipX ? 1 : 0, u1 = 1 - u0, t0 = sr->flipY ? 1 : 0, t1 = 1 - t0;
    it.uv[0] = {u0, t0};
    it.uv[1] = {u1, t0};
    it.uv[2] = {u1, t1};
    it.uv[3] = {u0, t1};
    items.push_back(it);
  }
  std::vector<DrawQuad>& quads = scratch_->quads;
  quads.clear();
  for (DrawSource* src : DrawSource::drawing()) src->collect(quads, alpha);
  // Numbers from the very top of the range put these quads after sprite renderers of equal order
  // and z, while keeping the order in which they were collected.
  uint64_t seq = ~uint64_t(0) - quads.size();
  // Quads of one source share a picture: looked up once.
  std::string_view lastName;
  Sprite lastSprite;
  std::string why;
  for (const DrawQuad& q : quads) {
    WorldItem it{q.sortingOrder, q.z, seq++, nullptr, {}, {}, q.color};
    Affine m = Affine::TRS(q.center, q.rotation, {q.flipX ? -1.0f : 1.0f, 1.0f});
    quadCorners(m, -q.size.x / 2, -q.size.y / 2, q.size.x / 2, q.size.y / 2, v, it.p);
    if (q.sprite.empty()) {
      it.tex = gfx::white();
    } else {
      if (!lastSprite.valid() || lastName != q.sprite) {
        lastSprite = Sprite::load(std::string(q.sprite), &why);
        // lastName only views the quad's text, which stays valid because quads is not changed
        // during this loop. It is cleared after a failed load.
        lastName = lastSprite.valid() ? q.sprite : std::string_view{};
      }
      if (!lastSprite.valid()) {
        // The set limits the message to once per sprite name; otherwise it would be logged again
        // every frame.
        if (toldMissing_.insert(std::string(q.sprite)).second) Log::error("Cannot draw " + why);
        continue;
      }
      it.tex = lastSprite.texture(q.size.x * v.ppu, q.size.y * v.ppu);
    }
    if (!it.tex) continue;
    it.uv[0] = {0, 0};
    it.uv[1] = {1, 0};
    it.uv[2] = {1, 1};
    it.uv[3] = {0, 1};
    items.push_back(it);
  }
  // Lower sorting orders are drawn first, then larger z, so that nearer items cover farther ones,
  // then the sequence. The last step also matters because std::sort does not keep the order of
  // equal items.
  std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.seq < b.seq;
  });
  for (const WorldItem& it : items) gfx::quad(it.tex, it.p, it.uv, it.color);
}

void Renderer::drawSides() {
  const int ax = Screen::areaX(), aw = Screen::width(), ww = Screen::windowWidth(), wh = Screen::windowHeight();
  Camera* cam = Camera::main();
  Entity* fill = cam ? cam->sideFill.get() : nullptr;
  if (!fill || !fill->activeInHierarchy()) return;  // the clear colour shows
  // The backdrop's picture and where it was drawn in the play area.
  const gfx::Texture* tex = nullptr;
  Color color{1, 1, 1, 1};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool flip = false;
  if (auto* sr = fill->GetComponent<SpriteRenderer>(); sr && sr->isActiveAndEnabled() && sr->sprite.valid()) {
    const Bounds b = sr->bounds();
    const Vec3 lo = cam->WorldToScreenPoint(b.min()), hi = cam->WorldToScreenPoint(b.max());
    // The world's lowest y is the screen's highest, so the projected corners are sorted again into
    // a top left and bottom right pair.
    x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x), y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
    tex = sr->sprite.texture(x1 - x0, y1 - y0);
    color = sr->color;
    flip = sr->flipX;
  } else if (overlay.picture) {
    tex = overlay.picture(fill, x0, y0, x1, y1, color);
  }
  const float w = x1 - x0;
  // A picture narrower than a pixel would make the copies below advance by next to nothing.
  if (!tex || w < 1 || y1 - y0 < 1) return;
  const Color tint = cam->sideTint;
  color = {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  // The edges were relative to the play area; the copies are placed in window pixels, so its left
  // offset is added.
  x0 += ax, x1 += ax;
  // Copies outwards from the drawn one, every other one mirrored, each side clipped to itself.
  for (int side : {-1, 1}) {
    const int cx0 = side < 0 ? 0 : ax + aw, cx1 = side < 0 ? ax : ww;
    if (cx1 <= cx0) continue;
    gfx::setClip(cx0, 0, cx1 - cx0, wh);
    for (int k = 1; k < 64; ++k) {
      const float t0 = x0 + side * k * w, t1 = t0 + w;
      if (t1 <= cx0 || t0 >= cx1) {
        // A copy past the window's outer edge ends this side, since later ones lie farther out.
        // One still over the play area is skipped, which happens when the picture is narrower than
        // that area. With the area at 200 to 1000 and the picture filling it, the first left copy
        // spans -600 to 200 and the second ends the loop.
        if (side < 0 ? t1 <= cx0 : t0 >= cx1) break;
        continue;
      }
      // Odd copies are mirrored so that equal picture edges meet at each seam; a sprite already
      // drawn flipped reverses the choice.
      const bool mirrored = (k % 2 == 1) != flip;
      const float u0 = mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
      const Vec2 p[4] = {{t0, y0}, {t1, y0}, {t1, y1}, {t0, y1}};
      const Vec2 uv[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
      gfx::quad(tex, p, uv, color);
    }
  }
  gfx::clearClip();
}

void Renderer::drawFrame(float alpha) {
  if (!gfx::isOpen()) return;
  const bool boxed = Screen::letterboxed();
  gfx::clearFrame();
  drawWorld(alpha);
  if (overlay.draw) overlay.draw();
  if (boxed) {
    // The world and overlay were confined to the play area, so the frame is lifted before drawing
    // beside it.
    gfx::clearFrame();
    drawSides();
  }
  const long frame = Engine::get().frameIndex();
  bool shot = std::any_of(screenshots_.begin(), screenshots_.end(), [&](const auto& s) { return s.first == frame; });
  if (capture_ || shot) {
    gfx::readPixels(last_.width, last_.height, last_.rgba);
    // A capture alone fills last_ but writes no file; only a screenshot due on this frame makes
    // afterFrame act.
    pendingWrite_ = shot;
  }
  gfx::present();
}

void Renderer::render(float alpha) { drawFrame(alpha); }

void Renderer::afterFrame() {
  if (!pendingWrite_) return;
  pendingWrite_ = false;
  const long frame = Engine::get().frameIndex();
  for (auto it = screenshots_.begin(); it != screenshots_.end();) {
    if (it->first != frame) {
      ++it;
      continue;
    }
    std::string err;
    if (!writePng(it->second, last_, err)) Log::error("Screenshot " + it->second + " was not written: " + err);
    // The entry goes even when writing failed, so the destructor does not report it a second time.
    // Several files asked for on the same frame are all written.
    it = screenshots_.erase(it);
  }
}

bool Renderer::writePng(const std::string& file, const FramePixels& px, std::string& error) {
  if (px.width <= 0 || px.height <= 0) {
    error = "no frame was drawn";
    return false;
  }
#if defined(__EMSCRIPTEN__)
  error = "the browser's page takes the pictures (no PNG writer here)";
  return false;
#else
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, px.width, px.height);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < px.height; ++y) {
    // Cairo's stride is in bytes and may exceed four times the width, so each row is located by
    // it, whereas the source rows are tightly packed.
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    const uint8_t* src = &px.rgba[static_cast<size_t>(y) * px.width * 4];
    // RGB24 holds each pixel as a native 32-bit value with red above green above blue, so bytes
    // 10, 20, 30 become 0xff0a141e. The frame's alpha is dropped.
    for (int x = 0; x < px.width; ++x, src += 4) row[x] = 0xff000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
  }
  // Cairo has to be told that the pixels were changed directly, behind its own drawing calls.
  cairo_surface_mark_dirty(s);
  cairo_status_t st = cairo_surface_write_to_png(s, file.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(st);
    return false;
  }
  return true;
#endif
}

}  // namespace vt
