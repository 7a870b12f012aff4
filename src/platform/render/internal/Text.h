#pragma once
// Fonts for the backend's text: DejaVu Sans looked up by fontconfig in the
// background, opened through SDL_ttf per pixel size. Private to the render sources.
#include <SDL2/SDL_ttf.h>

#include <array>
#include <future>
#include <map>
#include <string>

namespace vt::gfx::detail {

struct Fonts {
  bool inited = false;
  std::string file[2];
  std::map<std::pair<int, bool>, TTF_Font*> open;
  // Started when the window opens, so that the look-up runs beside the rest of the start.
  std::shared_future<std::array<std::string, 2>> files;
  ~Fonts();  // fonts still open at exit (a renderer that was never closed) are closed
};

// Fonts are opened for the renderer in use and closed with it.
void closeFonts();

}  // namespace vt::gfx::detail
