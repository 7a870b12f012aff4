#pragma once
// What the modules above the renderer draw with: textures of premultiplied
// pixels, textured quads in window pixels with clipping, text rendered to
// pixels, and the window itself (for its events and size). The rest of the
// drawing backend (opening the window, frames, SVG documents) stays inside
// the render module.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

struct SDL_Texture;
struct SDL_Window;

namespace vt::gfx {

// A texture of premultiplied RGBA. Freed with the last reference (never after
// the renderer that made it is gone).
struct Texture {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  uint64_t generation = 0;
  uint64_t serial = 0;  // tells pictures apart (a room on a shared page is reused)
  // The part of tex holding the picture (a texture may be a region of a shared atlas page).
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  bool owned = true;
  // Every sample taken inside the picture is fully opaque.
  bool opaque = false;
  // The room on a shared page that is given back with the texture (-1: none).
  int sharedPage = -1, sharedShelf = -1, sharedX = 0, sharedW = 0;
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
};
using TexturePtr = std::shared_ptr<Texture>;

bool isOpen();
// Raised each time the renderer closes; textures of an older one are dead.
uint64_t generation();
SDL_Window* window();
// The drawable size in pixels (differs from the window size on high-DPI screens).
void outputSize(int& w, int& h);

// Pixels: premultiplied, 0xAARRGGBB per pixel, rows top down, on a shared page
// whose room is reused once the texture is freed (text that changes); sampled
// at its edges as a texture of its own would be.
TexturePtr createSharedTexture(int w, int h, const uint32_t* argb);
// A 1x1 white texture for plain rectangles.
const Texture* white();

// One textured quad in window pixels; corners in order, uv in texture units 0..1.
// color is straight (not premultiplied) RGBA.
void quad(const Texture* t, const Vec2 p[4], const Vec2 uv[4], Color color);
// Clipping of later quads to a window-pixel rectangle; none when w <= 0.
void setClip(int x, int y, int w, int h);
void clearClip();

// Text through SDL_ttf with DejaVu Sans found by fontconfig.
// White premultiplied pixels of the text at a pixel size, wrapped at wrapWidth
// (0: no wrap), lines aligned by hAlign (-1 left, 0 centre, 1 right).
struct TextPixels {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;
};
bool renderText(const std::string& utf8, int pixelSize, bool bold, int wrapWidth, int hAlign, TextPixels& out);

}  // namespace vt::gfx
