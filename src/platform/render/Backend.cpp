#include "platform/render/Backend.h"
#include "platform/render/RenderService.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#if defined(__EMSCRIPTEN__)
#include "platform/core/App.h"
#else
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace vt::gfx {
namespace {

constexpr int kPageSize = 512;
constexpr int kMaxPages = 32;
constexpr int kMaxAtlasSide = 256;
constexpr int kPad = 2;
// Shared pages for text: up to this size, in shelves of heights rounded up to 8.
constexpr int kMaxSharedPages = 8;
constexpr int kMaxSharedW = kPageSize - 2 * kPad, kMaxSharedH = 256;
// Quads at least this large (pixels) are worth a batch of their own to skip
// blending or filtering; smaller ones stay in the batch of their texture.
constexpr float kBigQuadPx = 16384;
// The check whether the window keeps its pixels reads two frames back: not
// during the start, when the first frames are on the way to the screen.
constexpr int kProbeAfterFrames = 30;
// How many batches back a quad may move to join one of its texture.
constexpr size_t kLookBack = 16;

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
  int clip;       // index into State::clips, -1: none
  bool opaque;    // opaque texels under an opaque colour: blending changes nothing
  bool nearest;   // texel for pixel on whole pixels: filtering changes nothing
  bool covers;    // opaque and over every pixel of the window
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

struct SharedPage {
  SDL_Texture* tex = nullptr;
  struct Span {
    int x, w;
  };
  struct Shelf {
    int y, h;
    std::vector<Span> free;
  };
  std::vector<Shelf> shelves;
  int nextY = 0;
};

// Whether what is drawn stays on the window from one frame to the next.
enum class Retains { Unknown, Probing, Yes, No };

struct State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_BlendMode premultiplied{};
  TexturePtr white;
  uint64_t generation = 1;  // raised when the renderer goes away
  bool hidden = false;
  bool plain = false;
  bool whole = false;  // every frame drawn whole
  // Atlas pages, filled shelf by shelf.
  struct Page {
    SDL_Texture* tex = nullptr;
    int x = 0, y = 0, shelfH = 0;
  };
  std::vector<Page> pages;
  std::vector<SharedPage> shared;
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
  // Freed while quads of this frame may still use them.
  std::vector<SDL_Texture*> destroyLater;
  struct Room {
    int page, shelf, x, w;
  };
  std::vector<Room> freeLater;
  // The quads drawn this frame (indices into pending), and what the last frame put on the window.
  std::vector<uint32_t> visible;
  struct Drawn {
    uint64_t hash;
    Box box;
  };
  std::vector<Drawn> prev;
  bool prevValid = false;
  int prevW = 0, prevH = 0;
  uint32_t prevClear = 0;
  Retains retains = Retains::Unknown;
  uint64_t probe = 0;
  int framesBeforeProbe = 0;
  std::vector<SDL_Rect> damage;
  std::vector<Box> damageBoxes;
  std::unordered_map<uint64_t, std::vector<uint32_t>> prevByHash;
  std::vector<char> prevUsed;
  // Reused from frame to frame.
  std::vector<Batch> batches;
  size_t batchCount = 0;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  FrameCounters counters, last;
  uint64_t presented = 0;
  // Frames recorded for benchmarks: every quad asked for, with its clip, and the clear.
  struct RecordedQuad {
    SDL_Texture* tex;
    SDL_Vertex v[4];
    SDL_Rect clip;  // w 0: none
  };
  struct RecordedFrame {
    bool clear = false;
    SDL_Color color{0, 0, 0, 255};
    std::vector<RecordedQuad> quads;
  };
  bool recording = false;
  std::vector<RecordedFrame> recorded{1};
  std::vector<SDL_Texture*> keptForRecorded;  // freed while recording: destroyed when the recording is dropped
  bool readBack = false;  // the frame is being read back: it is drawn even when unchanged
  bool unshown = false;   // the frame is the one on the window: present() leaves it there
};
struct Fonts {
  bool inited = false;
  std::string file[2];
  std::map<std::pair<int, bool>, TTF_Font*> open;
};

}  // namespace
void closeFonts();
}  // namespace vt::gfx

namespace vt {

struct BackendService::Impl {
  gfx::State state;
  uint64_t serial = 0;
  std::vector<SDL_Vertex> recordedVerts;  // drawRecordedFrame's, reused
  std::vector<int> recordedIndices;
  void (*glFinish)() = nullptr;
  bool glFinishLooked = false;
  gfx::Fonts fonts;
  // The font files' look-up, started when the window opens so that it runs beside the rest of the start.
  std::shared_future<std::array<std::string, 2>> fontFiles;
};

BackendService::BackendService() : impl_(std::make_unique<Impl>()) {}
// Fonts still open (a renderer that was never closed) are closed with the backend.
BackendService::~BackendService() { gfx::closeFonts(); }

}  // namespace vt

