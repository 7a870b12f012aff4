#pragma once
// The window and everything drawn into it, once per frame: the main camera's
// background, the sprites and other world quads, then the UI canvases.
// The window's events are read in the input phase. Screenshots of any frame as PNG.
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Screen.h"

namespace vt {

struct AppConfig;
class Entity;
namespace gfx {
struct Texture;
}

// One frame read back from the renderer: RGBA bytes, rows top down.
struct FramePixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Color at(int x, int y) const;
  // Number of distinct colours (capped at limit), to tell a drawn frame from a flat one.
  size_t distinctColors(size_t limit = 1000) const;
};

class Renderer : public EngineSystem {
 public:
  struct Options {
    int width = Screen::kReferenceWidth, height = Screen::kReferenceHeight;
    bool hidden = false;      // no window on screen (offscreen rendering, tests)
    bool fullscreen = false;
  };
  // Opens the window and its renderer; null with the reason in error.
  static std::unique_ptr<Renderer> create(const Options& o, std::string& error);
  ~Renderer() override;
  // The renderer in use, if any.
  static Renderer* current();

  void input() override;
  void render(float alpha) override;
  void afterFrame() override;

  // Writes frame `frame` (counted from 0) to a PNG file.
  void addScreenshot(long frame, std::string file);
  // Keeps a copy of every frame's pixels (tests).
  void setCapture(bool on) { capture_ = on; }
  const FramePixels& lastFrame() const { return last_; }
  // Draws one frame without the engine (benchmarks and tests), then presents it.
  void drawFrame(float alpha = 0);
  // Writes RGBA pixels as a PNG file; false with the reason in error.
  static bool writePng(const std::string& file, const FramePixels& px, std::string& error);

  // The modules above plug in here (when they are linked, from a static
  // initialiser): what reads the window's events in the input phase, and what
  // is drawn over the world (the UI canvases).
  static void setEventPump(void (*pump)());
  struct Overlay {
    void (*draw)() = nullptr;
    // The texture of an entity's picture as the last draw put it, with its
    // rectangle in play-area pixels and its colour; null when it was not drawn.
    const gfx::Texture* (*picture)(const Entity* e, float& x0, float& y0, float& x1, float& y1,
                                   Color& color) = nullptr;
  };
  static void setOverlay(const Overlay& o);

 private:
  Renderer();
  void drawWorld(float alpha);
  // Fills the window's sides around the play area with the screen's backdrop.
  void drawSides();
  bool capture_ = false;
  FramePixels last_;
  std::vector<std::pair<long, std::string>> screenshots_;
  bool pendingWrite_ = false;
  struct Scratch;  // the lists of drawWorld, reused from frame to frame
  std::unique_ptr<Scratch> scratch_;
  std::unordered_set<std::string> toldMissing_;  // sprites not drawn: one line per name
};

}  // namespace vt
