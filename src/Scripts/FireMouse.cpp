/*
 * Turns pointer presses into weapon use while a level is being played. Update refreshes the aim
 * values, moves whatever is held and, on a press, passes the chosen weapon to Dispatch, which
 * spawns a thrown piece or calls GunFire. GunFire keeps one placed Gun and picks the pattern:
 * pistol and burst fire on the press itself, while an automatic gun fires from the WeaponCreat
 * sequence started when it is made. The bullet patterns share bulletCnt and all shoot through
 * FireVolley.
 */
#include "Scripts/FireMouse.h"

#include <cmath>
#include <string>

#include "Scripts/SoundController.h"
#include "Scripts/UIManage.h"
#include "Scripts/WeaponTable.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"

using namespace vt;
using weapons::Kind;
using weapons::Weapon;

VT_REGISTER(FireMouse) {
  t.field("Player", &FireMouse::Player)
      .field("GameOverFace", &FireMouse::GameOverFace)
      .field("Store", &FireMouse::Store)
      .field("Bullet", &FireMouse::Bullet)
      .field("WeaponList", &FireMouse::WeaponList)
      .field("MagList", &FireMouse::MagList)
      .field("Slider", &FireMouse::Slider)
      .field("bulletCnt", &FireMouse::bulletCnt)
      .field("cnt", &FireMouse::cnt)
      .method("MagShow", &FireMouse::MagShow)
      .method("LookUpCheck", &FireMouse::LookUpCheck)
      .method("SoundPlay", &FireMouse::SoundPlay)
      .method("GunFire", &FireMouse::GunFire);
}

namespace {

int weapon() { return Prefs::GetInt("weapon"); }
SoundController* sound() { return SoundController::Instance; }
float angleTo(Vec3 from, Vec3 to) { return std::atan2(to.y - from.y, to.x - from.x) * kRad2Deg; }
void show(Entity* e, bool on) {
  if (e) e->SetActive(on);
}
// Children are found by index, so their order in the templates is a contract. On a gun, 0 is the
// side shown facing right, 1 the muzzle, 2 the side shown facing left, 3 the magazine socket (the
// particle emitter on the bubble gun), and 4 is switched on with each bullet.
Entity* child(const EntityRef& e, size_t i) { return e ? e->GetChild(i) : nullptr; }

}  // namespace

// ---------------------------------------------------------------- frame step

void FireMouse::Update() {
  if (UIManage::IsGameOver || !UIManage::IsGamePlay) return;
  const bool down = Input::GetMouseButtonDown(0);
  const bool up = Input::GetMouseButtonUp(0);

  // While a UI object is selected, a press neither fires nor moves anything held; only the arming
  // of IsFire at the end still happens.
  if (!EventSystem::currentSelectedGameObject()) {
    if (down) {
      IsFireCreat = true;
      if (Gun && weapons::Is(weapon(), Kind::Bubble)) {
        if (auto* ps = child(Gun, 3) ? child(Gun, 3)->GetComponent<ParticleSystem>() : nullptr) ps->Play();
        if (sound()) sound()->OnFireSound("start");
      }
    } else if (up) {
      IsFireCreat = false;
      if (Gun && weapons::Is(weapon(), Kind::Bubble)) {
        if (auto* ps = child(Gun, 3) ? child(Gun, 3)->GetComponent<ParticleSystem>() : nullptr) ps->Stop();
        if (sound()) sound()->OnFireSound("stop");
      }
    }

    const Weapon* chosen = weapons::Find(weapon());
    if (chosen && chosen->turnsToAim) LookUpCheck();

    const Vec3 p = PointerWorld();
    const Vec3 a = AimPoint();
    // Kept fresh even without a press, because the automatic sequence drops its magazines at this
    // angle between presses.
    angleGL = angleTo(p, a);

    if (Gun) {
      IsGunRight = p.x < a.x;
      show(child(Gun, 2), !IsGunRight);
      show(child(Gun, 0), IsGunRight);
    }

    if (Bomb) {
      // offset carries the depth as well: with the pointer at depth 0 and the bomb spawned at 10,
      // it keeps the bomb at 10 while it follows.
      if (chosen && chosen->followsPointer) Bomb->setPosition(p + offset);
      if (up) {
        if (auto* col = Bomb->GetComponent<Collider2D>()) col->setTrigger(false);
        // A let-go bomb falls: its fuse arms once its body is dynamic.
        if (auto* body = Bomb->GetComponent<Rigidbody2D>()) body->setKinematic(false);
        // Forgetting the bomb ends the following, so that from here the physics alone moves it.
        Bomb = nullptr;
      }
    }

    if (BubbleGun && chosen && chosen->kind == Kind::Bubble) BubbleGun->setPosition(p + offset);

    if (down) {
      ++cnt;
      Prefs::SetInt("info2", 1);
      // Local x 0 is the store's slid-away place, so a press in the play area also closes the
      // store.
      if (Store) Tween::LocalMoveX(*Store, 0, 0.5f).SetEase(Ease::Linear);
      // Still false if no release has come during play yet, or if ClickAndDrag has claimed this
      // press to grab a body part; such a press is counted in cnt but fires nothing.
      if (IsFire) {
        SoundPlay();
        Dispatch(weapon(), p);
      }
    }
  }

  // Comes after the press handling and outside the UI test, so a release over a control arms the
  // next press too.
  if (up) IsFire = true;
}