namespace vt::gfx {
namespace {

State& st() { return BackendService::current().impl().state; }

uint64_t nextSerial() { return ++BackendService::current().impl().serial; }

Uint8 byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A new page starts transparent, filled a strip at a time (no page-sized buffer at the peak).
void clearPage(SDL_Texture* t) {
  constexpr int kStrip = 64;
  static const std::vector<uint32_t> zeros(static_cast<size_t>(kPageSize) * kStrip, 0);
  for (int y = 0; y < kPageSize; y += kStrip) {
    SDL_Rect r{0, y, kPageSize, kStrip};
    SDL_UpdateTexture(t, &r, zeros.data(), kPageSize * 4);
  }
}

bool allOpaque(int w, int h, const uint32_t* argb) {
  const size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; ++i)
    if ((argb[i] >> 24) != 0xffu) return false;
  return true;
}

void giveBack(SharedPage& p, int shelf, int x, int w) {
  if (shelf < 0 || shelf >= static_cast<int>(p.shelves.size())) return;
  auto& spans = p.shelves[shelf].free;
  auto it = std::lower_bound(spans.begin(), spans.end(), x, [](const SharedPage::Span& s, int v) { return s.x < v; });
  it = spans.insert(it, {x, w});
  if (it + 1 != spans.end() && it->x + it->w == (it + 1)->x) {  // join the next
    it->w += (it + 1)->w;
    spans.erase(it + 1);
  }
  if (it != spans.begin() && (it - 1)->x + (it - 1)->w == it->x) {  // join the previous
    (it - 1)->w += it->w;
    spans.erase(it);
  }
  // Empty shelves at the bottom of the page give their height back.
  while (!p.shelves.empty() && p.shelves.back().free.size() == 1 && p.shelves.back().free[0].w == kPageSize) {
    p.nextY -= p.shelves.back().h;
    p.shelves.pop_back();
  }
}

bool emptyShelf(const SharedPage::Shelf& sh) { return sh.free.size() == 1 && sh.free[0].w == kPageSize; }

}  // namespace

Texture::~Texture() {
  if (!BackendService::find()) return;  // the backend, and every texture of it, is gone
  State& s = st();
  if (generation != s.generation || !s.renderer) return;
  // Quads of the frame being asked for may still use it: then it goes once they are queued.
  if (sharedPage >= 0) {
    if (s.pending.empty()) giveBack(s.shared[static_cast<size_t>(sharedPage)], sharedShelf, sharedX, sharedW);
    else s.freeLater.push_back({sharedPage, sharedShelf, sharedX, sharedW});
  } else if (owned && tex) {
    if (s.recording || !s.keptForRecorded.empty()) s.keptForRecorded.push_back(tex);
    else if (s.pending.empty()) SDL_DestroyTexture(tex);
    else s.destroyLater.push_back(tex);
  }
}

// A window shown again after being covered holds nothing worth keeping: the
// next frame is drawn whole and shown, even when it is the same as the last.
int onWindowEvent(void*, SDL_Event* ev) {
  if (ev->type == SDL_WINDOWEVENT && (ev->window.event == SDL_WINDOWEVENT_EXPOSED || ev->window.event == SDL_WINDOWEVENT_SHOWN ||
                                      ev->window.event == SDL_WINDOWEVENT_RESTORED))
    st().prevValid = false;
  return 1;
}

// Mesa's software rasteriser wakes one worker per core for every frame; for a
// window of this size four do the work about as fast with far less waking,
// and leave the other cores to the rest of the machine (the user's own
// LP_NUM_THREADS is kept; other drivers do not read it).
constexpr unsigned kSoftwareRasterThreads = 4;

bool open(const WindowOptions& o, std::string& error) {
  State& s = st();
  if (s.renderer) return true;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  setenv("LP_NUM_THREADS", std::to_string(std::min(cores, kSoftwareRasterThreads)).c_str(), 0);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // a touch arrives once, as the mouse
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!s.window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, 0);
  if (!s.renderer) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    return false;
  }
  lookUpFontsSoon();
  SDL_AddEventWatch(onWindowEvent, nullptr);
  s.hidden = o.hidden;
  s.prevValid = false;
#if defined(__EMSCRIPTEN__)
  s.retains = Retains::No;  // a page's canvas is handed over whole each frame (and a read-back stalls it)
#else
  s.retains = Retains::Unknown;
#endif
  s.framesBeforeProbe = 0;
  s.premultiplied = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                               SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                               SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  std::vector<uint32_t> px(16, 0xffffffffu);
  s.white = createAtlasTexture(4, 4, px.data());
  if (s.white) {  // sample the middle only: no blending with the neighbours
    float cu = (s.white->u0 + s.white->u1) / 2, cv = (s.white->v0 + s.white->v1) / 2;
    s.white->u0 = s.white->u1 = cu;
    s.white->v0 = s.white->v1 = cv;
    s.white->opaque = true;
  }
  return true;
}

void closeFonts();

void close() {
  closeFonts();
  SDL_DelEventWatch(onWindowEvent, nullptr);
  State& s = st();
  s.pending.clear();
  s.clips.clear();
  s.clip = -1;
  s.frameClip = -1;
  s.clearAsked = false;
  s.white.reset();
  if (s.renderer) {
    for (SDL_Texture* t : s.destroyLater) SDL_DestroyTexture(t);
    for (auto& p : s.pages) SDL_DestroyTexture(p.tex);
    for (auto& p : s.shared) SDL_DestroyTexture(p.tex);
  }
  s.destroyLater.clear();
  s.freeLater.clear();
  s.pages.clear();
  s.shared.clear();
  s.verts.clear();
  s.indices.clear();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.renderer = nullptr;
  s.window = nullptr;
  ++s.generation;
#if !defined(__SANITIZE_ADDRESS__)
  // Sanitizer builds keep the video driver loaded, so leaks inside the system's
  // GL driver stay attributable to it (tests/sanitizer/lsan.supp) and ours stand out.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
#endif
}

bool isOpen() { return st().renderer != nullptr; }
uint64_t generation() { return st().generation; }
SDL_Window* window() { return st().window; }
SDL_Renderer* renderer() { return st().renderer; }

void outputSize(int& w, int& h) {
  w = h = 0;
  if (st().renderer) SDL_GetRendererOutputSize(st().renderer, &w, &h);
}

TexturePtr createTexture(int w, int h, const uint32_t* argb) {
  State& s = st();
  if (!s.renderer || w <= 0 || h <= 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, argb, w * 4);
  SDL_SetTextureBlendMode(t, s.premultiplied);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  auto tex = std::make_shared<Texture>();
  tex->serial = nextSerial();
  tex->tex = t;
  tex->w = w;
  tex->h = h;
  tex->generation = s.generation;
  tex->opaque = allOpaque(w, h, argb);  // the edges clamp: every sample is one of these texels
  return tex;
}

