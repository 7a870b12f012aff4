#pragma once
// The weapon range for the weapon, target and gift tests: the real scene in
// play with a chosen weapon, pointer input given in world units, and a small
// target of loose blocks for measuring pushes and masses exactly.
#include <functional>
#include <string>
#include <vector>

#include "Scripts/FireMouse.h"
#include "Scripts/HomePanel.h"
#include "Scripts/UIManage.h"
#include "ScreenScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Slider.h"
#include "support/TestWorld.h"

namespace sandbox_test {

// Pointer events at world points, applied in the input phase of the next frame.
class WorldPointer : public vt::EngineSystem {
 public:
  WorldPointer() { vt::Engine::get().addSystem(this, 1); }
  ~WorldPointer() override { vt::Engine::get().removeSystem(this); }
  void down(vt::Vec2 p) { next_.push_back([p] { vt::Input::pointerDown(screen(p)); }); }
  void move(vt::Vec2 p) { next_.push_back([p] { vt::Input::pointerMove(screen(p)); }); }
  void up(vt::Vec2 p) { next_.push_back([p] { vt::Input::pointerUp(screen(p)); }); }
  void input() override {
    for (auto& f : next_) f();
    next_.clear();
  }
  static vt::Vec2 screen(vt::Vec2 world) {
    vt::Camera* cam = vt::Camera::main();
    const vt::Vec3 s = cam ? cam->WorldToScreenPoint({world.x, world.y, 0}) : vt::Vec3{world.x, world.y, 0};
    return {s.x, s.y};
  }

 private:
  std::vector<std::function<void()>> next_;
};

// Live entities (not being removed) that pass a test.
inline int countLive(const std::function<bool(vt::Entity&)>& pass) {
  int n = 0;
  vt::World::get().forEachEntity([&](vt::Entity& e) {
    if (e.isLive() && !e.removalPending() && pass(e)) ++n;
  });
  return n;
}
inline int countNamed(const std::string& name) {
  return countLive([&](vt::Entity& e) { return e.name == name; });
}
inline int countTagged(const std::string& tag) {
  return countLive([&](vt::Entity& e) { return e.tag == tag && !e.isTemplate(); });
}

// The play-state flags and the fire flag as the program starts.
inline void resetFlags() {
  UIManage::resetStatics();
  FireMouse::resetStatics();
}

// Everything a weapon test touches, on a fresh engine.
struct RangeBase {
  vt::test::TestWorld w;
  WorldPointer pointer;

