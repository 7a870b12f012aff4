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

namespace vt {

struct Screen {
  static constexpr int kReferenceWidth = 540;
  static constexpr int kReferenceHeight = 960;
  // The play area.
  static int width() { return width_; }
  static int height() { return height_; }
  // Where the play area starts in the window, in window pixels.
  static int areaX() { return areaX_; }
  static int areaY() { return areaY_; }
  // The whole window.
  static int windowWidth() { return windowW_; }
  static int windowHeight() { return windowH_; }
  // Whether the play area leaves sides of the window to fill.
  static bool letterboxed() { return width_ != windowW_ || height_ != windowH_; }
  // Sets the window's size; the play area follows.
  static void setSize(int w, int h) {
    windowW_ = w > 0 ? w : 1;
    windowH_ = h > 0 ? h : 1;
    layout();
  }
  // The widest play area, width over height; 0 or less: the whole window.
  static void setMaxAspect(float a) {
    maxAspect_ = a;
    layout();
  }

 private:
  static void layout() {
    width_ = windowW_;
    height_ = windowH_;
    areaX_ = areaY_ = 0;
    if (maxAspect_ > 0 && float(windowW_) > float(windowH_) * maxAspect_ + 0.5f) {
      width_ = static_cast<int>(std::lround(float(windowH_) * maxAspect_));
      if (width_ < 1) width_ = 1;
      areaX_ = (windowW_ - width_) / 2;
    }
  }
  static inline int width_ = kReferenceWidth;
  static inline int height_ = kReferenceHeight;
  static inline int windowW_ = kReferenceWidth;
  static inline int windowH_ = kReferenceHeight;
  static inline int areaX_ = 0, areaY_ = 0;
  static inline float maxAspect_ = 0;
};

}  // namespace vt
