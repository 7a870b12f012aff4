#pragma once
// The drawing backend behind the renderer and the UI: one SDL window with its
// GL renderer, textures holding premultiplied pixels, batched textured quads in
// window pixels, clipping, and reading the frame back. Internal to the platform
// module: the modules above draw through platform/render/Gfx.h.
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
#include "platform/render/Gfx.h"

struct SDL_Renderer;

namespace vt::gfx {

struct WindowOptions {
  int width = Screen::kReferenceWidth, height = Screen::kReferenceHeight;
  bool hidden = false;
  bool fullscreen = false;
  std::string title = "Vantorel";
};

// Opens the window and its renderer; false with a reason in error.
bool open(const WindowOptions& o, std::string& error);
void close();
// Frames shown so far by present().
uint64_t presentedFrames();
SDL_Renderer* renderer();

// Pixels: premultiplied, 0xAARRGGBB per pixel, rows top down.
TexturePtr createTexture(int w, int h, const uint32_t* argb);
// The same, placed on a shared atlas page when it is small, so that quads of
// different pictures draw in one batch. Regions are not reused while the renderer lives.
TexturePtr createAtlasTexture(int w, int h, const uint32_t* argb);

void clear(Color c);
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
  double recordMs = 0;     // spent recording the frame for the benchmarks' floor
  double recordCpuMs = 0;  // of it, this thread's processor time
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

// The font file in use (empty when none was found).
std::string fontFile(bool bold);
// Starts looking the font files up in the background (done when the window opens).
void lookUpFontsSoon();

}  // namespace vt::gfx
