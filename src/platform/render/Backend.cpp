#include "platform/render/Backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vt::gfx {
namespace {

struct State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_BlendMode premultiplied{};
  TexturePtr white;
  uint64_t generation = 1;  // raised when the renderer goes away
  // The batch being built: quads of one texture.
  const Texture* batchTex = nullptr;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
};
State& st() {
  static State s;
  return s;
}

}  // namespace

Texture::~Texture() {
  if (tex && generation == st().generation && st().renderer) SDL_DestroyTexture(tex);
}

bool open(const WindowOptions& o, std::string& error) {
  State& s = st();
  if (s.renderer) return true;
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
  s.premultiplied = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                               SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                               SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  uint32_t px = 0xffffffffu;
  s.white = createTexture(1, 1, &px);
  return true;
}

void close() {
  State& s = st();
  s.white.reset();
  s.verts.clear();
  s.indices.clear();
  s.batchTex = nullptr;
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.renderer = nullptr;
  s.window = nullptr;
  ++s.generation;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
  tex->tex = t;
  tex->w = w;
  tex->h = h;
  tex->generation = s.generation;
  return tex;
}

const Texture* white() { return st().white.get(); }

void flush() {
  State& s = st();
  if (s.batchTex && !s.indices.empty())
    SDL_RenderGeometry(s.renderer, s.batchTex->tex, s.verts.data(), static_cast<int>(s.verts.size()),
                       s.indices.data(), static_cast<int>(s.indices.size()));
  s.verts.clear();
  s.indices.clear();
  s.batchTex = nullptr;
}

void clear(Color c) {
  State& s = st();
  if (!s.renderer) return;
  flush();
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  SDL_SetRenderDrawColor(s.renderer, b(c.r), b(c.g), b(c.b), 255);
  SDL_RenderClear(s.renderer);
}

void quad(const Texture* t, const Vec2 p[4], const Vec2 uv[4], Color c) {
  State& s = st();
  if (!s.renderer || !t || !t->tex) return;
  if (c.a <= 0.0f) return;
  if (t != s.batchTex) {
    flush();
    s.batchTex = t;
  }
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  SDL_Color col{b(c.r * a), b(c.g * a), b(c.b * a), b(a)};  // premultiplied, like the texture
  int base = static_cast<int>(s.verts.size());
  for (int i = 0; i < 4; ++i) s.verts.push_back(SDL_Vertex{{p[i].x, p[i].y}, col, {uv[i].x, uv[i].y}});
  for (int i : {0, 1, 2, 0, 2, 3}) s.indices.push_back(base + i);
}

void setClip(int x, int y, int w, int h) {
  flush();
  if (w <= 0 || h <= 0) {
    SDL_Rect r{x, y, 0, 0};
    SDL_RenderSetClipRect(st().renderer, &r);
    return;
  }
  SDL_Rect r{x, y, w, h};
  SDL_RenderSetClipRect(st().renderer, &r);
}

void clearClip() {
  flush();
  SDL_RenderSetClipRect(st().renderer, nullptr);
}

bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba) {
  State& s = st();
  if (!s.renderer) return false;
  flush();
  outputSize(w, h);
  rgba.resize(static_cast<size_t>(w) * h * 4);
  return SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), w * 4) == 0;
}

void present() {
  State& s = st();
  if (!s.renderer) return;
  flush();
  SDL_RenderPresent(s.renderer);
}

// ------------------------------------------------------------------ SVG

struct SvgDoc {
  RsvgHandle* handle = nullptr;
  double width = 0, height = 0;
  ~SvgDoc() {
    if (handle) g_object_unref(handle);
  }
};

std::shared_ptr<SvgDoc> loadSvg(const std::string& file, double& width, double& height, std::string& error) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(file.c_str(), &err);
  if (!h) {
    error = err ? err->message : "cannot be read";
    if (err) g_error_free(err);
    return nullptr;
  }
  auto doc = std::make_shared<SvgDoc>();
  doc->handle = h;
  gdouble w = 0, hh = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh)) {
    gboolean hasW, hasH, hasVb;
    RsvgLength lw, lh;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
    if (hasVb) {
      w = vb.width;
      hh = vb.height;
    }
  }
  if (!(w > 0) || !(hh > 0)) {
    error = "has no size (give the svg element a width and height or a viewBox)";
    return nullptr;
  }
  doc->width = width = w;
  doc->height = height = hh;
  return doc;
}

std::vector<uint32_t> rasterize(const SvgDoc& doc, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  cairo_surface_t* surf =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_t* cr = cairo_create(surf);
  // Stretch the document to exactly w x h (callers keep the aspect when they want it).
  cairo_scale(cr, w / doc.width, h / doc.height);
  RsvgRectangle unit{0, 0, doc.width, doc.height};
  GError* err = nullptr;
  rsvg_handle_render_document(doc.handle, cr, &unit, &err);
  if (err) g_error_free(err);
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  cairo_surface_destroy(surf);
  return px;
}

// ------------------------------------------------------------------ text

namespace {
struct Fonts {
  bool inited = false;
  std::string file[2];
  std::map<std::pair<int, bool>, TTF_Font*> open;
};
Fonts& fonts() {
  static Fonts f;
  return f;
}

std::string findFont(bool bold) {
  FcConfig* cfg = FcInitLoadConfigAndFonts();
  if (!cfg) return {};
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(bold ? "DejaVu Sans:bold" : "DejaVu Sans"));
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(cfg, pat, &res);
  std::string out;
  if (match) {
    FcChar8* fam = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(fam)).rfind("DejaVu Sans", 0) == 0)
      out = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  FcConfigDestroy(cfg);
  return out;
}

TTF_Font* font(int size, bool bold) {
  Fonts& f = fonts();
  if (!f.inited) {
    f.inited = true;
    if (!TTF_WasInit()) TTF_Init();
    f.file[0] = findFont(false);
    f.file[1] = findFont(true);
    if (f.file[1].empty()) f.file[1] = f.file[0];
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
