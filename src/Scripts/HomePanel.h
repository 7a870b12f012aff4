#pragma once
// The weapon range's home controls: the weapon store that slides in from the
// side, buying and choosing the 18 weapons, the first-run hints, the sound
// toggle, the 200-coin button and the gift countdown with its gift weapons.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Sequence.h"
#include "platform/render/Sprite.h"

class FireMouse;

class HomePanel : public vt::Component {
  VT_COMPONENT(HomePanel)

  vt::EntityRef Store;                      // the store panel, moved along its local x
  FireMouse* fireMouse = nullptr;           // fetched from the main camera at every selection
  std::vector<vt::EntityRef> GiftWepList;   // the three gift weapon templates
  std::vector<vt::EntityRef> ItemBox;       // box i belongs to weapon i
  std::vector<vt::Sprite> ItemBoxImage;     // [0] owned, [1] not yet bought
  std::vector<vt::Sprite> SoundImage;       // [0] sound on, [1] sound off
  int Wep_0_X_POS = -15;                    // x of the next copy of a gift volley
  vt::EntityRef GiftBord;                   // countdown board; child 0 is its label
  vt::EntityRef Sound;                      // the sound toggle button
  bool IsGift = true;                       // a gift may be claimed now
  int second = 60;                          // seconds left in the current minute
  bool Second0 = false;                     // the countdown is in its last minute
  std::vector<vt::EntityRef> Bords;         // hint boards
  std::vector<vt::EntityRef> Errows;        // hint arrows
  std::vector<vt::EntityRef> Contents;
  int cnt = 0;                              // 1 once the first countdown started in this scene

  // Where the store panel stands open and closed, and how long it slides.
  static constexpr float kStoreOpenX = -1160;
  static constexpr float kStoreClosedX = 0;
  static constexpr float kStoreSlide = 0.5f;

  void Start() override;
  void Update() override;

  void OpenStore();
  void CloseStore();
  // An item box: buys weapon Index when it is not owned and affordable, else selects it.
  void SelectPlayer(int Index);
  // The gift button: claims a ready gift.
  void GiftCreat();
  void SoundON_OFF();
  // The 200-coin button.
  void ADS_2X();

  // Price of a weapon in coins; 0 outside 0..17.
  int WeaponPrise(int Index);
  // One tick of the gift countdown (repeated every second as "TimerCount").
  void TimerCount();
  // Spawns the claimed gift: one gift weapon, or a volley of 15.
  vt::Sequence WeaponCreat();

 private:
  void RedrawItemBoxes();
  void DropHeldGun();
  void StartCountdown();
  void SlideStore(float x);
  void showBoard(const std::vector<vt::EntityRef>& list, size_t i, bool on);
};
