/*
 * Button handlers and a one-second timer drive the store, the hints and the gift. Ownership, the
 * chosen weapon, coins and hint progress live in Prefs, so the boxes are redrawn from there.
 * SelectPlayer either chooses an owned weapon or buys it, then drops the held gun and closes the
 * store. The gift runs in a cycle: StartCountdown starts TimerCount, which sets IsGift at the end,
 * and GiftCreat uses that up, starts WeaponCreat and begins the next countdown.
 */
#include "Scripts/HomePanel.h"

#include <string>

#include "Scripts/FireMouse.h"
#include "Scripts/SoundController.h"
#include "Scripts/StoreBoxMarks.h"
#include "Scripts/UIManage.h"
#include "Scripts/WeaponTable.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"


using namespace vt;

VT_REGISTER(HomePanel) {
  t.field("Store", &HomePanel::Store)
      .field("GiftWepList", &HomePanel::GiftWepList)
      .field("ItemBox", &HomePanel::ItemBox)
      .field("ItemBoxImage", &HomePanel::ItemBoxImage)
      .field("SoundImage", &HomePanel::SoundImage)
      .field("Wep_0_X_POS", &HomePanel::Wep_0_X_POS)
      .field("GiftBord", &HomePanel::GiftBord)
      .field("Sound", &HomePanel::Sound)
      .field("IsGift", &HomePanel::IsGift)
      .field("second", &HomePanel::second)
      .field("Second0", &HomePanel::Second0)
      .field("Bords", &HomePanel::Bords)
      .field("Errows", &HomePanel::Errows)
      .field("Contents", &HomePanel::Contents)
      .field("cnt", &HomePanel::cnt)
      .method("OpenStore", &HomePanel::OpenStore)
      .method("CloseStore", &HomePanel::CloseStore)
      .method("SelectPlayer", &HomePanel::SelectPlayer)
      .method("GiftCreat", &HomePanel::GiftCreat)
      .method("SoundON_OFF", &HomePanel::SoundON_OFF)
      .method("ADS_2X", &HomePanel::ADS_2X)
      .method("TimerCount", &HomePanel::TimerCount);
}

namespace {
SoundController* sound() { return SoundController::Instance; }
std::string weaponKey(int i) { return "my_weapon" + std::to_string(i); }
bool owned(int i) { return Prefs::GetInt(weaponKey(i)) == 1; }
Entity* giftHolder(const EntityRef& board) { return board ? board->parent() : nullptr; }
// The board's parent is animated only while a gift is ready: StartCountdown switches the animator
// off and the end of the countdown switches it on.
void setHolderAnimating(const EntityRef& board, bool on) {
  if (Entity* holder = giftHolder(board))
    if (auto* anim = holder->GetComponent<Animator>()) anim->setEnabled(on);
}
}  // namespace

void HomePanel::showBoard(const std::vector<EntityRef>& list, size_t i, bool on) {
  if (i < list.size() && list[i]) list[i]->SetActive(on);
}

// First-run hints stay up until the first purchase of weapon 0 sets "info" to 1.
void HomePanel::Start() {
  if (Prefs::GetInt("info") == 0) {
    showBoard(Bords, 0, true);
    showBoard(Errows, 0, true);
    showBoard(Errows, 1, true);
  }
}

void HomePanel::Update() {
  // Read from Prefs every frame, so the picture follows the setting wherever it is changed.
  if (Sound && SoundImage.size() >= 2)
    if (auto* img = Sound->GetComponent<Image>()) img->sprite = SoundImage[Prefs::GetInt("SoundPref") != 0 ? 1 : 0];
  if (Prefs::GetInt("info2") != 1) return;
  showBoard(Bords, 1, false);
  // Runs once per scene, when "info2" is 1. The first wait is short: starting in the last minute
  // at 30 makes the gift ready after 30 s.
  if (cnt == 0) {
    Second0 = true;
    cnt = 1;
    second = 30;
    IsGift = false;
    StartCountdown();
  }
}

void HomePanel::StartCountdown() {
  if (GiftBord) GiftBord->SetActive(true);
  // The animator may have left the holder tilted, so it is set upright before the animation stops.
  if (Entity* holder = giftHolder(GiftBord)) holder->setEulerAngles({0, 0, 0});
  setHolderAnimating(GiftBord, false);
  InvokeRepeating("TimerCount", 0, 1);
}

void HomePanel::SlideStore(float x) {
  if (Store) Tween::LocalMoveX(*Store, x, kStoreSlide).SetEase(Ease::Linear);
}

void HomePanel::OpenStore() {
  if (sound()) sound()->OnThrowc();
  if (Prefs::GetInt("info") == 0) showBoard(Bords, 0, false);
  SlideStore(kStoreOpenX);
  RedrawItemBoxes();
}

void HomePanel::CloseStore() {
  if (sound()) sound()->OnThrowc();
  SlideStore(kStoreClosedX);
}

void HomePanel::RedrawItemBoxes() {
  // The box index is also the weapon index, so the order of ItemBox must match the weapon numbers.
  for (size_t i = 0; i < ItemBox.size(); ++i) {
    Entity* box = ItemBox[i].get();
    if (!box) continue;
    const bool has = owned(static_cast<int>(i));
    if (auto* img = box->GetComponent<Image>(); img && ItemBoxImage.size() >= 2) img->sprite = ItemBoxImage[has ? 0 : 1];
    // Child 1 of a box is shown only while the weapon is not owned.
    if (Entity* mark = box->GetChild(1)) mark->SetActive(!has);
  }
}