void FireMouse::Dispatch(int w, Vec3 p) {
  const Weapon* row = weapons::Find(w);
  if (!row) return;
  if (weapons::IsGun(*row)) {
    GunFire(w);
    return;
  }
  // A weapon that is no gun removes the placed one; an automatic sequence still waiting for that
  // gun ends at its next check.
  if (Gun) Destroy(Gun.get());
  const Vec3 at{p.x, p.y, kSpawnDepth};
  if (row->kind == Kind::Bomb) {
    if (Entity* bomb = Spawn(Template(w), at)) {
      Bomb = bomb;
      offset = bomb->position() - p;
    }
    return;
  }
  // Of several copies the first lands at the pointer on every third press; the
  // others land at random places in the play area.
  for (int i = 0; i < row->count; ++i) {
    Vec3 place = at;
    // cnt has already been raised for this press and counts presses with every weapon, so the
    // first copy goes to the pointer on presses 3, 6 and 9. A weapon with a single copy lands at
    // the pointer each time.
    if (row->count > 1 && (i > 0 || cnt % 3 != 0)) {
      const int x = Random::Range(-6, 7);
      const int y = Random::Range(-5, 5);
      place = {static_cast<float>(x), static_cast<float>(y), kSpawnDepth};
    }
    Spawn(Template(w), place);
  }
}

// ---------------------------------------------------------------- helpers

Vec3 FireMouse::PointerWorld() const {
  Camera* cam = Camera::main();
  const Vec2 m = Input::mousePosition();
  return cam ? cam->ScreenToWorldPoint({m.x, m.y, 0}) : Vec3{m.x, m.y, 0};
}

// Falls back to the target's own position and then to the origin, so callers get a usable point
// without checking.
Vec3 FireMouse::AimPoint() const {
  Entity* aim = child(Player, 5);
  if (aim) return aim->position();
  return Player ? Player->position() : Vec3{};
}

float FireMouse::BarValue(const EntityRef& e) {
  auto* bar = e ? e->GetComponent<vt::Slider>() : nullptr;
  // A missing bar reads the same as an empty one, so a caller that acts on 0 must first check its
  // reference.
  return bar ? bar->value : 0;
}

void FireMouse::LowerBar(const EntityRef& e, float amount) {
  if (auto* bar = e ? e->GetComponent<vt::Slider>() : nullptr) bar->setValue(bar->value - amount);
}

void FireMouse::ShowWonFace(const EntityRef& target) const {
  if (Entity* face = target ? target->GetChild(0) : nullptr)
    if (auto* sr = face->GetComponent<SpriteRenderer>()) sr->sprite = GameOverFace;
}

Entity* FireMouse::Template(int w) const {
  // The index is tested for being negative before the cast, which would turn it into a huge
  // number.
  if (w < 0 || static_cast<size_t>(w) >= WeaponList.size() || !WeaponList[w]) {
    Log::error("FireMouse: no template in WeaponList for weapon " + std::to_string(w));
    return nullptr;
  }
  return WeaponList[w].get();
}

Entity* FireMouse::Spawn(Entity* source, Vec3 at) {
  // Lets a null from Template pass through, so a missing template spawns nothing after its error
  // is logged.
  return source ? World::get().instantiate(*source, at) : nullptr;
}

void FireMouse::TurnGun(float degrees) {
  if (!Gun) return;
  if (auto* body = Gun->GetComponent<Rigidbody2D>()) body->setRotation(degrees);
  else Gun->setEulerAngles({0, 0, degrees});
}

void FireMouse::Face(Vec3 p, Vec3 a) {
  // Equal x counts as left, just as IsGunRight is false for it in Update, so the press and the
  // frame step show the same side.
  const bool left = a.x <= p.x;
  show(child(Gun, 0), !left);
  show(child(Gun, 2), left);
}