TexturePtr createAtlasTexture(int w, int h, const uint32_t* argb) {
  State& s = st();
  if (!s.renderer || w <= 0 || h <= 0) return nullptr;
  if (w > kMaxAtlasSide || h > kMaxAtlasSide) return createTexture(w, h, argb);
  const int ew = w + 2 * kPad, eh = h + 2 * kPad;
  State::Page* page = nullptr;
  for (auto& p : s.pages) {
    if (p.x + ew > kPageSize) {  // next shelf
      p.y += p.shelfH;
      p.x = 0;
      p.shelfH = 0;
    }
    if (p.y + eh <= kPageSize) {
      page = &p;
      break;
    }
  }
  if (!page) {
    if (static_cast<int>(s.pages.size()) >= kMaxPages) return createTexture(w, h, argb);
    SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (!t) return createTexture(w, h, argb);
    clearPage(t);
    SDL_SetTextureBlendMode(t, s.premultiplied);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    s.pages.push_back({t, 0, 0, 0});
    page = &s.pages.back();
  }
  SDL_Rect r{page->x + kPad, page->y + kPad, w, h};
  SDL_UpdateTexture(page->tex, &r, argb, w * 4);
  auto tex = std::make_shared<Texture>();
  tex->serial = nextSerial();
  tex->tex = page->tex;
  tex->w = w;
  tex->h = h;
  tex->generation = s.generation;
  tex->owned = false;
  tex->u0 = float(r.x) / kPageSize;
  tex->v0 = float(r.y) / kPageSize;
  tex->u1 = float(r.x + w) / kPageSize;
  tex->v1 = float(r.y + h) / kPageSize;
  page->x += ew;
  page->shelfH = std::max(page->shelfH, eh);
  return tex;
}

TexturePtr createSharedTexture(int w, int h, const uint32_t* argb) {
  State& s = st();
  if (!s.renderer || w <= 0 || h <= 0) return nullptr;
  if (w > kMaxSharedW || h > kMaxSharedH) return createTexture(w, h, argb);
  const int ew = w + 2 * kPad, eh = h + 2 * kPad;
  const int shelfH = (eh + 7) / 8 * 8;
  int pi = -1, si = -1, x = 0;
  auto takeFrom = [&](SharedPage& p, int shelf) {
    auto& spans = p.shelves[shelf].free;
    for (size_t k = 0; k < spans.size(); ++k) {
      if (spans[k].w < ew) continue;
      x = spans[k].x;
      spans[k].x += ew;
      spans[k].w -= ew;
      if (spans[k].w == 0) spans.erase(spans.begin() + static_cast<long>(k));
      return true;
    }
    return false;
  };
  for (size_t p = 0; p < s.shared.size() && pi < 0; ++p) {
    SharedPage& page = s.shared[p];
    for (size_t k = 0; k < page.shelves.size(); ++k) {  // a shelf of about this height with room
      const int sh = page.shelves[k].h;
      if (sh >= shelfH && sh <= shelfH + shelfH / 2 && takeFrom(page, static_cast<int>(k))) {
        pi = static_cast<int>(p), si = static_cast<int>(k);
        break;
      }
    }
    for (size_t k = 0; k < page.shelves.size() && pi < 0; ++k)  // or an empty one that is tall enough
      if (page.shelves[k].h >= shelfH && emptyShelf(page.shelves[k]) && takeFrom(page, static_cast<int>(k)))
        pi = static_cast<int>(p), si = static_cast<int>(k);
    if (pi < 0 && page.nextY + shelfH <= kPageSize) {  // a new shelf
      page.shelves.push_back({page.nextY, shelfH, {{0, kPageSize}}});
      page.nextY += shelfH;
      si = static_cast<int>(page.shelves.size()) - 1;
      takeFrom(page, si);
      pi = static_cast<int>(p);
    }
  }
  if (pi < 0) {
    if (static_cast<int>(s.shared.size()) >= kMaxSharedPages) return createTexture(w, h, argb);
    SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (!t) return createTexture(w, h, argb);
    clearPage(t);
    SDL_SetTextureBlendMode(t, s.premultiplied);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    s.shared.push_back({});
    SharedPage& page = s.shared.back();
    page.tex = t;
    page.shelves.push_back({0, shelfH, {{0, kPageSize}}});
    page.nextY = shelfH;
    pi = static_cast<int>(s.shared.size()) - 1;
    si = 0;
    takeFrom(page, 0);
  }
  SharedPage& page = s.shared[static_cast<size_t>(pi)];
  const int y = page.shelves[static_cast<size_t>(si)].y;
  // The picture with its edge texels repeated into the padding: filtering at its
  // edges reads what a clamped texture of its own would.
  std::vector<uint32_t> block(static_cast<size_t>(ew) * eh);
  for (int by = 0; by < eh; ++by) {
    const int sy = std::clamp(by - kPad, 0, h - 1);
    for (int bx = 0; bx < ew; ++bx)
      block[static_cast<size_t>(by) * ew + bx] = argb[static_cast<size_t>(sy) * w + std::clamp(bx - kPad, 0, w - 1)];
  }
  SDL_Rect r{x, y, ew, eh};
  SDL_UpdateTexture(page.tex, &r, block.data(), ew * 4);
  auto tex = std::make_shared<Texture>();
  tex->serial = nextSerial();
  tex->tex = page.tex;
  tex->w = w;
  tex->h = h;
  tex->generation = s.generation;
  tex->owned = false;
  tex->opaque = allOpaque(w, h, argb);
  tex->u0 = float(x + kPad) / kPageSize;
  tex->v0 = float(y + kPad) / kPageSize;
  tex->u1 = float(x + kPad + w) / kPageSize;
  tex->v1 = float(y + kPad + h) / kPageSize;
  tex->sharedPage = pi;
  tex->sharedShelf = si;
  tex->sharedX = x;
  tex->sharedW = ew;
  return tex;
}

