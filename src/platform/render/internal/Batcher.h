#pragma once
// The frame being asked for: quads kept until the frame is read back or
// presented, then culled, batched by texture and drawn, whole or only where it
// differs from the last frame drawn. Private to the render sources.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/internal/Backend.h"

namespace vt::gfx::detail {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  void add(const Box& o) {
    x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
  }
};

// A quad waiting for the frame to be drawn.
struct Pending {
  SDL_Texture* tex;
  uint64_t serial;  // the picture
  uint64_t hash;    // what it puts on the window (set when drawn)
  SDL_Vertex v[4];
  Box box;        // on the window, inside its clip
  float area;     // pixels covered
  int clip;       // index into Batcher::clips, -1: none
  bool opaque;    // opaque texels under an opaque colour: blending changes nothing
  bool nearest;   // texel for pixel on whole pixels: filtering changes nothing
  bool covers;    // opaque and over every pixel of the window
  // The picture's pixels are still to come: opaque and covers are settled when
  // they are uploaded (covers from whether it would cover if opaque).
  bool later;
  bool coversIfOpaque;
};

struct BatchKey {
  SDL_Texture* tex;
  int clip;
  bool opaque, nearest;
  bool operator==(const BatchKey&) const = default;
};

struct Batch {
  BatchKey key;
  Box box;
  std::vector<uint32_t> items;
};

// Whether what is drawn stays on the window from one frame to the next.
enum class Retains { Unknown, Probing, Yes, No };

struct Batcher {
  bool plain = false;
  bool whole = false;  // every frame drawn whole
  // The frame being asked for.
  std::vector<Pending> pending;
  int outW = 0, outH = 0;  // the window's pixels, read with the frame's first quad
  std::vector<SDL_Rect> clips;
  int clip = -1;
  // The play area that later quads are placed in and clipped to (setFrame).
  bool framed = false;
  SDL_Rect frame{0, 0, 0, 0};
  int frameClip = -1;  // its index in clips this frame, -1: not added yet
  bool clearAsked = false;
  SDL_Color clearColor{0, 0, 0, 255};
  // The quads drawn this frame (indices into pending), and what the last frame put on the window.
  std::vector<uint32_t> visible;
  struct Drawn {
    uint64_t hash;
    Box box;
    SDL_FPoint p[4];  // its corners
  };
  std::vector<Drawn> prev;
  bool prevValid = false;
  int prevW = 0, prevH = 0;
  uint32_t prevClear = 0;
  Retains retains = Retains::Unknown;
  uint64_t probe = 0;
  int framesBeforeProbe = 0;
  std::vector<SDL_Rect> damage;
  // Where the frame changed: the quads' outlines, cut into bands of rows and
  // gathered into rectangles (reused from frame to frame).
  struct Outline {
    SDL_FPoint p[4];
    Box box;
  };
  struct Span {
    int band, x0, x1, y0, y1;
  };
  std::vector<Outline> damageOutlines;
  std::vector<Span> damageSpans;
  std::vector<SDL_Rect> damageRects;
  std::vector<size_t> damageColumn, damageTail, damageRun, damageFrom;
  std::vector<double> damageBest;
  struct HashSlot {
    uint64_t hash = 0;
    uint32_t head = 0;   // the oldest quad of the last frame with this hash not matched yet (~0: none left)
    bool taken = false;  // the slot holds a hash
  };
  std::vector<HashSlot> prevSlots;  // the last frame's quads by hash (open addressing)
  std::vector<uint32_t> prevNext;   // the next quad of the same hash, by index in prev
  std::vector<char> prevUsed;
  std::vector<std::vector<Span>> bandSpans;  // each band's joined spans, by left edge
  // Reused from frame to frame.
  std::vector<Batch> batches;
  size_t batchCount = 0;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  FrameCounters counters, last;
  uint64_t presented = 0;
  bool readBack = false;  // the frame is being read back: it is drawn even when unchanged
  bool unshown = false;   // the frame is the one on the window: present() leaves it there
};

// Draws what was asked for this frame (or leaves the window as it is when nothing changed).
void submit();
// The renderer opened: nothing on the window is known yet.
void startFrames();
// The renderer is closing: the frame being asked for is dropped.
void dropFrame();
// Quads of the frame being asked for are waiting (textures they use must stay).
bool frameInProgress();

}  // namespace vt::gfx::detail
