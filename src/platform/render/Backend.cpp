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
  SDL_Texture* batchTex = nullptr;
  // Atlas pages, filled shelf by shelf.
  struct Page {
    SDL_Texture* tex = nullptr;
    int x = 0, y = 0, shelfH = 0;
  };
  std::vector<Page> pages;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
};
State& st() {
  static State s;
  return s;
}

}  // namespace

Texture::~Texture() {
  if (owned && tex && generation == st().generation && st().renderer) SDL_DestroyTexture(tex);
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
  std::vector<uint32_t> px(16, 0xffffffffu);
  s.white = createAtlasTexture(4, 4, px.data());
  if (s.white) {  // sample the middle only: no blending with the neighbours
    float cu = (s.white->u0 + s.white->u1) / 2, cv = (s.white->v0 + s.white->v1) / 2;
    s.white->u0 = s.white->u1 = cu;
    s.white->v0 = s.white->v1 = cv;
  }
  return true;
}

void close() {
  State& s = st();
  s.white.reset();
  for (auto& p : s.pages)
    if (s.renderer) SDL_DestroyTexture(p.tex);
  s.pages.clear();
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

namespace {
constexpr int kPageSize = 1024;
constexpr int kMaxPages = 8;
constexpr int kMaxAtlasSide = 256;
constexpr int kPad = 2;
}  // namespace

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
    std::vector<uint32_t> clear(static_cast<size_t>(kPageSize) * kPageSize, 0);
    SDL_UpdateTexture(t, nullptr, clear.data(), kPageSize * 4);
    SDL_SetTextureBlendMode(t, s.premultiplied);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    s.pages.push_back({t, 0, 0, 0});
    page = &s.pages.back();
  }
  SDL_Rect r{page->x + kPad, page->y + kPad, w, h};
  SDL_UpdateTexture(page->tex, &r, argb, w * 4);
  auto tex = std::make_shared<Texture>();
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

const Texture* white() { return st().white.get(); }

void flush() {
  State& s = st();
  if (s.batchTex && !s.indices.empty())
    SDL_RenderGeometry(s.renderer, s.batchTex, s.verts.data(), static_cast<int>(s.verts.size()),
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
  if (t->tex != s.batchTex) {
    flush();
    s.batchTex = t->tex;
  }
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  SDL_Color col{b(c.r * a), b(c.g * a), b(c.b * a), b(a)};  // premultiplied, like the texture
  int base = static_cast<int>(s.verts.size());
  const float du = t->u1 - t->u0, dv = t->v1 - t->v0;
  for (int i = 0; i < 4; ++i)
    s.verts.push_back(SDL_Vertex{{p[i].x, p[i].y}, col, {t->u0 + uv[i].x * du, t->v0 + uv[i].y * dv}});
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

void finish() {
  State& s = st();
  if (!s.renderer) return;
  flush();
  SDL_RenderFlush(s.renderer);
  using Fn = void (*)();
  static Fn glFinishFn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress("glFinish"));
  if (glFinishFn) glFinishFn();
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
