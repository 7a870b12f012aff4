#pragma once
// Pointer state of the current frame. Positions are window pixels, origin at
// the top left. Mouse, touch and input scripts all feed the one pointer.
// The runtime owns the state in use and adds it to the engine first, so each
// frame starts with this frame's presses cleared.
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Service.h"

namespace vt {

class Input : public Service<Input>, public EngineSystem {
 public:
  // The primary button went down / up during this frame; is held now.
  static bool GetMouseButtonDown(int button = 0) { return button == 0 && current().down_; }
  static bool GetMouseButtonUp(int button = 0) { return button == 0 && current().up_; }
  static bool GetMouseButton(int button = 0) { return button == 0 && current().held_; }
  static Vec2 mousePosition() { return current().pos_; }
  // Keys of the desktop conventions: pressed / released during this frame.
  // Space and Enter count as one key, the action key.
  enum class Key { Escape, F3, M, Action, Count };
  static bool GetKeyDown(Key k) { return current().keys_[static_cast<int>(k)]; }
  static bool GetKeyUp(Key k) { return current().keysUp_[static_cast<int>(k)]; }
  static void keyDown(Key k) { current().keys_[static_cast<int>(k)] = true; }
  static void keyUp(Key k) { current().keysUp_[static_cast<int>(k)] = true; }

  // Event sources.
  static void beginFrame() {
    Input& i = current();
    i.down_ = i.up_ = false;
    for (bool& k : i.keys_) k = false;
    for (bool& k : i.keysUp_) k = false;
  }
  static void pointerDown(Vec2 p) {
    Input& i = current();
    i.pos_ = p;
    i.down_ = true;
    i.held_ = true;
  }
  static void pointerUp(Vec2 p) {
    Input& i = current();
    i.pos_ = p;
    i.up_ = true;
    i.held_ = false;
  }
  static void pointerMove(Vec2 p) { current().pos_ = p; }
  // Takes this frame's press and release away from everything that reads input later
  // (an overlay that handled them). The held state and position stay.
  static void consume() {
    Input& i = current();
    i.down_ = i.up_ = false;
  }

  // The engine system: the first input step of every frame.
  void input() override { beginFrame(); }

 private:
  bool down_ = false, up_ = false, held_ = false;
  Vec2 pos_{};
  bool keys_[static_cast<int>(Key::Count)] = {};
  bool keysUp_[static_cast<int>(Key::Count)] = {};
};

}  // namespace vt