Entity* FireMouse::DrawnMagazine() const {
  Entity* facing = child(Gun, IsGunRight ? 0 : 2);
  return facing ? facing->GetChild(0) : nullptr;
}

// ---------------------------------------------------------------- weapons

void FireMouse::LookUpCheck() {
  if (!Gun) return;
  directionGL = AimPoint() - Gun->position();
  TurnGun(std::atan2(directionGL.y, directionGL.x) * kRad2Deg);
  const float len = directionGL.length();
  // The angle above needs no unit length; only the stored direction does. With the gun right on
  // the aim point it becomes zero instead of dividing by zero.
  directionGL = len > 0.00001f ? directionGL * (1.0f / len) : Vec3{};
}

void FireMouse::SoundPlay() {
  if (const Weapon* row = weapons::Chosen()) weapons::Play(row->launch);
}

void FireMouse::GunFire(int GunNumber) {
  const Vec3 p = PointerWorld();
  const Vec3 a = AimPoint();
  const Weapon* row = weapons::Find(GunNumber);
  const auto is = [&](Kind k) { return row && row->kind == k; };
  if (!Gun) {
    Entity* tmpl = Template(weapon());
    if (!tmpl) return;
    // Gun must be set before any pattern starts: FireOne takes the muzzle from it, and WeaponCreat
    // copies it at once to know which gun it belongs to.
    Gun = World::get().instantiate(*tmpl, Vec3{p.x, p.y, kSpawnDepth});
    TurnGun(angleTo(p, a));
    Face(p, a);
    if (is(Kind::Pistol)) BulletCreat(p, directionGL);
    else if (is(Kind::Burst)) BulletCreat_3(p, directionGL);
    else if (is(Kind::Automatic)) StartSequence(WeaponCreat(p, directionGL));
    else if (is(Kind::Bubble)) PlaceBubbleGun(p);
    return;
  }
  Gun->setPosition({p.x, p.y, kSpawnDepth});
  TurnGun(angleTo(p, a));
  Face(p, a);
  Vec3 toAim = a - p;
  const float len = toAim.length();
  toAim = len > 0.00001f ? toAim * (1.0f / len) : Vec3{};
  // An automatic gun's sequence has been running since the gun was made.
  if (is(Kind::Pistol)) BulletCreat(p, toAim);
  else if (is(Kind::Burst)) BulletCreat_3(p, toAim);
  else if (is(Kind::Bubble)) PlaceBubbleGun(p);
}

void FireMouse::PlaceBubbleGun(Vec3 p) {
  // The same entity as Gun, remembered under a second name so that Update moves it with the
  // pointer between presses.
  BubbleGun = Gun;
  offset = Gun->position() - p;
}

void FireMouse::FireVolley(int bullets) {
  // The bullets of a volley aim one world unit apart (both axes), centred on the aim point.
  for (int i = 0; i < bullets; ++i) FireOne(static_cast<float>(i) - static_cast<float>(bullets - 1) / 2);
}

void FireMouse::FireOne(float k) {
  Entity* muzzle = child(Gun, 1);
  if (!muzzle || !Bullet) return;
  Entity* bullet = World::get().instantiate(*Bullet, muzzle->position());
  const Vec3 a = AimPoint();
  const Vec3 b = bullet->position();
  // k shifts the aim point diagonally, so the spread in degrees grows as the target gets nearer.
  // From the origin to an aim point at (4, 0), k = 1 gives atan2(1, 5), about 11 degrees.
  bullet->setEulerAngles({0, 0, std::atan2((a.y - b.y) + k, (a.x - b.x) + k) * kRad2Deg});
  show(bullet->GetChild(0), true);
  show(child(Gun, 4), true);
}

void FireMouse::DropMagazine(int mag, bool mirror, float rotation, float s) {
  if (mag < 0 || static_cast<size_t>(mag) >= MagList.size() || !MagList[mag]) {
    Log::error("FireMouse: no magazine template " + std::to_string(mag) + " in MagList");
    return;
  }
  Entity* copy = World::get().instantiate(*MagList[mag]);
  if (auto* sr = copy->GetComponent<SpriteRenderer>()) sr->flipX = mirror;
  if (Entity* socket = child(Gun, 3)) {
    // Parented just long enough to take the socket's place, then freed with its world position
    // kept, so the magazine does not move along with the gun.
    copy->SetParent(socket, false);
    copy->setLocalPosition({0, 0, 0});
    copy->SetParent(nullptr, true);
  }
  if (auto* body = copy->GetComponent<Rigidbody2D>()) {
    body->setRotation(rotation);
    const Vec2 up = Gun ? Gun->up() : Vec2{0, 1};
    // The sign in s makes up for the turned gun. Facing right at 0 degrees, up points up and s is
    // -1; facing left at 180 degrees, up points down and s is 1. Both push the magazine downwards.
    body->AddForce(up * (s * kMagPush));
  }
}

