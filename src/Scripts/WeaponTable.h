#pragma once
// The weapon range's weapons, one row each, in store order: row i is weapon i,
// the value of the "weapon" preference. What a press does, what it spawns, what
// a hit takes and pays, its sounds, magazine and timing are read from here by
// FireMouse, MoveTarget, MoveBullet, BubbleDetect and HomePanel. A new weapon
// is a new row, plus its template in FireMouse.WeaponList and its store box.
#include <span>

class SoundController;

namespace weapons {

// How the weapon is used.
enum class Kind {
  Blade,      // thrown at the target; sticks in the part it hits
  Bomb,       // held at the pointer until release; blasts once it falls
  Rocket,     // launched at the target; explodes on its first contact
  Pistol,     // gun: one shot per press
  Burst,      // gun: one volley per press; the drawn magazine is out during a reload
  Automatic,  // gun: shoots on its own clock while the pointer is held
  Bubble,     // gun: follows the pointer and blows bubbles while it is held
};

// What a press (thrown weapons) or a shot (guns) puts into the world.
enum class Spawn {
  Template,  // copies of the weapon's own template (FireMouse.WeaponList)
  Bullets,   // copies of FireMouse.Bullet from the gun's muzzle
  Bubbles,   // the particles of the gun's emitter
};

using Sound = void (SoundController::*)();

struct Weapon {
  Kind kind;
  Spawn spawns;
  int count;             // copies per press, or bullets per shot (fanned one world unit apart)
  bool followsPointer;   // a held bomb moves with the pointer until release
  bool turnsToAim;       // the gun turns toward the aim point every frame, not only at a press
  Sound launch;          // at every press that uses the weapon
  Sound impact;          // a thrown object touching a body part; for a bomb, its blast
  Sound shot;            // guns: with each volley or automatic shot
  float bar;             // taken from the level bar per hit
  int coins;             // paid per hit ...
  int hitsPerPay;        // ... once every this many hits
  int magazine;          // shots (volleys) per magazine; 0: no magazine
  int magTemplate;       // the FireMouse.MagList entry dropped at a reload; -1: none
  float interval;        // automatic: seconds between shots; 0: one shot per press
  float reloadPause;     // seconds before an automatic gun shoots again or a burst gun's magazine is back
  float push;            // bullets: force on the part hit, along the bullet's down vector
  bool everyHitSounds;   // bullets: each hit plays the hit sound, not one in four
  float weight;          // how heavy a hit looks (HitFeedback), 0 (a bubble) to 1 (a blast)
  int price;             // store price in coins
};

// Every weapon, in store order.
std::span<const Weapon> All();
// The row of weapon `index`, or null outside the table.
const Weapon* Find(int index);
// The row of the weapon chosen now (the "weapon" preference), or null.
const Weapon* Chosen();
// Whether weapon `index` exists and is of `kind`.
bool Is(int index, Kind kind);
// The first row of `kind` (the plainest weapon of that kind: the table lists
// each kind from its plainest up); the first row when there is none.
const Weapon& FirstOf(Kind kind);
// A gun: placed at the pointer and fired by its pattern.
inline bool IsGun(const Weapon& w) { return w.kind != Kind::Blade && w.kind != Kind::Bomb && w.kind != Kind::Rocket; }
// The chosen weapon's row when it is of `kind`, else FirstOf(kind): the rules
// of a kind's projectile or pattern when it outlives a change of weapon.
const Weapon& ChosenOr(Kind kind);
// Plays `sound` on the sound controller, if there is one and the sound is set.
void Play(Sound sound);

}  // namespace weapons
