#pragma once
// The GL device behind the backend: the SDL window, its GL renderer and the
// blend mode every texture is drawn with. Private to the render sources.
#include <SDL2/SDL.h>

#include <cstdint>

namespace vt::gfx::detail {

struct Device {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Textures hold premultiplied pixels: source one, destination one minus source alpha.
  SDL_BlendMode premultiplied{};
  uint64_t generation = 1;  // raised when the renderer goes away
  bool hidden = false;      // offscreen: nothing shows a frame, present() waits until it is drawn
  void (*glFinish)() = nullptr;
};

// Makes a texture of the device's format that draws premultiplied and filtered
// (null when the renderer refuses).
SDL_Texture* newDeviceTexture(int w, int h);

}  // namespace vt::gfx::detail
