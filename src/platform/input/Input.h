#pragma once
// Pointer state of the current frame. Positions are window pixels, origin at
// the top left. Mouse, touch and input scripts all feed the one pointer.
#include "platform/core/Math.h"

namespace vt {

class Input {
 public:
  // The primary button went down / up during this frame; is held now.
  static bool GetMouseButtonDown(int button = 0) { return button == 0 && down_; }
  static bool GetMouseButtonUp(int button = 0) { return button == 0 && up_; }
  static bool GetMouseButton(int button = 0) { return button == 0 && held_; }
  static Vec2 mousePosition() { return pos_; }
  // Keys of the desktop conventions: pressed / released during this frame.
  // Space and Enter count as one key, the action key.
  enum class Key { Escape, F3, M, Action, Count };
  static bool GetKeyDown(Key k) { return keys_[static_cast<int>(k)]; }
  static bool GetKeyUp(Key k) { return keysUp_[static_cast<int>(k)]; }
  static void keyDown(Key k) { keys_[static_cast<int>(k)] = true; }
  static void keyUp(Key k) { keysUp_[static_cast<int>(k)] = true; }

  // Event sources.
  static void beginFrame() {
    down_ = up_ = false;
    for (bool& k : keys_) k = false;
    for (bool& k : keysUp_) k = false;
  }
  static void pointerDown(Vec2 p) { pos_ = p; down_ = true; held_ = true; }
  static void pointerUp(Vec2 p) { pos_ = p; up_ = true; held_ = false; }
  static void pointerMove(Vec2 p) { pos_ = p; }
  // Takes this frame's press and release away from everything that reads input later
  // (an overlay that handled them). The held state and position stay.
  static void consume() { down_ = up_ = false; }
  static void reset() { down_ = up_ = held_ = false; pos_ = {}; }

 private:
  static inline bool down_ = false, up_ = false, held_ = false;
  static inline Vec2 pos_{};
  static inline bool keys_[static_cast<int>(Key::Count)] = {};
  static inline bool keysUp_[static_cast<int>(Key::Count)] = {};
};

}  // namespace vt
