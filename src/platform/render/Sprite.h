#pragma once
// Sprites: SVG pictures under assets/sprites/, named by their path without
// ".svg" ("knife/log"). 100 SVG user units are one world unit; the pivot is the
// centre unless the scene data or the SVG says otherwise. A picture is
// rasterised at the size it is drawn on this window and cached.
//
// An SVG's root element may carry data-pivot="x y" (0..1 from the bottom left)
// and data-border="left bottom right top" (SVG units kept unscaled when an image
// is drawn sliced).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace vt {

namespace gfx {
struct Texture;
}

// An axis-aligned box: centre and full size.
struct Bounds {
  Vec3 center{};
  Vec3 size{};
  Vec3 extents() const { return size * 0.5f; }
  Vec3 min() const { return center - extents(); }
  Vec3 max() const { return center + extents(); }
};

struct SpriteAsset;

class Sprite {
 public:
  Sprite() = default;
  // The sprite of that name; invalid (with the reason in error) when there is none.
  static Sprite load(const std::string& name, std::string* error = nullptr);

  bool valid() const { return asset_ != nullptr; }
  const std::string& name() const;
  // Size in world units (100 SVG units = 1).
  Vec2 size() const;
  // The sprite's own bounds in its local world units, around its pivot.
  Bounds bounds() const;
  // Pivot as a fraction of the size, from the bottom left.
  Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 p) { pivot_ = p; }
  // Borders kept unscaled by sliced drawing, in SVG units: left, bottom, right, top.
  const float* border() const;
  // Alpha-traced, simplified closed outline paths in local world units, largest first.
  std::vector<std::vector<Vec2>> outline() const;
  // The picture's alpha at the resolution the outline is traced at: w x h values, rows top down.
  std::vector<uint8_t> tracedAlpha(int& w, int& h) const;

  // Renderer side: a texture of this picture for drawing at about w x h pixels.
  const gfx::Texture* texture(float w, float h) const;
  // Rasterises ahead, on another thread, the texture a first draw at w x h
  // pixels would make, so that draw neither rasterises nor waits for it (it
  // waits only when the pixels are not done by then). Nothing is drawn
  // differently: the texture joins the cache when a draw asks for that size.
  void prepare(float w, float h) const;

  bool operator==(const Sprite& o) const { return asset_ == o.asset_ && pivot_ == o.pivot_; }

 private:
  std::shared_ptr<SpriteAsset> asset_;
  Vec2 pivot_{0.5f, 0.5f};
};

namespace detail {
// Whether an SVG file's text is one rectangle of one solid colour covering the
// whole picture (w x h its size) and nothing else: such a picture is drawn at
// every size from one small texture.
bool plainPicture(const std::string& text, double w, double h);
}  // namespace detail

// Scene data: "knife/log", or {"name": "knife/log", "pivot": [0.5, 0.2]}; null for none.
template <>
struct Codec<Sprite> {
  static constexpr const char* kind = "a sprite name";
  static void read(const json& j, Sprite& v, LoadContext& c);
};

// Uploads one picture made ahead (Sprite::prepare) whose pixels are done, if
// any: called once a frame by the renderer.
void uploadPreparedSprite();
// Drops every cached texture (they are rebuilt when next drawn).
void dropSpriteTextures();
// Number of sprite textures alive (for tests of the cache).
size_t spriteTextureCount();

}  // namespace vt
