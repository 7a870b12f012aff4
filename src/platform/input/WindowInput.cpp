#include "platform/input/WindowInput.h"

#include <SDL2/SDL.h>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/Gfx.h"
#include "platform/render/Renderer.h"

namespace vt {
namespace {

void toggleFullscreen() {
  SDL_Window* w = gfx::window();
  if (!w) return;
  bool full = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// While the window is minimised nothing runs: the clock stands, sound pauses,
// and we wait for the window to come back.
void waitWhileMinimised() {
  SDL_Window* w = gfx::window();
  if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED)) return;
  Audio::setPaused(true);
  SDL_Event ev;
  while (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) {
    if (SDL_WaitEventTimeout(&ev, 200) && ev.type == SDL_QUIT) {
      Engine::get().quit(0);
      break;
    }
  }
  Audio::setPaused(false);
  Engine::get().resetClock();
}

bool isActionKey(SDL_Keycode k) { return k == SDLK_SPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER; }

}  // namespace

void pumpWindowEvents() {
  waitWhileMinimised();
  int ww = 0, wh = 0, dw = 0, dh = 0;
  if (gfx::window()) SDL_GetWindowSize(gfx::window(), &ww, &wh);
  gfx::outputSize(dw, dh);
  if (dw > 0 && dh > 0) Screen::setSize(dw, dh);
  // Window coordinates to drawable pixels (they differ on high-DPI screens),
  // then to the play area's pixels.
  float sx = ww > 0 ? float(dw) / ww : 1, sy = wh > 0 ? float(dh) / wh : 1;
  auto at = [&](int x, int y) { return Vec2{x * sx - Screen::areaX(), y * sy - Screen::areaY()}; };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: Engine::get().quit(0); break;
      case SDL_KEYDOWN:
        if (ev.key.repeat) break;
        if (ev.key.keysym.sym == SDLK_F11) toggleFullscreen();
        if (ev.key.keysym.sym == SDLK_F3) Input::keyDown(Input::Key::F3);
        if (ev.key.keysym.sym == SDLK_ESCAPE) Input::keyDown(Input::Key::Escape);
        if (ev.key.keysym.sym == SDLK_m) Input::keyDown(Input::Key::M);
        if (isActionKey(ev.key.keysym.sym)) Input::keyDown(Input::Key::Action);
        break;
      case SDL_KEYUP:
        if (isActionKey(ev.key.keysym.sym)) Input::keyUp(Input::Key::Action);
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          gfx::outputSize(dw, dh);
          Screen::setSize(dw, dh);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) Input::pointerDown(at(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT) Input::pointerUp(at(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEMOTION: Input::pointerMove(at(ev.motion.x, ev.motion.y)); break;
      default: break;  // finger events arrive again as mouse events: handled once, above
    }
  }
}

namespace {
// The renderer reads the window's events in the input phase.
[[maybe_unused]] const bool registered = (Renderer::setEventPump(&pumpWindowEvents), true);
}  // namespace

}  // namespace vt