const Texture* white() { return st().white.get(); }

void setPlainDrawing(bool on) {
  if (st().plain != on) st().prevValid = false;  // the next frame is drawn whole
  st().plain = on;
}
bool plainDrawing() { return st().plain; }
void setWholeFrames(bool on) { st().whole = on; }
FrameCounters lastFrameCounters() { return st().last; }
size_t sharedPageCount() { return st().shared.size(); }

void clear(Color c) {
  State& s = st();
  if (!s.renderer) return;
  // What was asked before is painted over.
  s.pending.clear();
  s.clearAsked = true;
  s.clearColor = {byte(c.r), byte(c.g), byte(c.b), 255};
}

namespace {

// Whether the quad (convex, corners in order) holds the point.
bool holds(const SDL_Vertex v[4], float x, float y) {
  int pos = 0, neg = 0;
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint a = v[i].position, b = v[(i + 1) % 4].position;
    const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    if (cross > 0) ++pos;
    else if (cross < 0) ++neg;
    else return false;
  }
  return pos == 0 || neg == 0;
}

// Drawn texel for pixel: an upright rectangle on whole pixels whose sides span
// as many texels as pixels, from texel edges.
bool texelForPixel(const SDL_Vertex v[4], SDL_Texture* tex) {
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  auto whole = [](float f) { return std::fabs(f - std::round(f)) < 0.01f; };
  for (int i = 0; i < 4; ++i) {
    const SDL_Vertex& a = v[i];
    const SDL_Vertex& b = v[(i + 1) % 4];
    if (!whole(a.position.x) || !whole(a.position.y) || !whole(a.tex_coord.x * tw) || !whole(a.tex_coord.y * th))
      return false;
    const float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
    const float du = (b.tex_coord.x - a.tex_coord.x) * tw, dv = (b.tex_coord.y - a.tex_coord.y) * th;
    if (dx != 0 && dy != 0) return false;  // not upright
    // Along the side, pixels and texels advance alike on one axis each, x with u and y with v.
    if (std::fabs(std::fabs(dx) - std::fabs(du)) > 0.01f || std::fabs(std::fabs(dy) - std::fabs(dv)) > 0.01f)
      return false;
  }
  return true;
}

}  // namespace

void quad(const Texture* t, const Vec2 p[4], const Vec2 uv[4], Color c) {
  State& s = st();
  if (!s.renderer || !t || !t->tex) return;
  if (c.a <= 0.0f) return;
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  SDL_Color col{byte(c.r * a), byte(c.g * a), byte(c.b * a), byte(a)};  // premultiplied, like the texture
  Pending q;
  q.tex = t->tex;
  q.serial = t->serial;
  q.clip = s.clip;
  Vec2 moved[4];
  if (s.framed) {
    for (int i = 0; i < 4; ++i) moved[i] = {p[i].x + s.frame.x, p[i].y + s.frame.y};
    p = moved;
    if (q.clip < 0) {
      if (s.frameClip < 0) {
        s.clips.push_back(s.frame);
        s.frameClip = static_cast<int>(s.clips.size()) - 1;
      }
      q.clip = s.frameClip;
    }
  }
  const float du = t->u1 - t->u0, dv = t->v1 - t->v0;
  Box b{p[0].x, p[0].y, p[0].x, p[0].y};
  float area2 = 0;
  for (int i = 0; i < 4; ++i) {
    q.v[i] = SDL_Vertex{{p[i].x, p[i].y}, col, {t->u0 + uv[i].x * du, t->v0 + uv[i].y * dv}};
    b.add({p[i].x, p[i].y, p[i].x, p[i].y});
    const Vec2 n = p[(i + 1) % 4];
    area2 += p[i].x * n.y - n.x * p[i].y;
  }
  if (s.pending.empty()) outputSize(s.outW, s.outH);
  const int ow = s.outW, oh = s.outH;
  Box window{0, 0, float(ow), float(oh)};
  if (q.clip >= 0) {
    const SDL_Rect& r = s.clips[static_cast<size_t>(q.clip)];
    window = {std::max(0.0f, float(r.x)), std::max(0.0f, float(r.y)), std::min(float(ow), float(r.x + r.w)),
              std::min(float(oh), float(r.y + r.h))};
  }
  const float full = (b.x1 - b.x0) * (b.y1 - b.y0);
  q.box = {std::max(b.x0, window.x0), std::max(b.y0, window.y0), std::min(b.x1, window.x1), std::min(b.y1, window.y1)};
  const float shown = std::max(0.0f, q.box.x1 - q.box.x0) * std::max(0.0f, q.box.y1 - q.box.y0);
  q.area = full > 0 ? std::fabs(area2) / 2 * (shown / full) : 0;
  q.opaque = t->opaque && col.a == 255;
  q.nearest = q.area >= kBigQuadPx && texelForPixel(q.v, t->tex);
  const bool unclipped = q.clip < 0 || (window.x0 <= 0 && window.y0 <= 0 && window.x1 >= ow && window.y1 >= oh);
  q.covers = q.opaque && unclipped && holds(q.v, 0.5f, 0.5f) && holds(q.v, ow - 0.5f, 0.5f) &&
             holds(q.v, ow - 0.5f, oh - 0.5f) && holds(q.v, 0.5f, oh - 0.5f);
  s.pending.push_back(q);
}

