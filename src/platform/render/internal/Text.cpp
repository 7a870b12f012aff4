// Text: the DejaVu Sans files found by fontconfig (in the background, from the
// moment the window opens), fonts opened per pixel size, text rendered as
// white premultiplied pixels.
#include "platform/render/internal/Text.h"

#include <SDL2/SDL.h>
#if defined(__EMSCRIPTEN__)
#include "platform/core/App.h"
#else
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>

#include "platform/render/internal/Backend.h"
#include "platform/render/internal/BackendState.h"

namespace vt::gfx {
namespace detail {
namespace {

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

TTF_Font* font(int size, bool bold) {
  Fonts& f = fonts();
  if (!f.inited) {
    f.inited = true;
    if (!TTF_WasInit()) TTF_Init();
    if (!f.files.valid()) lookUpFontsSoon();
    const auto files = f.files.get();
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

void closeFonts() {
  Fonts& f = fonts();
  for (auto& [key, ft] : f.open)
    if (ft) TTF_CloseFont(ft);
  f.open.clear();
  f.inited = false;
  if (TTF_WasInit()) TTF_Quit();
}

Fonts::~Fonts() { closeFonts(); }

}  // namespace detail

using namespace detail;

void lookUpFontsSoon() {
  Fonts& f = fonts();
#if defined(__EMSCRIPTEN__)
  // Known paths, nothing to look up (and no thread to look with).
  if (!f.files.valid()) f.files = std::async(std::launch::deferred, findFonts).share();
#else
  if (!f.files.valid()) f.files = std::async(std::launch::async, findFonts).share();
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
