#pragma once
// The window's drawable size in pixels and the play area inside it; kept up to
// date by the window system.
//
// A program may set the widest shape its screens are laid out for (a portrait
// game: 9 / 16). On a window wider than that, the play area is the centred
// rectangle of that shape at the window's full height, and the sides around it
// are filled by the renderer. width() and height() are the play area's: the
// camera, the UI canvases and pointer positions all work in it, with the origin
// at its top left, so every screen looks and maps input the same at any window
// shape. Without a limit the play area is the whole window.
#include <cmath>

#include "platform/core/Service.h"

namespace vt {

// The window's sizes in use, owned by the runtime.
struct ScreenService : Service<ScreenService> {
  int width, height, windowW, windowH;
  int areaX = 0, areaY = 0;
  float maxAspect = 0;
  ScreenService();
};

struct Screen {
  static constexpr int kReferenceWidth = 540;
  static constexpr int kReferenceHeight = 960;
  // The play area.
  static int width() { return st().width; }
  static int height() { return st().height; }
  // Where the play area starts in the window, in window pixels.
  static int areaX() { return st().areaX; }
  static int areaY() { return st().areaY; }
  // The whole window.
  static int windowWidth() { return st().windowW; }
  static int windowHeight() { return st().windowH; }
  // Whether the play area leaves sides of the window to fill.
  static bool letterboxed() { return st().width != st().windowW || st().height != st().windowH; }
  // Sets the window's size; the play area follows.
  static void setSize(int w, int h) {
    st().windowW = w > 0 ? w : 1;
    st().windowH = h > 0 ? h : 1;
    layout();
  }
  // The widest play area, width over height; 0 or less: the whole window.
  static void setMaxAspect(float a) {
    st().maxAspect = a;
    layout();
  }

 private:
  static ScreenService& st() { return ScreenService::current(); }
  static void layout() {
    ScreenService& s = st();
    s.width = s.windowW;
    s.height = s.windowH;
    s.areaX = s.areaY = 0;
    if (s.maxAspect > 0 && float(s.windowW) > float(s.windowH) * s.maxAspect + 0.5f) {
      s.width = static_cast<int>(std::lround(float(s.windowH) * s.maxAspect));
      if (s.width < 1) s.width = 1;
      s.areaX = (s.windowW - s.width) / 2;
    }
  }
};

inline ScreenService::ScreenService()
    : width(Screen::kReferenceWidth),
      height(Screen::kReferenceHeight),
      windowW(Screen::kReferenceWidth),
      windowH(Screen::kReferenceHeight) {}

}  // namespace vt