  ~RangeBase() { resetFlags(); }
  FireMouse& fire() { return *vt::OnMainCamera<FireMouse>(); }
  UIManage& ui() { return *vt::OnMainCamera<UIManage>(); }
  vt::Slider& bar() { return *fire().Slider->GetComponent<vt::Slider>(); }
  void setBar(float v) { bar().setValue(v); }
  static int coins() { return vt::Prefs::GetInt("coins"); }
  static int level() { return vt::Prefs::GetInt("level"); }
  vt::Entity& part(const std::string& name) { return *w.entity(name); }
  vt::Rigidbody2D& body(const std::string& name) { return *part(name).GetComponent<vt::Rigidbody2D>(); }
  vt::Vec2 aim() { return fire().AimPoint().xy(); }
  // A press and release on the same spot, one frame each.
  void tap(vt::Vec2 p) {
    pointer.down(p);
    w.frames(1);
    pointer.up(p);
    w.frames(1);
  }
  // A copy of a template placed at a world point (its z kept).
  vt::Entity* spawn(const vt::EntityRef& source, vt::Vec2 at) {
    vt::Entity* e = vt::World::get().instantiate(*source);
    e->setPosition({at.x, at.y, e->position().z});
    return e;
  }
};

// The real weapon range scene, straight in play (as after a retry) with one
// weapon selected and owned, 100 coins, level 1, and the fire flag armed.
struct Range : RangeBase {
  explicit Range(int weapon, bool armed = true) {
    resetFlags();
    vt::Prefs::SetInt("info", 1);
    vt::Prefs::SetInt("info2", 1);
    vt::Prefs::SetInt("my_weapon0", 1);
    vt::Prefs::SetInt("my_weapon" + std::to_string(weapon), 1);
    vt::Prefs::SetInt("weapon", weapon);
    vt::Prefs::SetInt("coins", 100);
    vt::Prefs::SetInt("level", 1);
    UIManage::RetryInt = 1;
    UIManage::IsGamePlay = true;
    useSandboxScene();
    loaded = vt::SceneManager::loadNow(0);
    w.frames(1);
    FireMouse::IsFire = armed;
  }
  bool loaded = false;
  // An empty spot left of the standing target, clear of its parts and of the UI.
  static constexpr vt::Vec2 kBeside{-2.0f, 0.8f};
};

// A target of loose blocks (no gravity, no joints) named "Player": children
// "P0".."Pn" tagged "body", one per mass, one unit apart along y = 0 from
// x = -2.5; masses set by hand. The camera holds FireMouse (with a bullet, a
// bomb as weapon 6 and the level bar) and UIManage; ClickAndDrag sits on the target.
inline std::string blocksScene(const std::vector<float>& masses) {
  std::string parts;
  for (size_t i = 0; i < masses.size(); ++i) {
    if (i) parts += ",";
    parts += R"({"name": "P)" + std::to_string(i) + R"(", "tag": "body", "position": [)" +
             std::to_string(-2.5 + static_cast<double>(i)) + R"(, 0, 0], "components": [
      {"type": "SpriteRenderer"},
      {"type": "Rigidbody2D", "gravityScale": 0, "mass": )" + std::to_string(masses[i]) + R"(},
      {"type": "BoxCollider2D", "size": [0.6, 0.6]}]})";
  }
  return R"({"templates": [
    {"name": "Bullet", "components": [
      {"type": "Rigidbody2D", "bodyType": "kinematic", "gravityScale": 0},
      {"type": "BoxCollider2D", "size": [0.3, 0.1]}, {"type": "MoveBullet"}],
     "children": [{"name": "Trail", "active": false}]},
    {"name": "Bomb", "tag": "bomb", "components": [
      {"type": "SpriteRenderer"},
      {"type": "Rigidbody2D", "bodyType": "kinematic", "gravityScale": 0},
      {"type": "CircleCollider2D", "radius": 0.2, "isTrigger": true}, {"type": "MoveTarget"}],
     "children": [{"name": "Blast", "active": false}]}
  ],
  "entities": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [
      {"type": "Camera", "orthographicSize": 5},
      {"type": "UIManage", "GameOverPanel": "/Canvas/Over", "BGLIst": ["sandbox/bg/bg1"]},
      {"type": "FireMouse", "Player": "/Player", "Bullet": "@Bullet", "Slider": "/Canvas/Bar",
       "GameOverFace": "sandbox/ragdoll/face_won",
       "WeaponList": ["@Bomb", "@Bomb", "@Bomb", "@Bomb", "@Bomb", "@Bomb", "@Bomb"]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider", "value": 1}]},
      {"name": "Over", "active": false, "components": [{"type": "RectTransform"}]}]},
    {"name": "Player", "components": [{"type": "ClickAndDrag"}], "children": [)" +
         parts + R"(]}
  ]})";
}

struct Blocks : RangeBase {
  explicit Blocks(const std::vector<float>& masses, int weapon = -1) {
    resetFlags();
    vt::Prefs::SetInt("weapon", weapon);
    vt::Prefs::SetInt("coins", 100);
    vt::Prefs::SetInt("level", 1);
    vt::Prefs::SetInt("my_weapon0", 1);
    UIManage::RetryInt = 1;
    UIManage::IsGamePlay = true;
    loaded = w.loadScene(blocksScene(masses), "blocks.json");
    w.frames(1);
    FireMouse::IsFire = true;
  }
  bool loaded = false;
};

}  // namespace sandbox_test