void setClip(int x, int y, int w, int h) {
  State& s = st();
  SDL_Rect r{x, y, std::max(0, w), std::max(0, h)};
  if (s.framed) {
    r.x += s.frame.x;
    r.y += s.frame.y;
    const int x0 = std::max(r.x, s.frame.x), y0 = std::max(r.y, s.frame.y);
    const int x1 = std::min(r.x + r.w, s.frame.x + s.frame.w), y1 = std::min(r.y + r.h, s.frame.y + s.frame.h);
    r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  s.clips.push_back(r);
  s.clip = static_cast<int>(s.clips.size()) - 1;
}

void clearClip() { st().clip = -1; }

void setFrame(int x, int y, int w, int h) {
  State& s = st();
  s.framed = true;
  s.frame = {x, y, std::max(0, w), std::max(0, h)};
  s.frameClip = -1;
  s.clip = -1;
}

void clearFrame() {
  State& s = st();
  s.framed = false;
  s.frameClip = -1;
  s.clip = -1;
}

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

// What a quad puts on the window: its picture, corners, colour and clip.
uint64_t quadHash(const State& s, const Pending& q) {
  uint64_t h = mix(0xcbf29ce484222325ull, q.serial);
  for (const SDL_Vertex& v : q.v) {
    uint32_t w[5];
    std::memcpy(&w[0], &v.position.x, 4);
    std::memcpy(&w[1], &v.position.y, 4);
    std::memcpy(&w[2], &v.tex_coord.x, 4);
    std::memcpy(&w[3], &v.tex_coord.y, 4);
    std::memcpy(&w[4], &v.color, 4);
    h = mix(h, (uint64_t(w[0]) << 32) | w[1]);
    h = mix(h, (uint64_t(w[2]) << 32) | w[3]);
    h = mix(h, w[4]);
  }
  if (q.clip >= 0) {
    const SDL_Rect& r = s.clips[static_cast<size_t>(q.clip)];
    h = mix(h, (uint64_t(uint32_t(r.x)) << 32) | uint32_t(r.y));
    h = mix(h, (uint64_t(uint32_t(r.w)) << 32) | uint32_t(r.h));
  }
  return h;
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Whole pixels around a box, on the window.
SDL_Rect pixelsOf(const Box& b, int w, int h) {
  const int x0 = std::max(0, static_cast<int>(std::floor(b.x0))), y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
  const int x1 = std::min(w, static_cast<int>(std::ceil(b.x1))), y1 = std::min(h, static_cast<int>(std::ceil(b.y1)));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A cheap fingerprint of the whole frame and whether it has more than one colour.
uint64_t frameFingerprint(State& s, bool& varied) {
  int w = 0, h = 0;
  outputSize(w, h);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  varied = false;
  if (px.empty() || SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) return 0;
  uint64_t f = 0;
  for (uint32_t p : px) {
    f = mix(f, p);
    varied = varied || p != px[0];
  }
  return f;
}

// Draws the visible quads that reach into the pass rectangle (all of them
// without one), clipped to it.
void drawPass(const SDL_Rect* pass) {
  State& s = st();
  FrameCounters& fc = s.counters;
  // Batches: a quad joins the latest batch of its kind unless it overlaps a
  // batch drawn after that one (then the order would show).
  s.batchCount = 0;
  auto overlapsBatch = [&](const Batch& bt, const Pending& q) {
    if (!bt.box.overlaps(q.box)) return false;
    if (bt.items.size() > 16) return true;
    for (uint32_t k : bt.items)
      if (s.pending[k].box.overlaps(q.box)) return true;
    return false;
  };
  const Box passBox = pass ? Box{float(pass->x), float(pass->y), float(pass->x + pass->w), float(pass->y + pass->h)}
                           : Box{0, 0, float(s.outW), float(s.outH)};
  for (uint32_t i : s.visible) {
    const Pending& q = s.pending[i];
    if (pass && !q.box.overlaps(passBox)) continue;
    const bool big = !s.plain && q.area >= kBigQuadPx;
    const BatchKey key{q.tex, q.clip, big && q.opaque, big && q.nearest};
    Batch* into = nullptr;
    for (size_t b = s.batchCount; b-- > 0;) {
      Batch& bt = s.batches[b];
      if (bt.key == key) {
        into = &bt;
        break;
      }
      if (s.plain || s.batchCount - b >= kLookBack || overlapsBatch(bt, q)) break;
    }
    if (!into) {
      if (s.batchCount == s.batches.size()) s.batches.emplace_back();
      into = &s.batches[s.batchCount++];
      into->key = key;
      into->box = q.box;
      into->items.clear();
    } else {
      into->box.add(q.box);
    }
    into->items.push_back(i);
    double px = q.area;
    if (pass) {  // the part inside the pass, as a share of its box
      const float bw = q.box.x1 - q.box.x0, bh = q.box.y1 - q.box.y0;
      const float iw = std::min(q.box.x1, passBox.x1) - std::max(q.box.x0, passBox.x0);
      const float ih = std::min(q.box.y1, passBox.y1) - std::max(q.box.y0, passBox.y0);
      px = bw > 0 && bh > 0 ? q.area * std::max(0.0f, iw) * std::max(0.0f, ih) / (bw * bh) : 0;
    }
    (key.opaque ? fc.opaquePx : fc.blendedPx) += px;
  }

  int clip = -2;
  for (size_t b = 0; b < s.batchCount; ++b) {
    const Batch& bt = s.batches[b];
    if (bt.key.clip != clip || clip == -2) {
      clip = bt.key.clip;
      if (clip < 0 && !pass) {
        SDL_RenderSetClipRect(s.renderer, nullptr);
      } else {
        SDL_Rect r = clip < 0 ? *pass : s.clips[static_cast<size_t>(clip)];
        if (pass) r = intersect(r, *pass);
        SDL_RenderSetClipRect(s.renderer, &r);
      }
    }
    // Texture state is read when SDL draws: draw what is queued before changing it.
    SDL_BlendMode blend{};
    SDL_GetTextureBlendMode(bt.key.tex, &blend);
    const SDL_BlendMode wantBlend = bt.key.opaque ? SDL_BLENDMODE_NONE : s.premultiplied;
    SDL_ScaleMode scale{};
    SDL_GetTextureScaleMode(bt.key.tex, &scale);
    const SDL_ScaleMode wantScale = bt.key.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (blend != wantBlend || scale != wantScale) {
      SDL_RenderFlush(s.renderer);
      if (blend != wantBlend) SDL_SetTextureBlendMode(bt.key.tex, wantBlend);
      if (scale != wantScale) SDL_SetTextureScaleMode(bt.key.tex, wantScale);
    }
    s.verts.clear();
    s.indices.clear();
    for (uint32_t k : bt.items) {
      const int base = static_cast<int>(s.verts.size());
      s.verts.insert(s.verts.end(), s.pending[k].v, s.pending[k].v + 4);
      for (int i : {0, 1, 2, 0, 2, 3}) s.indices.push_back(base + i);
    }
    SDL_RenderGeometry(s.renderer, bt.key.tex, s.verts.data(), static_cast<int>(s.verts.size()), s.indices.data(),
                       static_cast<int>(s.indices.size()));
    ++fc.batches;
  }
  SDL_RenderSetClipRect(s.renderer, nullptr);
}

// The rectangles of the window where this frame differs from the last one
// drawn: quads that came, went, changed or changed places in the order. At
// most kMaxDamage rectangles, none overlapping another (a pixel drawn twice
// would blend twice). False when the whole window is to be drawn.
constexpr size_t kMaxDamage = 4;
bool findDamage(std::vector<SDL_Rect>& out) {
  State& s = st();
  out.clear();
  const int w = s.outW, h = s.outH;
  std::vector<Box>& boxes = s.damageBoxes;
  boxes.clear();
  // The last frame's quads by what they put on the window, oldest first.
  s.prevByHash.clear();
  for (uint32_t k = 0; k < s.prev.size(); ++k) s.prevByHash[s.prev[k].hash].push_back(k);
  std::vector<char>& used = s.prevUsed;
  used.assign(s.prev.size(), 0);
  long highest = -1;
  for (uint32_t i : s.visible) {
    const Pending& q = s.pending[i];
    auto it = s.prevByHash.find(q.hash);
    long old = -1;
    if (it != s.prevByHash.end()) {
      for (uint32_t k : it->second)
        if (!used[k]) {
          used[k] = 1;
          old = k;
          break;
        }
    }
    if (old < 0 || old < highest) boxes.push_back(q.box);  // new, changed or moved down the order
    highest = std::max(highest, old);
  }
  for (uint32_t k = 0; k < s.prev.size(); ++k)
    if (!used[k]) boxes.push_back(s.prev[k].box);  // gone or changed
  // Gather into a few rectangles: each box joins the one it grows least.
  std::vector<Box> rects;
  for (const Box& b : boxes) {
    if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
    if (rects.size() < kMaxDamage) {
      rects.push_back(b);
      continue;
    }
    size_t best = 0;
    float growth = 1e30f;
    for (size_t r = 0; r < rects.size(); ++r) {
      Box u = rects[r];
      u.add(b);
      const float g = (u.x1 - u.x0) * (u.y1 - u.y0) - (rects[r].x1 - rects[r].x0) * (rects[r].y1 - rects[r].y0);
      if (g < growth) growth = g, best = r;
    }
    rects[best].add(b);
  }
  // Whole pixels, then joined until none overlaps another.
  std::vector<SDL_Rect> px;
  for (const Box& b : rects) {
    SDL_Rect r = pixelsOf(b, w, h);
    if (r.w > 0 && r.h > 0) px.push_back(r);
  }
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t a = 0; a < px.size() && !joined; ++a)
      for (size_t b = a + 1; b < px.size() && !joined; ++b)
        if (intersect(px[a], px[b]).w > 0 && intersect(px[a], px[b]).h > 0) {
          SDL_Rect u;
          SDL_UnionRect(&px[a], &px[b], &u);
          px[a] = u;
          px.erase(px.begin() + static_cast<long>(b));
          joined = true;
        }
  }
  double area = 0;
  for (const SDL_Rect& r : px) area += double(r.w) * r.h;
  if (area > 0.6 * double(w) * h) return false;  // nearly all of it: one pass is cheaper
  out = px;
  return true;
}

// What was freed during the frame can go now that its quads are queued.
void releaseFreed(State& s) {
  if (s.destroyLater.empty() && s.freeLater.empty()) return;
  SDL_RenderFlush(s.renderer);
  for (SDL_Texture* t : s.destroyLater) SDL_DestroyTexture(t);
  s.destroyLater.clear();
  for (const State::Room& r : s.freeLater)
    if (r.page < static_cast<int>(s.shared.size())) giveBack(s.shared[static_cast<size_t>(r.page)], r.shelf, r.x, r.w);
  s.freeLater.clear();
}

void submit() {
  State& s = st();
  FrameCounters& fc = s.counters;
  if (!s.renderer) return;
  const size_t n = s.pending.size();
  if (s.recording) {
    State::RecordedFrame& f = s.recorded.back();
    if (s.clearAsked) f.clear = true, f.color = s.clearColor;
    for (const Pending& q : s.pending) {
      State::RecordedQuad r{q.tex, {q.v[0], q.v[1], q.v[2], q.v[3]}, {0, 0, 0, 0}};
      if (q.clip >= 0) r.clip = s.clips[static_cast<size_t>(q.clip)];
      f.quads.push_back(r);
    }
  }
  if (n > 0 || s.clearAsked) {
    if (n == 0) outputSize(s.outW, s.outH);
    fc.quads += static_cast<int>(n);
    // Everything under the last quad that hides the whole window is left out.
    size_t first = 0;
    bool clearIt = s.clearAsked;
    if (!s.plain)
      for (size_t i = n; i-- > 0;)
        if (s.pending[i].covers) {
          first = i;
          clearIt = false;
          fc.hidden += static_cast<int>(i);
          break;
        }
    s.visible.clear();
    for (size_t i = first; i < n; ++i) {
      Pending& q = s.pending[i];
      if (!s.plain && (q.box.x1 <= q.box.x0 || q.box.y1 <= q.box.y0)) {
        ++fc.culled;
        continue;
      }
      q.hash = quadHash(s, q);
      s.visible.push_back(static_cast<uint32_t>(i));
    }
    const uint32_t clearKey = clearIt ? (uint32_t(s.clearColor.r) << 16 | uint32_t(s.clearColor.g) << 8 | s.clearColor.b) | (1u << 24) : 0;
    // A frame the same as the one on the window is neither drawn nor shown
    // (unless it is read back: a window that does not keep its pixels holds
    // nothing worth reading then).
    if (!s.plain && !s.whole && !s.readBack && s.prevValid && s.retains != Retains::Probing && s.prevW == s.outW &&
        s.prevH == s.outH && s.prevClear == clearKey && s.prev.size() == s.visible.size()) {
      bool same = true;
      for (size_t k = 0; k < s.visible.size() && same; ++k) same = s.pending[s.visible[k]].hash == s.prev[k].hash;
      if (same) {
        fc.unchanged = 1;
        s.unshown = true;
        s.clearAsked = false;
        s.pending.clear();
        s.clips.clear();
        s.clip = -1;
        releaseFreed(s);
        return;
      }
    }
    s.unshown = false;
    // Whether the window still holds the last frame as it was drawn, checked
    // once: a frame's pixels before it was shown against the next one's.
    if (s.retains == Retains::Probing) {
      bool varied = false;
      const uint64_t f = frameFingerprint(s, varied);
      s.retains = f == s.probe ? Retains::Yes : Retains::No;
    }
    bool partial = !s.plain && !s.whole && s.retains == Retains::Yes && s.prevValid && s.prevW == s.outW && s.prevH == s.outH &&
                   s.prevClear == clearKey;
    if (partial) partial = findDamage(s.damage);
    if (!partial) {
      if (clearIt) {
        SDL_RenderSetClipRect(s.renderer, nullptr);
        SDL_SetRenderDrawColor(s.renderer, s.clearColor.r, s.clearColor.g, s.clearColor.b, 255);
        SDL_RenderClear(s.renderer);
        fc.cleared = 1;
      }
      drawPass(nullptr);
      fc.drawnPx += double(s.outW) * s.outH;
    } else {
      for (const SDL_Rect& r : s.damage) {
        if (clearIt) {  // what lies under everything in the rectangle
          SDL_RenderSetClipRect(s.renderer, nullptr);
          SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
          SDL_SetRenderDrawColor(s.renderer, s.clearColor.r, s.clearColor.g, s.clearColor.b, 255);
          SDL_RenderFillRect(s.renderer, &r);
          fc.cleared = 1;
        }
        drawPass(&r);
        fc.drawnPx += double(r.w) * r.h;
      }
      fc.partial = 1;
    }
    // Remember what is on the window now.
    s.prev.clear();
    for (uint32_t i : s.visible) s.prev.push_back({s.pending[i].hash, s.pending[i].box});
    s.prevValid = !s.plain;
    s.prevW = s.outW, s.prevH = s.outH;
    s.prevClear = clearKey;
    if (s.retains == Retains::Unknown && !s.plain && !s.visible.empty() && ++s.framesBeforeProbe > kProbeAfterFrames) {
      bool varied = false;
      s.probe = frameFingerprint(s, varied);
      if (varied) s.retains = Retains::Probing;
    }
  }
  s.clearAsked = false;
  s.pending.clear();
  s.clips.clear();
  s.clip = -1;
  releaseFreed(s);
}

// The frame is complete: its counters become the last frame's.
void endFrame() {
  State& s = st();
  s.last = s.counters;
  s.counters = {};
}

}  // namespace

