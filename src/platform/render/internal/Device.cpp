// The GL device: the window, its renderer and how it is set up.
#include "platform/render/internal/Device.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/render/RenderService.h"
#include "platform/render/internal/Backend.h"
#include "platform/render/internal/BackendState.h"

namespace vt {

// The backend's state lives with the runtime's render service. Its parts reach
// one another through backend() while they are destroyed, so the service stays
// current until the state is gone.
struct BackendService::Impl {
  gfx::detail::BackendState state;
};

BackendService::BackendService() : impl_(std::make_unique<Impl>()) {}
BackendService::~BackendService() = default;

}  // namespace vt

namespace vt::gfx {
namespace detail {

BackendState& backend() { return BackendService::current().impl().state; }

SDL_Texture* newDeviceTexture(int w, int h) {
  Device& d = device();
  SDL_Texture* t = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, d.premultiplied);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

}  // namespace detail

using namespace detail;

namespace {

// A window shown again after being covered holds nothing worth keeping: the
// next frame is drawn whole and shown, even when it is the same as the last.
int onWindowEvent(void*, SDL_Event* ev) {
  if (ev->type == SDL_WINDOWEVENT && (ev->window.event == SDL_WINDOWEVENT_EXPOSED || ev->window.event == SDL_WINDOWEVENT_SHOWN ||
                                      ev->window.event == SDL_WINDOWEVENT_RESTORED))
    batcher().prevValid = false;
  return 1;
}

// Mesa's software rasteriser wakes one worker per core for every frame; for a
// window of this size four do the work about as fast with far less waking,
// and leave the other cores to the rest of the machine (the user's own
// LP_NUM_THREADS is kept; other drivers do not read it).
constexpr unsigned kSoftwareRasterThreads = 4;

// Pictures' pixels (up to a few MB each, made on other threads and freed once
// uploaded) are given back to the system when freed. glibc otherwise raises its
// threshold for that after the first such block and keeps every later one in
// the heap of the thread that made it, a few MB resident for good (the user's
// own MALLOC_MMAP_THRESHOLD_ is kept). A fixed threshold also fixes the one
// for giving back the heap's free top at 128 KB, and the GL driver takes and
// frees blocks of tens of KB draw call by draw call: the heap's top was given
// back and taken again (its pages faulted in and zeroed) several times a
// frame, about 30 us a draw call. A few MB of free top stay (the user's own
// MALLOC_TRIM_THRESHOLD_ is kept).
constexpr int kKeptHeapTop = 4 * 1024 * 1024;
void keepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
  if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, kKeptHeapTop);
#endif
}

}  // namespace

bool open(const WindowOptions& o, std::string& error) {
  Device& d = device();
  if (d.renderer) return true;
  lookUpFontsSoon();  // beside the GL driver's start, which takes longest
  keepLargeBlocksOutOfTheHeap();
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
  d.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!d.window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED);
  if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, 0);
  if (!d.renderer) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
    return false;
  }
  d.glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  SDL_AddEventWatch(onWindowEvent, nullptr);
  d.hidden = o.hidden;
  startFrames();
  d.premultiplied = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                               SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                               SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  makeWhite();
  return true;
}

void close() {
  closeFonts();
  SDL_DelEventWatch(onWindowEvent, nullptr);
  Device& d = device();
  dropFrame();
  closePages();
  if (d.renderer) SDL_DestroyRenderer(d.renderer);
  if (d.window) SDL_DestroyWindow(d.window);
  d.renderer = nullptr;
  d.window = nullptr;
  d.glFinish = nullptr;
  ++d.generation;
#if !defined(__SANITIZE_ADDRESS__)
  // Sanitizer builds keep the video driver loaded, so leaks inside the system's
  // GL driver stay attributable to it (tests/sanitizer/lsan.supp) and ours stand out.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
#endif
}

bool isOpen() { return device().renderer != nullptr; }
uint64_t generation() { return device().generation; }
SDL_Window* window() { return device().window; }
SDL_Renderer* renderer() { return device().renderer; }

void outputSize(int& w, int& h) {
  w = h = 0;
  if (device().renderer) SDL_GetRendererOutputSize(device().renderer, &w, &h);
}

void finish() {
  Device& d = device();
  if (!d.renderer) return;
  submit();
  SDL_RenderFlush(d.renderer);
  if (d.glFinish) d.glFinish();
}

}  // namespace vt::gfx
