#include "app/SandboxBot.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Scripts/FireMouse.h"
#include "Scripts/UIManage.h"
#include "Scripts/WeaponTable.h"
#include "app/Games.h"
#include "platform/core/App.h"
#include "platform/core/Prefs.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"

namespace vt {

namespace {

[[maybe_unused]] const bool registered =
    Systems::add("sandbox-bot", SandboxBot::kOrder, [](const AppConfig& cfg) -> std::unique_ptr<EngineSystem> {
      if (!cfg.bot) return nullptr;
      return std::make_unique<SandboxBot>();
    });

// The part of the view the bot presses in: inside the walls, above the floor, below the gift.
constexpr float kMinX = -2.35f, kMaxX = 2.35f, kMinY = -2.75f, kMaxY = 2.0f;
constexpr float kStandOff = 1.8f;      // beside the aim point, for what flies or fires
constexpr float kStandUp = 0.9f;       // and above it
constexpr float kDropHeight = 1.5f;    // above the aim point, for the bombs
constexpr float kStartDelay = 0.5f;    // before pressing a button of a fresh screen
constexpr float kRetryDelay = 3.6f;    // after a win: the coin shower runs 3 s
constexpr float kStoreSlide = 0.6f;    // the store panel slides in over 0.5 s

bool shown(const EntityRef& e) { return e && e->activeInHierarchy(); }

}  // namespace

SandboxBot::Grip SandboxBot::gripFor(int w) {
  const weapons::Weapon* row = weapons::Find(w);
  if (!row) return {};
  switch (row->kind) {
    case weapons::Kind::Blade: return {0.04f, 0.18f};
    case weapons::Kind::Bomb: return {0.15f, 0.35f};
    case weapons::Kind::Rocket: return {0.04f, row->count > 1 ? 0.4f : 0.25f};
    case weapons::Kind::Pistol: return {0.04f, 0.1f};
    case weapons::Kind::Burst: return {0.04f, 0.2f};
    case weapons::Kind::Automatic: return {3.5f, 0.1f};
    case weapons::Kind::Bubble: return {6.0f, 0.1f};
  }
  return {};
}

Vec2 SandboxBot::pressPoint(int w, Vec2 aim, int side) {
  Vec2 p = weapons::Is(w, weapons::Kind::Bomb) ? Vec2{aim.x, aim.y + kDropHeight}
                                               : Vec2{aim.x + side * kStandOff, aim.y + kStandUp};
  return {std::clamp(p.x, kMinX, kMaxX), std::clamp(p.y, kMinY, kMaxY)};
}

Vec2 SandboxBot::screenOf(Vec2 world) const {
  Camera* cam = Camera::main();
  if (!cam) return world;
  const Vec3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
  return {s.x, s.y};
}

// A press there reaches the weapon: no body part to grab and no UI in the way.
bool SandboxBot::usable(Vec2 world) const {
  if (Collider2D* c = Physics2D::OverlapPoint(world); c && c->entity().tag == "body") return false;
  return EventSystem::RaycastAt(screenOf(world)) == nullptr;
}

void SandboxBot::press(Vec2 world) {
  Input::pointerDown(screenOf(world));
  held_ = true;
}

void SandboxBot::release() {
  if (!held_) return;
  Input::pointerUp(Input::mousePosition());
  held_ = false;
}

void SandboxBot::input() {
  if (Games::running() != "sandbox") return;
  UIManage* ui = vt::OnMainCamera<UIManage>();
  if (!ui || !vt::OnMainCamera<FireMouse>()) {
    held_ = false;
    return;
  }
  const double now = Time::time();
  if (!(ui->handle() == scene_)) {
    // A new scene: whatever was held went with the old one.
    scene_ = ui->handle();
    sceneStart_ = now;
    nextPress_ = now + kStartDelay;
    wonAt_ = -1;
    held_ = false;
    storeOpen_ = false;
  }
  if (shown(ui->StartPanel)) {
    if (now - sceneStart_ >= kStartDelay && now >= nextClick_) {
      EventSystem::ClickBound("StartGame", std::nullopt);
      nextClick_ = now + 1;
    }
    return;
  }
  if (UIManage::IsGameOver) {
    release();
    if (wonAt_ < 0) wonAt_ = now;
    if (now - wonAt_ >= kRetryDelay && now >= nextClick_) {
      EventSystem::ClickBound("Retry", std::nullopt);
      nextClick_ = now + 1;
    }
    return;
  }
  wonAt_ = -1;
  if (!UIManage::IsGamePlay) {
    // Play opens from the store, as a player does on a first run: open it, wait
    // for it to slide in, then tap the selected weapon's box. On a fresh store
    // that buys weapon 0 with the 50 coins the game screen gives; the tap closes
    // the store again.
    release();
    if (now < nextClick_) return;
    if (!storeOpen_) {
      storeOpen_ = EventSystem::ClickBound("OpenStore", std::nullopt);
      nextClick_ = now + kStoreSlide;
      return;
    }
    EventSystem::ClickBound("SelectPlayer", Prefs::GetInt("weapon"));
    storeOpen_ = false;
    nextClick_ = now + 1;
    return;
  }
  play();
}

void SandboxBot::play() {
  FireMouse* fm = vt::OnMainCamera<FireMouse>();
  const int w = Prefs::GetInt("weapon");
  if (!weapons::Find(w)) return;
  const double now = Time::time();
  const Vec2 aim = fm->AimPoint().xy();
  // Keep to one side of the target, changing only when it comes close to that wall.
  if (side_ < 0 && aim.x - kStandOff < kMinX + 0.4f) side_ = 1;
  else if (side_ > 0 && aim.x + kStandOff > kMaxX - 0.4f) side_ = -1;
  Vec2 at = pressPoint(w, aim, side_);
  for (float lift : {0.0f, 0.6f, 1.2f, -0.6f})
    if (Vec2 p{at.x, std::clamp(at.y + lift, kMinY, kMaxY)}; usable(p)) {
      at = p;
      break;
    }
  const Grip g = gripFor(w);
  if (held_) {
    Input::pointerMove(screenOf(at));
    if (now >= releaseAt_) {
      release();
      nextPress_ = now + g.gap;
    }
  } else if (now >= nextPress_) {
    press(at);
    // A press that only arms the weapon, or only places the bubble gun, is a tap.
    const bool setUp = !FireMouse::IsFire || (weapons::Is(w, weapons::Kind::Bubble) && !fm->Gun);
    releaseAt_ = now + (setUp ? gripFor(0).hold : g.hold);
  }
}

}  // namespace vt
