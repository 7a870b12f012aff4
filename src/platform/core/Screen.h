#pragma once
// The window's drawable size in pixels; kept up to date by the window system.
namespace vt {

struct Screen {
  static constexpr int kReferenceWidth = 540;
  static constexpr int kReferenceHeight = 960;
  static int width() { return width_; }
  static int height() { return height_; }
  static void setSize(int w, int h) { width_ = w > 0 ? w : 1; height_ = h > 0 ? h : 1; }

 private:
  static inline int width_ = kReferenceWidth;
  static inline int height_ = kReferenceHeight;
};

}  // namespace vt