void FireMouse::BulletCreat(Vec3 mousePosition, Vec3) {
  const Weapon& gun = weapons::ChosenOr(Kind::Pistol);
  const Vec3 a = AimPoint();
  const bool left = a.x <= mousePosition.x;
  // A full count makes this press a reload instead of a shot: with six per magazine, presses 1 to
  // 6 fire, the 7th drops the magazine and the 8th fires. The test is >= because the count may
  // come from another gun with a larger magazine.
  if (bulletCnt >= gun.magazine) {
    bulletCnt = 0;
    if (sound()) sound()->OnReload();
    DropMagazine(gun.magTemplate, left, angleTo(mousePosition, a), left ? 1.0f : -1.0f);
    return;
  }
  ++bulletCnt;
  FireVolley(gun.count);
}

void FireMouse::BulletCreat_3(Vec3 mousePosition, Vec3) {
  const Weapon& gun = weapons::ChosenOr(Kind::Burst);
  const Vec3 a = AimPoint();
  const bool left = a.x <= mousePosition.x;
  if (bulletCnt >= gun.magazine) {
    IsFireCreat = false;
    bulletCnt = 0;
    show(DrawnMagazine(), false);
    if (sound()) sound()->OnReload();
    DropMagazine(gun.magTemplate, left, angleTo(mousePosition, a), left ? 1.0f : -1.0f);
    // The name must match the registered method; MagShow then brings back the magazine hidden
    // above.
    Invoke("MagShow", gun.reloadPause);
    return;
  }
  if (!IsFireCreat) return;
  // Counts the press, not its bullets, so a volley of three uses one of the magazine's shots.
  ++bulletCnt;
  if (weapons::Is(weapon(), Kind::Burst)) weapons::Play(gun.shot);
  FireVolley(gun.count);
}

void FireMouse::MagShow() {
  show(DrawnMagazine(), true);
  IsFireCreat = true;
}

Sequence FireMouse::WeaponCreat(Vec3, Vec3) {
  // The sequence belongs to the gun just made (a started sequence runs at once
  // up to its first wait). Once that gun is gone the sequence is over, even if
  // a new gun stands in its place by then: that gun runs its own sequence.
  // Magazine size and interval follow the chosen weapon at the start of each
  // step, and are kept while the chosen weapon is no automatic gun.
  const EntityRef mine = Gun;
  int bulletCnt0 = weapons::FirstOf(Kind::Automatic).magazine;
  float interval = weapons::FirstOf(Kind::Automatic).interval;
  for (;;) {
    if (const Weapon* now = weapons::Chosen(); now && now->kind == Kind::Automatic) {
      bulletCnt0 = now->magazine;
      interval = now->interval;
    }
    // The wait comes before the shot, so a new gun first fires one interval after it is made, and
    // after a reload this interval is added to the reload pause.
    co_await WaitSeconds{interval};
    // The gun may have been destroyed or replaced during the wait, so it is checked again before
    // anything is read from it.
    if (!mine || !(Gun == mine)) co_return;
    // Tested before IsFireCreat, so an empty magazine is changed even when the pointer is not
    // held.
    if (bulletCnt >= bulletCnt0) {
      const Weapon& gun = weapons::ChosenOr(Kind::Automatic);
      show(DrawnMagazine(), false);
      bulletCnt = 0;
      if (sound()) sound()->OnReload();
      DropMagazine(gun.magTemplate, !IsGunRight, angleGL, IsGunRight ? -1.0f : 1.0f);
      co_await WaitSeconds{gun.reloadPause};
    } else if (IsFireCreat) {
      const Weapon& gun = weapons::ChosenOr(Kind::Automatic);
      // The magazine hidden by a reload comes back here, with the first volley after it.
      show(DrawnMagazine(), true);
      ++bulletCnt;
      FireVolley(gun.count);
      // The chosen weapon can change while this gun still stands, and the sound is played only
      // while the choice is an automatic gun.
      if (weapons::Is(weapon(), Kind::Automatic)) weapons::Play(gun.shot);
    }
    if (!mine || !(Gun == mine) || UIManage::IsGameOver) co_return;
  }
}