void flush() { submit(); }

bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba) {
  State& s = st();
  if (!s.renderer) return false;
  s.readBack = true;
  submit();
  s.readBack = false;
  outputSize(w, h);
  rgba.resize(static_cast<size_t>(w) * h * 4);
  return SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), w * 4) == 0;
}

uint64_t presentedFrames() { return st().presented; }

void recordFrames(bool on) {
  State& s = st();
  s.recording = on;
  if (!s.recorded.back().quads.empty() || s.recorded.back().clear) s.recorded.emplace_back();
}

size_t recordedFrameCount() { return st().recorded.size() - 1; }

void dropRecordedFrames() {
  State& s = st();
  s.recorded.assign(1, {});
  if (s.recording || !s.renderer) return;
  SDL_RenderFlush(s.renderer);
  for (SDL_Texture* t : s.keptForRecorded) SDL_DestroyTexture(t);
  s.keptForRecorded.clear();
}

void drawRecordedFrame(size_t i) {
  State& s = st();
  if (!s.renderer || i + 1 >= s.recorded.size()) return;
  const State::RecordedFrame& f = s.recorded[i];
  SDL_RenderSetClipRect(s.renderer, nullptr);
  if (f.clear) {
    SDL_SetRenderDrawColor(s.renderer, f.color.r, f.color.g, f.color.b, 255);
    SDL_RenderClear(s.renderer);
  }
  // Every quad in order, blended and filtered; quads in a row of one texture and clip in one call.
  std::vector<SDL_Vertex>& verts = BackendService::current().impl().recordedVerts;
  std::vector<int>& idx = BackendService::current().impl().recordedIndices;
  for (size_t a = 0; a < f.quads.size();) {
    size_t b = a;
    verts.clear();
    idx.clear();
    const State::RecordedQuad& q = f.quads[a];
    for (; b < f.quads.size() && f.quads[b].tex == q.tex && std::memcmp(&f.quads[b].clip, &q.clip, sizeof q.clip) == 0; ++b) {
      const int base = static_cast<int>(verts.size());
      verts.insert(verts.end(), f.quads[b].v, f.quads[b].v + 4);
      for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    SDL_BlendMode blend{};
    SDL_ScaleMode scale{};
    SDL_GetTextureBlendMode(q.tex, &blend);
    SDL_GetTextureScaleMode(q.tex, &scale);
    if (blend != s.premultiplied || scale != SDL_ScaleModeLinear) {
      SDL_RenderFlush(s.renderer);
      SDL_SetTextureBlendMode(q.tex, s.premultiplied);
      SDL_SetTextureScaleMode(q.tex, SDL_ScaleModeLinear);
    }
    SDL_RenderSetClipRect(s.renderer, q.clip.w > 0 ? &q.clip : nullptr);
    SDL_RenderGeometry(s.renderer, q.tex, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
    a = b;
  }
  SDL_RenderSetClipRect(s.renderer, nullptr);
  SDL_RenderPresent(s.renderer);
  // The next frame of ours is drawn whole: the window holds a recorded frame now.
  s.prevValid = false;
  finish();
}

void present() {
  State& s = st();
  if (!s.renderer) return;
  submit();
  if (s.recording) s.recorded.emplace_back();
  ++s.presented;
  if (s.unshown) {  // the window shows this frame already
    s.unshown = false;
    endFrame();
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  SDL_RenderPresent(s.renderer);
  if (s.hidden) finish();
  s.counters.driverMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  endFrame();
}

void finish() {
  State& s = st();
  if (!s.renderer) return;
  submit();
  SDL_RenderFlush(s.renderer);
  BackendService::Impl& b = BackendService::current().impl();
  if (!b.glFinishLooked) {
    b.glFinishLooked = true;
    b.glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  }
  if (b.glFinish) b.glFinish();
}

// ------------------------------------------------------------------ text

namespace {
Fonts& fonts() { return BackendService::current().impl().fonts; }

#if defined(__EMSCRIPTEN__)
// The browser's copies of the fonts travel with the assets.
std::array<std::string, 2> findFonts() {
  return {Assets::path("fonts/DejaVuSans.ttf"), Assets::path("fonts/DejaVuSans-Bold.ttf")};
}
#else
// The files of DejaVu Sans and DejaVu Sans Bold (empty when not found), looked
// up with one fontconfig set-up (loading it is the slow part).
std::array<std::string, 2> findFonts() {
  std::array<std::string, 2> out;
  FcConfig* cfg = FcInitLoadConfigAndFonts();
  if (!cfg) return out;
  for (int bold = 0; bold < 2; ++bold) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(bold ? "DejaVu Sans:bold" : "DejaVu Sans"));
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(cfg, pat, &res);
    if (match) {
      FcChar8* fam = nullptr;
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          std::string(reinterpret_cast<char*>(fam)).rfind("DejaVu Sans", 0) == 0)
        out[static_cast<size_t>(bold)] = reinterpret_cast<char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(cfg);
  return out;
}
#endif

}  // namespace

// Fonts are opened for the renderer in use and closed with it.
void closeFonts() {
  Fonts& f = fonts();
  for (auto& [key, ft] : f.open)
    if (ft) TTF_CloseFont(ft);
  f.open.clear();
  f.inited = false;
  if (TTF_WasInit()) TTF_Quit();
}

namespace {

std::shared_future<std::array<std::string, 2>>& fontFiles() { return BackendService::current().impl().fontFiles; }

TTF_Font* font(int size, bool bold) {
  Fonts& f = fonts();
  if (!f.inited) {
    f.inited = true;
    if (!TTF_WasInit()) TTF_Init();
    if (!fontFiles().valid()) lookUpFontsSoon();
    const auto files = fontFiles().get();
    f.file[0] = files[0];
    f.file[1] = files[1].empty() ? files[0] : files[1];
  }
  auto key = std::make_pair(size, bold);
  if (auto it = f.open.find(key); it != f.open.end()) return it->second;
  const std::string& file = f.file[bold ? 1 : 0];
  TTF_Font* ft = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size);
  if (ft) TTF_SetFontHinting(ft, TTF_HINTING_LIGHT);
  f.open[key] = ft;
  return ft;
}
}  // namespace

void lookUpFontsSoon() {
#if defined(__EMSCRIPTEN__)
  // Known paths, nothing to look up (and no thread to look with).
  if (!fontFiles().valid()) fontFiles() = std::async(std::launch::deferred, findFonts).share();
#else
  if (!fontFiles().valid()) fontFiles() = std::async(std::launch::async, findFonts).share();
#endif
}

std::string fontFile(bool bold) {
  font(12, bold);
  return fonts().file[bold ? 1 : 0];
}

bool renderText(const std::string& utf8, int pixelSize, bool bold, int wrapWidth, int hAlign, TextPixels& out) {
  out = {};
  if (utf8.empty() || pixelSize <= 0) return true;
  TTF_Font* f = font(std::min(pixelSize, 1000), bold);
  if (!f) return false;
  TTF_SetFontWrappedAlign(f, hAlign < 0 ? TTF_WRAPPED_ALIGN_LEFT : hAlign > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                                                               : TTF_WRAPPED_ALIGN_CENTER);
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, std::max(0, wrapWidth));
  if (!s) return false;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!conv) return false;
  out.w = conv->w;
  out.h = conv->h;
  out.argb.resize(static_cast<size_t>(out.w) * out.h);
  SDL_LockSurface(conv);
  for (int y = 0; y < out.h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
    for (int x = 0; x < out.w; ++x) {
      uint32_t a = row[x] >> 24;
      out.argb[static_cast<size_t>(y) * out.w + x] = (a << 24) | (a << 16) | (a << 8) | a;  // white, premultiplied
    }
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return true;
}

}  // namespace vt::gfx
