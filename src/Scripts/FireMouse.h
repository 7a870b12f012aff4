#pragma once
// The weapon range's weapon input. Each press during play uses the selected
// weapon ("weapon" in the preference store, read anew every time): thrown
// blades, bombs and rockets are spawned at the pointer, and the six guns are
// placed at the pointer and fired by their patterns (single shots, three-shot
// volleys, automatic fire with magazines and reloads, the bubble gun). It also
// holds the level bar and the level-won face that every hit uses.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Sequence.h"
#include "platform/render/Sprite.h"

class FireMouse : public vt::Component {
  VT_COMPONENT(FireMouse)

  vt::EntityRef Player;                  // the target; its child 5 is the aim point
  vt::Sprite GameOverFace;               // put on the target's face when a level is won
  vt::EntityRef Store;                   // the weapon store panel (slides along local x)
  vt::EntityRef Bullet;                  // bullet template
  std::vector<vt::EntityRef> WeaponList; // one template per weapon 0..17
  std::vector<vt::EntityRef> MagList;    // magazines: 0 pistol, 1 for 13 and 16, 2 for 14 and 15
  vt::EntityRef Slider;                  // the level bar
  vt::EntityRef Gun;                     // the gun of weapons 12..17, while one is placed
  vt::EntityRef Bomb;                    // a bomb held under the pointer until release
  vt::EntityRef BubbleGun;               // the bubble gun, which follows the pointer
  vt::Vec3 offset{};                     // held entity minus the pointer world point
  // A press may use the weapon. Process-wide: armed by every release during play.
  static inline bool IsFire = false;
  int bulletCnt = 0;                     // shots since the last reload, all guns together
  int cnt = 0;                           // presses during play
  bool IsGunRight = false;               // the pointer is left of the aim point
  float angleGL = 0;                     // degrees from the pointer world point to the aim point
  vt::Vec3 directionGL{};                // unit vector from the gun to the aim point
  bool IsFireCreat = false;              // the pointer is held

  void Update() override;

  // Turns the gun toward the aim point and refreshes directionGL.
  void LookUpCheck();
  // The launch sound of the selected weapon.
  void SoundPlay();
  // Places the one gun at the pointer and fires it by its pattern (weapons 12..17).
  void GunFire(int GunNumber);
  // Weapon 12: one bullet per press, six per magazine.
  void BulletCreat(vt::Vec3 mousePosition, vt::Vec3 direction);
  // Weapon 13: three bullets per press, six presses per magazine.
  void BulletCreat_3(vt::Vec3 mousePosition, vt::Vec3 direction);
  // Weapons 14..16: automatic fire while the pointer is held, for the life of
  // the gun it was started for (one sequence per gun).
  vt::Sequence WeaponCreat(vt::Vec3 mousePosition, vt::Vec3 direction);
  // Ends weapon 13's reload (scheduled as "MagShow").
  void MagShow();

  // The pointer's world point (depth 0, through the main camera).
  vt::Vec3 PointerWorld() const;
  // The world position of the target's aim point (its child 5).
  vt::Vec3 AimPoint() const;
  // The value of a level bar entity, and lowering it (the bar clamps at 0).
  static float BarValue(const vt::EntityRef& bar);
  static void LowerBar(const vt::EntityRef& bar, float amount);
  // Puts the level-won face on the target's face (its child 0).
  void ShowWonFace(const vt::EntityRef& target) const;

  // Puts the process-wide flag back as it is when the program starts (tests).
  static void resetStatics() { IsFire = false; }

  static constexpr float kSpawnDepth = 10;  // weapons are spawned at this z
  static constexpr float kMagPush = 1000;   // force on a dropped magazine

 private:
  vt::Entity* Spawn(vt::Entity* source, vt::Vec3 at);
  vt::Entity* Template(int weapon) const;
  void Dispatch(int weapon, vt::Vec3 p);
  void Face(vt::Vec3 p, vt::Vec3 a);
  void TurnGun(float degrees);
  void FireOne(float k);
  void FireVolley(int bullets);
  void PlaceBubbleGun(vt::Vec3 p);
  void DropMagazine(int mag, bool mirror, float rotation, float s);
  vt::Entity* DrawnMagazine() const;
};
