// A GL program with nothing of ours in it: SDL2's GL renderer, a window of the
// program's size, one texture drawn and shown every frame. Its peak resident
// memory is what any GL program pays on this machine (the driver's libraries,
// its context, buffers and threads): the floor the bench measures the
// program's memory from.
//   vt_gl_bare [--window WxH] [--frames N]
// Prints one JSON object: rss_peak_mb (VmHWM), and the anonymous and file
// parts of the resident set at the end (MB).
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

double statusMb(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) kb = std::atof(line + n);
  std::fclose(f);
  return kb / 1024.0;
}

int fail(const char* what) {
  std::fprintf(stderr, "vt_gl_bare: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 540, height = 960, frames = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--window" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 &&
        height > 0) {
      ++i;
    } else if (a == "--frames" && i + 1 < argc && (frames = std::atoi(argv[i + 1])) > 0) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: vt_gl_bare [--window WxH] [--frames N]\n");
      return 2;
    }
  }
  // The same driver settings the program makes for itself (the software
  // rasteriser's thread count, large blocks outside the heap), so that the
  // difference is the program's own.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  setenv("LP_NUM_THREADS", std::to_string(std::min(cores, 4u)).c_str(), 0);
  if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, 4 << 20);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("cannot start the video system");
  SDL_Window* window = SDL_CreateWindow("vt_gl_bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window) return fail("cannot open a window");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) return fail("cannot create a renderer");
  constexpr int kSide = 256;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
  if (!texture) return fail("cannot create a texture");
  std::vector<Uint32> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) pixels[y * kSide + x] = 0xff000000u | ((x ^ y) & 0xff) * 0x010101u;
  SDL_UpdateTexture(texture, nullptr, pixels.data(), kSide * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  for (int i = 0; i < frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 40, 60, 90, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect to{(i * 3) % std::max(1, width - kSide), height / 3, kSide, kSide};
    SDL_RenderCopy(renderer, texture, nullptr, &to);
    SDL_RenderPresent(renderer);
  }
  const double peak = statusMb("VmHWM:"), anon = statusMb("RssAnon:"), file = statusMb("RssFile:");
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  std::printf("{\"rss_peak_mb\": %.1f, \"rss_anon_mb\": %.1f, \"rss_file_mb\": %.1f, \"frames\": %d}\n", peak, anon,
              file, frames);
  return 0;
}
