#pragma once
// A small UI for the UI tests: a panel with buttons, a corner badge, a scroll
// view with items, and a component whose methods the buttons call.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace vt::test {

// Calls made by buttons, in order: "Hit", "HitInt 3", "HitText knife".
class ClickLog : public Component {
  VT_COMPONENT(ClickLog)
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void HitInt(int v) { calls.push_back("HitInt " + std::to_string(v)); }
  void HitText(std::string s) { calls.push_back("HitText " + s); }
};

// Records what game code sees in its frame tick when the pointer goes down.
class PressProbe : public Component {
  VT_COMPONENT(PressProbe)
  int downs = 0;
  std::string selectedAtDown;  // name of the selected control, "" for none
  bool overUiAtDown = false;
  void Update() override;
};

// Feeds pointer events in the input phase of the next frame.
class PointerFeed : public EngineSystem {
 public:
  PointerFeed() { Engine::get().addSystem(this, 1); }
  ~PointerFeed() override { Engine::get().removeSystem(this); }
  void down(Vec2 p) { next_.push_back([p] { Input::pointerDown(p); }); }
  void move(Vec2 p) { next_.push_back([p] { Input::pointerMove(p); }); }
  void up(Vec2 p) { next_.push_back([p] { Input::pointerUp(p); }); }
  void input() override {
    for (auto& f : next_) f();
    next_.clear();
  }

 private:
  std::vector<std::function<void()>> next_;
};

// The scene text; at 540 x 960 (canvas scale 0.5):
//   Play   x 195..345, y 200..260   (onClick HitInt 3; a label on it takes no hits)
//   Off    x 195..345, y 325..385   (not interactable)
//   Panel  x  70..470, y 130..430
//   Corner x 440..540, y   0..50
//   Scroll x 120..420, y 580..780, Item0 y 590..665, Item2 y 805..880 (clipped away)
extern const char* const kUiScene;

}  // namespace vt::test
