// Texture pages: textures of their own, rooms on atlas pages and rooms on
// shared pages that are given back, all made the same way.
#include "platform/render/internal/TexturePages.h"

#include <algorithm>

#include "platform/render/RenderService.h"
#include "platform/render/internal/BackendState.h"

namespace vt::gfx {
namespace detail {
namespace {

constexpr int kPageSize = 512;
constexpr int kMaxPages = 32;
constexpr int kMaxAtlasSide = 256;
constexpr int kPad = 2;
// Shared pages for text: up to this size, in shelves of heights rounded up to 8.
constexpr int kMaxSharedPages = 8;
constexpr int kMaxSharedW = kPageSize - 2 * kPad, kMaxSharedH = 256;
// Pages for pictures made while a sprite's drawn size changes (they come and
// go): their rooms are given back, so a tween does not fill atlas pages.
constexpr int kMaxReusablePages = 8;

// A new page starts transparent, filled a strip at a time (no page-sized buffer at the peak).
void clearPage(SDL_Texture* t) {
  constexpr int kStrip = 64;
  static const std::vector<uint32_t> zeros(static_cast<size_t>(kPageSize) * kStrip, 0);
  for (int y = 0; y < kPageSize; y += kStrip) {
    SDL_Rect r{0, y, kPageSize, kStrip};
    SDL_UpdateTexture(t, &r, zeros.data(), kPageSize * 4);
  }
}

// A new page of either kind, transparent (null when the renderer refuses).
SDL_Texture* newPage() {
  SDL_Texture* t = newDeviceTexture(kPageSize, kPageSize);
  if (t) clearPage(t);
  return t;
}

bool allOpaque(int w, int h, const uint32_t* argb) {
  const size_t n = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < n; ++i)
    if ((argb[i] >> 24) != 0xffu) return false;
  return true;
}

// The texture of a picture of w x h held in the texels from (x, y) of t (a page
// of the given size, or the picture's own texture when it is the same size).
TexturePtr makeTexture(SDL_Texture* t, int w, int h, int x, int y, int texW, int texH, bool owned, bool opaque) {
  auto tex = std::make_shared<Texture>();
  tex->serial = ++pages().serial;
  tex->tex = t;
  tex->w = w;
  tex->h = h;
  tex->generation = device().generation;
  tex->owned = owned;
  tex->opaque = opaque;
  tex->u0 = float(x) / texW;
  tex->v0 = float(y) / texH;
  tex->u1 = float(x + w) / texW;
  tex->v1 = float(y + h) / texH;
  return tex;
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

// A room goes back to the page it is on, shared or reusable.
void giveBackRoom(const TexturePages::Room& r) {
  TexturePages& tp = pages();
  for (std::vector<SharedPage>* list : {&tp.shared, &tp.reusable})
    if (r.page < static_cast<int>(list->size()) && (*list)[static_cast<size_t>(r.page)].tex == r.tex) {
      giveBack((*list)[static_cast<size_t>(r.page)], r.shelf, r.x, r.w);
      return;
    }
}

// A texture of its own; with later set, its pixels are uploaded later.
TexturePtr ownTexture(int w, int h, const uint32_t* argb, const PixelsLater* later) {
  if (!device().renderer || w <= 0 || h <= 0) return nullptr;
  SDL_Texture* t = newDeviceTexture(w, h);
  if (!t) return nullptr;
  if (later) {
    auto tex = makeTexture(t, w, h, 0, 0, w, h, true, false);
    pages().uploads.push_back({t, {0, 0, w, h}, true, tex, *later});
    return tex;
  }
  SDL_UpdateTexture(t, nullptr, argb, w * 4);
  // The edges clamp: every sample is one of these texels.
  return makeTexture(t, w, h, 0, 0, w, h, true, allOpaque(w, h, argb));
}

// A room on an atlas page (or a texture of its own when it is large or the pages are full).
TexturePtr atlasTexture(int w, int h, const uint32_t* argb, const PixelsLater* later) {
  TexturePages& tp = pages();
  if (!device().renderer || w <= 0 || h <= 0) return nullptr;
  if (w > kMaxAtlasSide || h > kMaxAtlasSide) return ownTexture(w, h, argb, later);
  const int ew = w + 2 * kPad, eh = h + 2 * kPad;
  TexturePages::Page* page = nullptr;
  for (auto& p : tp.pages) {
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
    if (static_cast<int>(tp.pages.size()) >= kMaxPages) return ownTexture(w, h, argb, later);
    SDL_Texture* t = newPage();
    if (!t) return ownTexture(w, h, argb, later);
    tp.pages.push_back({t, 0, 0, 0});
    page = &tp.pages.back();
  }
  SDL_Rect r{page->x + kPad, page->y + kPad, w, h};
  if (later) tp.uploads.push_back({page->tex, r, false, {}, *later});
  else SDL_UpdateTexture(page->tex, &r, argb, w * 4);
  auto tex = makeTexture(page->tex, w, h, r.x, r.y, kPageSize, kPageSize, false, false);
  page->x += ew;
  page->shelfH = std::max(page->shelfH, eh);
  return tex;
}

}  // namespace

TexturePtr createAtlasTextureLater(int w, int h, PixelsLater px) { return atlasTexture(w, h, nullptr, &px); }

bool placedLater(const Texture& t) {
  for (const TexturePages::Upload& u : pages().uploads)
    if (u.own && u.tex == t.tex) return true;
  return false;
}

bool uploadPlaced() {
  TexturePages& tp = pages();
  tp.uploadedOpaque.clear();
  if (tp.uploads.empty()) return false;
  std::vector<TexturePages::Upload> uploads = std::move(tp.uploads);
  tp.uploads.clear();
  for (TexturePages::Upload& u : uploads) {
    const std::vector<uint32_t>& px = u.px.get();
    SDL_UpdateTexture(u.tex, u.own ? nullptr : &u.r, px.data(), u.r.w * 4);
    if (!u.own) continue;
    const bool opaque = allOpaque(u.r.w, u.r.h, px.data());
    if (auto t = u.owner.lock()) t->opaque = opaque;
    tp.uploadedOpaque.push_back({u.tex, opaque});
  }
  return true;
}

void makeWhite() {
  TexturePages& tp = pages();
  std::vector<uint32_t> px(16, 0xffffffffu);
  tp.white = createAtlasTexture(4, 4, px.data());
  if (tp.white) {  // sample the middle only: no blending with the neighbours
    float cu = (tp.white->u0 + tp.white->u1) / 2, cv = (tp.white->v0 + tp.white->v1) / 2;
    tp.white->u0 = tp.white->u1 = cu;
    tp.white->v0 = tp.white->v1 = cv;
    tp.white->opaque = true;
  }
}

void closePages() {
  TexturePages& tp = pages();
  tp.white.reset();
  tp.uploads.clear();
  tp.uploadedOpaque.clear();
  if (device().renderer) {
    for (SDL_Texture* t : tp.destroyLater) SDL_DestroyTexture(t);
    for (auto& p : tp.pages) SDL_DestroyTexture(p.tex);
    for (auto& p : tp.shared) SDL_DestroyTexture(p.tex);
    for (auto& p : tp.reusable) SDL_DestroyTexture(p.tex);
  }
  tp.destroyLater.clear();
  tp.freeLater.clear();
  tp.pages.clear();
  tp.shared.clear();
  tp.reusable.clear();
}

void releaseFreed() {
  TexturePages& tp = pages();
  if (tp.destroyLater.empty() && tp.freeLater.empty()) return;
  SDL_RenderFlush(device().renderer);
  for (SDL_Texture* t : tp.destroyLater) SDL_DestroyTexture(t);
  tp.destroyLater.clear();
  for (const TexturePages::Room& r : tp.freeLater) giveBackRoom(r);
  tp.freeLater.clear();
}

}  // namespace detail

using namespace detail;

Texture::~Texture() {
  if (!BackendService::find()) return;  // the backend, and every texture of it, is gone
  const Device& d = device();
  if (generation != d.generation || !d.renderer) return;
  TexturePages& tp = pages();
  // Quads of the frame being asked for may still use it: then it goes once they are queued.
  if (sharedPage >= 0) {
    if (!frameInProgress()) giveBackRoom({tex, sharedPage, sharedShelf, sharedX, sharedW});
    else tp.freeLater.push_back({tex, sharedPage, sharedShelf, sharedX, sharedW});
  } else if (owned && tex) {
    if (keepForRecording(tex)) return;
    if (!frameInProgress()) {
      // Pixels still to come for it are not uploaded.
      std::erase_if(tp.uploads, [&](const TexturePages::Upload& u) { return u.tex == tex; });
      SDL_DestroyTexture(tex);
    } else {
      tp.destroyLater.push_back(tex);
    }
  }
}

TexturePtr createTexture(int w, int h, const uint32_t* argb) { return ownTexture(w, h, argb, nullptr); }

TexturePtr createAtlasTexture(int w, int h, const uint32_t* argb) { return atlasTexture(w, h, argb, nullptr); }

namespace detail {
namespace {

// A room on a page of the list whose rooms are given back (shared or reusable
// atlas pages). The padding holds the picture's edge texels repeated (filtering
// at its edges reads what a clamped texture of its own would) or, with
// clearPadding, transparent texels (as around a picture on an atlas page).
TexturePtr roomTexture(std::vector<SharedPage>& list, int maxPages, bool clearPadding, int w, int h, const uint32_t* argb,
                       bool opaque) {
  if (!device().renderer || w <= 0 || h <= 0) return nullptr;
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
  for (size_t p = 0; p < list.size() && pi < 0; ++p) {
    SharedPage& page = list[p];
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
    if (static_cast<int>(list.size()) >= maxPages) return createTexture(w, h, argb);
    SDL_Texture* t = newPage();
    if (!t) return createTexture(w, h, argb);
    list.push_back({});
    SharedPage& page = list.back();
    page.tex = t;
    page.shelves.push_back({0, shelfH, {{0, kPageSize}}});
    page.nextY = shelfH;
    pi = static_cast<int>(list.size()) - 1;
    si = 0;
    takeFrom(page, 0);
  }
  SharedPage& page = list[static_cast<size_t>(pi)];
  const int y = page.shelves[static_cast<size_t>(si)].y;
  std::vector<uint32_t> block(static_cast<size_t>(ew) * eh, 0);
  for (int by = 0; by < eh; ++by) {
    const int sy = by - kPad;
    if (clearPadding) {
      if (sy < 0 || sy >= h) continue;
      std::copy_n(argb + static_cast<size_t>(sy) * w, w, block.data() + static_cast<size_t>(by) * ew + kPad);
      continue;
    }
    const int cy = std::clamp(sy, 0, h - 1);
    for (int bx = 0; bx < ew; ++bx)
      block[static_cast<size_t>(by) * ew + bx] = argb[static_cast<size_t>(cy) * w + std::clamp(bx - kPad, 0, w - 1)];
  }
  SDL_Rect r{x, y, ew, eh};
  SDL_UpdateTexture(page.tex, &r, block.data(), ew * 4);
  auto tex = makeTexture(page.tex, w, h, x + kPad, y + kPad, kPageSize, kPageSize, false, opaque);
  tex->sharedPage = pi;
  tex->sharedShelf = si;
  tex->sharedX = x;
  tex->sharedW = ew;
  return tex;
}

}  // namespace

TexturePtr createReusableAtlasTexture(int w, int h, const uint32_t* argb) {
  if (w > kMaxAtlasSide || h > kMaxAtlasSide) return createTexture(w, h, argb);  // as on the atlas
  // Opaque or not, as a picture on an atlas page: drawn the same way.
  return roomTexture(pages().reusable, kMaxReusablePages, true, w, h, argb, false);
}

}  // namespace detail

TexturePtr createSharedTexture(int w, int h, const uint32_t* argb) {
  if (!device().renderer || w <= 0 || h <= 0) return nullptr;
  return roomTexture(pages().shared, kMaxSharedPages, false, w, h, argb, allOpaque(w, h, argb));
}

const Texture* white() { return pages().white.get(); }
size_t sharedPageCount() { return pages().shared.size(); }

}  // namespace vt::gfx