void HomePanel::DropHeldGun() {
  Camera* cam = Camera::main();
  // Looked up again at each selection, and null when there is no main camera or it has no
  // FireMouse.
  fireMouse = cam ? cam->entity().GetComponent<FireMouse>() : nullptr;
  if (fireMouse && fireMouse->Gun) Destroy(fireMouse->Gun.get());
}

void HomePanel::SelectPlayer(int Index) {
  if (owned(Index)) {
    if (Prefs::GetInt("info2") == 0) {
      showBoard(Bords, 1, true);
      UIManage::IsGamePlay = true;
    }
    Prefs::SetInt("weapon", Index);
    DropHeldGun();
    if (sound()) sound()->OnButtonTap();
  } else {
    // Too few coins: nothing is saved and the early return leaves the store open.
    if (Prefs::GetInt("coins") < WeaponPrise(Index)) {
      if (StoreBoxMarks::Instance) StoreBoxMarks::Instance->Refuse(Index);  // seen, not heard
      return;
    }
    // Buying weapon 0 for the first time ends the store hints, opens play and moves on to the next
    // hint board.
    if (Index == 0 && Prefs::GetInt("info") == 0) {
      UIManage::IsGamePlay = true;
      Prefs::SetInt("info", 1);
      showBoard(Bords, 1, true);
      showBoard(Errows, 0, false);
      showBoard(Errows, 1, false);
    }
    if (sound()) sound()->OnBuy_S();
    Prefs::SetInt(weaponKey(Index), 1);
    // Widened before the sign change, to match a signed amount that Prefs adds to the balance.
    Prefs::Add("coins", -static_cast<long long>(WeaponPrise(Index)));
    Prefs::SetInt("weapon", Index);
    RedrawItemBoxes();
    DropHeldGun();
  }
  SlideStore(kStoreClosedX);
}

int HomePanel::WeaponPrise(int Index) {
  const weapons::Weapon* w = weapons::Find(Index);
  return w ? w->price : 0;
}

// The tap sounds even when no gift is ready, but only while play is open.
void HomePanel::GiftCreat() {
  if (UIManage::IsGameOver || !UIManage::IsGamePlay) return;
  if (sound()) sound()->OnButtonTap();
  if (!IsGift) return;
  IsGift = false;
  StartSequence(WeaponCreat());
  // Second0 is false after a finished countdown, so 60 here means two minutes: the first tick
  // comes at once and shows "1:59".
  second = 60;
  StartCountdown();
}

void HomePanel::TimerCount() {
  int a = second;
  // Zero is handled one tick after it was shown. In the first minute it rolls over to "0:59"; in
  // the last it makes the gift ready and stops the timer.
  if (a == 0) {
    if (Second0) {
      Second0 = false;
      IsGift = true;
      if (GiftBord) GiftBord->SetActive(false);
      setHolderAnimating(GiftBord, true);
      CancelInvoke();
    } else {
      Second0 = true;
    }
    a = 60;
  }
  second = a - 1;
  // Second0 picks the minute digit, and a zero is added below ten: 7 seconds left in the last
  // minute reads "0:07".
  const char* prefix = Second0 ? (second < 10 ? "0:0" : "0:") : (second < 10 ? "1:0" : "1:");
  if (Entity* board = GiftBord.get())
    if (Entity* child = board->GetChild(0))
      if (auto* label = child->GetComponent<Text>()) label->text = prefix + std::to_string(second);
}

Sequence HomePanel::WeaponCreat() {
  auto gift = [this](size_t i) -> Entity* {
    if (i < GiftWepList.size() && GiftWepList[i]) return GiftWepList[i].get();
    Log::error("HomePanel: no gift weapon template at GiftWepList[" + std::to_string(i) + "]");
    return nullptr;
  };
  int r = Random::Range(0, 3);
  // Templates 1 and 2 are spawned once, where they stand; template 0 goes on to the volley.
  if (r == 2 || r == 1) {
    Instantiate(gift(static_cast<size_t>(r)));
    co_return;
  }
  for (int made = 0; made < 15; ++made) {
    co_await WaitSeconds{0.2f};
    if (sound()) sound()->OnThrowc();
    if (Entity* t = gift(0)) {
      // The template itself is moved before it is copied, so each copy starts at the new place.
      t->setPosition({static_cast<float>(Wep_0_X_POS), -8, 0});
      Instantiate(t);
    }
    // Fifteen copies, 0.2 s apart, cover x from -15 to 13 in steps of 2; the reset below readies
    // the next volley.
    Wep_0_X_POS = Wep_0_X_POS + 2;
  }
  Wep_0_X_POS = -15;
}

void HomePanel::SoundON_OFF() {
  if (sound()) {
    sound()->OnButtonTap();
    sound()->OnGameSound();
  }
}

void HomePanel::ADS_2X() {
  if (sound()) sound()->OnButtonTap();
  Prefs::Add("coins", 200);
}
