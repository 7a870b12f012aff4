#pragma once
// The drawing backend behind the renderer and the UI: one SDL window with its
// GL renderer, textures holding premultiplied pixels, batched textured quads in
// window pixels, clipping, and reading the frame back. Internal to the platform
// layer; game code never includes it.
//
// Quads are kept until the frame is read back or presented, then drawn with as
// little work for the rasteriser as gives the same picture: what lies under the
// last opaque quad covering the whole window is left out (the clear too), quads
// off the window or their clip are dropped, large opaque quads are drawn without
// blending and those drawn texel for pixel without filtering, and quads that do
// not overlap are drawn out of order so that quads of one texture share a batch.
// When the window keeps its pixels from one frame to the next (checked once),
// only the rectangles where the frame differs from the last one are drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Screen.h"

struct SDL_Texture;
struct SDL_Window;
struct SDL_Renderer;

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

struct WindowOptions {
  int width = Screen::kReferenceWidth, height = Screen::kReferenceHeight;
  bool hidden = false;
  bool fullscreen = false;
  std::string title = "Vantorel";
};

// Opens the window and its renderer; false with a reason in error.
bool open(const WindowOptions& o, std::string& error);
void close();
bool isOpen();
// Raised each time the renderer closes; textures of an older one are dead.
uint64_t generation();
// Frames shown so far by present().
uint64_t presentedFrames();
SDL_Window* window();
SDL_Renderer* renderer();
// The drawable size in pixels (differs from the window size on high-DPI screens).
void outputSize(int& w, int& h);

// Pixels: premultiplied, 0xAARRGGBB per pixel, rows top down.
TexturePtr createTexture(int w, int h, const uint32_t* argb);
// The same, placed on a shared atlas page when it is small, so that quads of
// different pictures draw in one batch. Regions are not reused while the renderer lives.
TexturePtr createAtlasTexture(int w, int h, const uint32_t* argb);
// The same, on a shared page whose room is reused once the texture is freed
// (text that changes); sampled at its edges as a texture of its own would be.
TexturePtr createSharedTexture(int w, int h, const uint32_t* argb);
// A 1x1 white texture for plain rectangles.
const Texture* white();

void clear(Color c);
// One textured quad in window pixels; corners in order, uv in texture units 0..1.
// color is straight (not premultiplied) RGBA.
void quad(const Texture* t, const Vec2 p[4], const Vec2 uv[4], Color color);
// Clipping of later quads to a window-pixel rectangle; none when w <= 0.
void setClip(int x, int y, int w, int h);
void clearClip();
// Places later quads and clips in a rectangle of the window (the play area):
// their coordinates count from its top left and nothing is drawn outside it.
void setFrame(int x, int y, int w, int h);
// Back to the whole window.
void clearFrame();
void flush();
// Reads the current frame as RGBA bytes (before present).
bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba);
// Shows the frame. With the window hidden (offscreen) nothing shows it, so
// this waits until it is drawn, as showing it would.
void present();
// Waits until the GPU has drawn everything asked of it (benchmarks).
void finish();

// What the last frame asked of the rasteriser (benchmarks and tests).
struct FrameCounters {
  int quads = 0;        // quads asked for
  int hidden = 0;       // left out under an opaque quad covering the window
  int culled = 0;       // off the window or their clip
  int batches = 0;      // draw calls
  int cleared = 0;      // 1 when the window was cleared
  int partial = 0;      // 1 when only what changed since the last frame was drawn
  int unchanged = 0;    // 1 when the frame was the one on the window (neither drawn nor shown)
  double drawnPx = 0;   // pixels of the window drawn again
  double blendedPx = 0, opaquePx = 0;  // pixels drawn with and without blending
  double driverMs = 0;  // spent showing the frame and waiting for the rasteriser (the GL driver's time)
  double driverCpuMs = 0;  // of it, this thread's processor time (the driver's own work on it)
};
FrameCounters lastFrameCounters();
// Shared pages made so far (tests of reuse).
size_t sharedPageCount();
// Draws every quad as asked, in order, blended and filtered (tests compare the
// two ways; benchmarks measure the difference).
void setPlainDrawing(bool on);
bool plainDrawing();
// Draws every frame whole even where the window keeps its pixels (benchmarks).
void setWholeFrames(bool on);
// Benchmarks: records every quad of the frames presented while on (textures
// freed meanwhile are kept until the recording is dropped), and draws a
// recorded frame again with SDL alone: the clear, then every quad in order,
// blended and filtered, shown and waited for.
void recordFrames(bool on);
size_t recordedFrameCount();
void drawRecordedFrame(size_t i);
void dropRecordedFrames();

// SVG documents rasterised by librsvg.
struct SvgDoc;
std::shared_ptr<SvgDoc> loadSvg(const std::string& file, double& width, double& height, std::string& error);
// Premultiplied ARGB pixels of the whole document scaled to w x h. Any thread
// may call it (one document is rasterised by one thread at a time).
std::vector<uint32_t> rasterize(const SvgDoc& doc, int w, int h);

// Text through SDL_ttf with DejaVu Sans found by fontconfig.
// White premultiplied pixels of the text at a pixel size, wrapped at wrapWidth
// (0: no wrap), lines aligned by hAlign (-1 left, 0 centre, 1 right).
struct TextPixels {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;
};
bool renderText(const std::string& utf8, int pixelSize, bool bold, int wrapWidth, int hAlign, TextPixels& out);
// The font file in use (empty when none was found).
std::string fontFile(bool bold);
// Starts looking the font files up in the background (done when the window opens).
void lookUpFontsSoon();

}  // namespace vt::gfx
