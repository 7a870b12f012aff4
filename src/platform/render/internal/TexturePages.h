#pragma once
// Where textures live: a texture of their own, a room on an atlas page that is
// never reused while the renderer lives (pictures), or a room on a shared page
// that is given back when the texture goes (text that changes). Private to the
// render sources.
#include <SDL2/SDL.h>

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "platform/render/internal/Backend.h"

namespace vt::gfx::detail {

// A shared page, in shelves of free spans.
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

struct TexturePages {
  // Atlas pages, filled shelf by shelf.
  struct Page {
    SDL_Texture* tex = nullptr;
    int x = 0, y = 0, shelfH = 0;
  };
  std::vector<Page> pages;
  std::vector<SharedPage> shared;
  std::vector<SharedPage> reusable;  // rooms given back, padded transparent as on atlas pages
  TexturePtr white;
  // Freed while quads of the frame being asked for may still use them.
  std::vector<SDL_Texture*> destroyLater;
  struct Room {
    SDL_Texture* tex;  // the page
    int page, shelf, x, w;
  };
  std::vector<Room> freeLater;
  uint64_t serial = 0;  // the last picture's (never reset: tells pictures of every renderer apart)
  // Pictures placed before their pixels were made: uploaded before the frame is drawn.
  struct Upload {
    SDL_Texture* tex;
    SDL_Rect r;
    bool own;                      // a texture of its own: its opacity is known once uploaded
    std::weak_ptr<Texture> owner;  // (own textures)
    std::shared_future<std::vector<uint32_t>> px;
  };
  std::vector<Upload> uploads;
  // Own textures uploaded by the last uploadPlaced() and whether they are opaque.
  std::vector<std::pair<SDL_Texture*, bool>> uploadedOpaque;
};

// As createAtlasTexture (drawn the same way: transparent around it, never taken
// as opaque), on a page whose room is given back when the texture goes: for
// pictures that come and go, such as those of a size that is changing.
TexturePtr createReusableAtlasTexture(int w, int h, const uint32_t* argb);

// Pixels being made on another thread.
using PixelsLater = std::shared_future<std::vector<uint32_t>>;
// As createAtlasTexture, placed now with pixels that are uploaded before the
// frame is drawn (while they are made, the rest of the frame is asked for).
TexturePtr createAtlasTextureLater(int w, int h, PixelsLater px);
// Whether the picture's pixels are still to come (its opacity is not known yet).
bool placedLater(const Texture& t);
// Uploads the pixels of every picture placed before they were made (waiting
// for them); false when there were none.
bool uploadPlaced();

// The white texture for plain rectangles, made when the renderer opens.
void makeWhite();
// Every page and texture waiting to be destroyed, destroyed (the renderer is closing).
void closePages();
// What was freed during the frame can go now that its quads are queued.
void releaseFreed();

}  // namespace vt::gfx::detail
