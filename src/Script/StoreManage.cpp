/*
 * Runs the knife store on stored values: "apple" is the balance, "selected" the equipped knife,
 * and "item" plus an index marks ownership. SetKnife records the tapped tile and its index, then
 * draws the price, tints and ad button to suit. selectKnife and AdShow later act on that recorded
 * pair, so they do nothing until a tile has been tapped. Both store the knife as owned and
 * equipped, but only selectKnife takes apples.
 */
#include "Script/StoreManage.h"

#include <string>

#include "Ads/ApiManager.h"
#include "Ads/GoogleAds.h"
#include "Script/KnifeStoreItem.h"
#include "Script/SoundManeger.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"

using vt::Prefs;

VT_REGISTER(StoreManage) {
  t.field("KnifeImagesList", &StoreManage::KnifeImagesList)
      .field("KnifePriceList", &StoreManage::KnifePriceList)
      .field("selectedKnifeImage", &StoreManage::selectedKnifeImage)
      .field("selectedKnifeImage2", &StoreManage::selectedKnifeImage2)
      .field("selectedKnifeAppleImage", &StoreManage::selectedKnifeAppleImage)
      .field("selectedBox", &StoreManage::selectedBox)
      .field("selectedItemBox", &StoreManage::selectedItemBox)
      .field("deselctItemBox", &StoreManage::deselctItemBox)
      .field("SelectedButtonText", &StoreManage::SelectedButtonText)
      .field("knifeSC", &StoreManage::knifeSC)
      .field("itemLiveIndex", &StoreManage::itemLiveIndex)
      .field("AdsButton", &StoreManage::AdsButton)
      .field("BuyButton", &StoreManage::BuyButton)
      .method("selectKnife", &StoreManage::selectKnife)
      .method("Adbtn", &StoreManage::Adbtn)
      .method("AdShow", &StoreManage::AdShow);
}

namespace {
const vt::Color kWhite{1, 1, 1, 1};
const vt::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const vt::Color kGreen{0, 1, 0, 1};

std::string ItemKey(int index) { return "item" + std::to_string(index); }
// Knife 3 is owned when "item3" holds exactly 1.
bool Owned(int index) { return Prefs::GetInt(ItemKey(index)) == 1; }

void ShowEntity(const vt::EntityRef& e, bool on) {
  if (vt::Entity* x = e.get()) x->SetActive(on);
}

void SetLabel(const vt::Ref<vt::Text>& label, const std::string& text) {
  if (vt::Text* t = label.get()) t->text = text;
}

void SetPicture(const vt::Ref<vt::Image>& image, const vt::Sprite& s) {
  if (vt::Image* i = image.get()) i->sprite = s;
}

// The ad layer, in one place.
bool AdOffersOn() {
  ApiManager* api = ApiManager::instance.get();
  return api && api->IsAD;
}

// A rewarded ad is preferred, and an interstitial is tried when it cannot show. Both get AdShow as
// their follow-up; if neither can show, nothing is granted.
void ShowAdThen(StoreManage* self) {
  GoogleAds* ads = GoogleAds::instance.get();
  if (!ads || !ads->rewardedAd) return;
  if (ads->rewardedAd->canShow()) {
    ads->ShowRewardedAd(RewardAfter_Method(self, &StoreManage::AdShow));
    return;
  }
  if (!ads->interstitialAd) return;
  if (ads->interstitialAd->canShow()) ads->ShowInterstitialAd(InterAfter_Method(self, &StoreManage::AdShow));
}
}  // namespace

void StoreManage::Tint(const vt::Ref<vt::Image>& image, vt::Color c) {
  if (vt::Image* i = image.get()) i->color = c;
}

// An index needs both a picture and a price: with five pictures and four prices, only 0 to 3
// count.
bool StoreManage::hasKnife(int index) const {
  return index >= 0 && index < static_cast<int>(KnifeImagesList.size()) &&
         index < static_cast<int>(KnifePriceList.size());
}

vt::Sprite StoreManage::knifeImage(int index) const {
  if (index >= 0 && index < static_cast<int>(KnifeImagesList.size())) return KnifeImagesList[index];
  return KnifeImagesList.empty() ? vt::Sprite() : KnifeImagesList[0];
}

void StoreManage::Awake() { instence = this; }

void StoreManage::OnDestroy() {
  // If another store has taken over the reference, it stays reachable.
  if (instence.get() == this) instence = nullptr;
}

void StoreManage::Start() {
  SetLabel(SelectedButtonText, "selected");
  // Knife 0 is marked as owned at each start, so it never has to be bought.
  Prefs::SetInt(ItemKey(0), 1);
  ShowEntity(AdsButton, false);
  if (vt::Image* preview = selectedKnifeImage2.get()) {
    preview->entity().SetActive(true);
    preview->sprite = knifeImage(Prefs::GetInt("selected"));
  }
  // The original place must be read before Update first moves the button to the centre.
  if (vt::Entity* buy = BuyButton.get()) buyX_ = buy->localPosition().x;
}

// The buy button stands beside the ad button while that shows, centred alone.
void StoreManage::Update() {
  vt::Entity* buy = BuyButton.get();
  if (!buy) return;
  const vt::Entity* ad = AdsButton.get();
  vt::Vec3 p = buy->localPosition();
  p.x = ad && ad->activeSelf() ? buyX_ : 0;
  buy->setLocalPosition(p);
}

int StoreManage::previewedKnife() const {
  // Before a tap itemLiveIndex is still 0, which would wrongly name knife 0 as the previewed one.
  return knifeSC ? itemLiveIndex : Prefs::GetInt("selected");
}

int StoreManage::price(int index) const {
  return index >= 0 && index < static_cast<int>(KnifePriceList.size()) ? KnifePriceList[index] : 0;
}

void StoreManage::SetKnife(int index, KnifeStoreItem* knifeSkript) {
  // An unknown index is refused before anything changes, so the previous tile and preview stay in
  // place.
  if (!hasKnife(index)) {
    vt::Log::error("Knife store: no knife " + std::to_string(index) + " in the catalogue");
    return;
  }
  knifeSC = knifeSkript;
  if (vt::Image* preview = selectedKnifeImage2.get()) preview->entity().SetActive(true);
  itemLiveIndex = index;
  const int price = KnifePriceList[index];
  SetLabel(SelectedButtonText, std::to_string(price));
  SetPicture(selectedKnifeImage, KnifeImagesList[index]);
  SetPicture(selectedKnifeImage2, KnifeImagesList[index]);

  const bool affordable = Prefs::GetInt("apple") >= price;
  const bool owned = Owned(index);
  vt::Image* frame = knifeSkript ? knifeSkript->selectedBox.get() : nullptr;
  // Three cases follow: too expensive and not owned, owned, and affordable but not owned. With 30
  // apples, a knife at 50 is greyed out here, and the stored selection stays as it was.
  if (!affordable && !owned) {
    if (AdOffersOn()) ShowEntity(AdsButton, true);
    Tint(selectedKnifeImage, kGrey);
    Tint(selectedBox, kGrey);
    Tint(selectedKnifeAppleImage, kGrey);
    if (vt::Text* t = SelectedButtonText.get()) t->color = kGrey;
    return;
  }
  // Ownership counts before price, so an owned knife is equipped by the tap even when the balance
  // is below its price.
  if (owned) {
    ShowEntity(AdsButton, false);
    Prefs::SetInt("selected", index);
    if (frame) frame->color = kGreen;
    SetLabel(SelectedButtonText, "selected");
    if (vt::Text* t = SelectedButtonText.get()) t->color = kWhite;
    Tint(selectedBox, kWhite);
    Tint(selectedKnifeAppleImage, kWhite);
    if (affordable) Tint(selectedKnifeImage, kWhite);
    return;
  }
  // The knife can be bought: the label keeps the price set above, and nothing is equipped until
  // selectKnife or AdShow runs.
  if (AdOffersOn()) ShowEntity(AdsButton, true);
  if (frame) {
    frame->color = kWhite;
    frame->sprite = deselctItemBox;
  }
  if (vt::Text* t = SelectedButtonText.get()) t->color = kWhite;
  Tint(selectedKnifeImage, kWhite);
  Tint(selectedBox, kWhite);
  Tint(selectedKnifeAppleImage, kWhite);
}

// Updates the tile itself, so it shows the knife as owned without another tap.
void StoreManage::MarkOwned(KnifeStoreItem* tile) {
  if (!tile) return;
  if (vt::Image* frame = tile->selectedBox.get()) frame->sprite = selectedItemBox;
  if (vt::Image* knife = tile->KnifeImage.get()) knife->color = kWhite;
}

void StoreManage::selectKnife() {
  KnifeStoreItem* tile = knifeSC.get();
  if (!tile || !hasKnife(itemLiveIndex)) return;
  if (Owned(itemLiveIndex)) {
    ShowEntity(AdsButton, false);
    Prefs::SetInt("selected", itemLiveIndex);
  } else {
    // The balance is read again at purchase, so apples gained or spent since the tap count.
    // Exactly the price is enough: 50 apples for a knife at 50 leaves 0.
    const int apples = Prefs::GetInt("apple");
    const int price = KnifePriceList[itemLiveIndex];
    if (apples < price) return;
    ShowEntity(AdsButton, false);
    Prefs::SetInt("selected", itemLiveIndex);
    Prefs::SetInt(ItemKey(itemLiveIndex), 1);
    // Widening before the minus sign keeps the negation from overflowing.
    Prefs::Add("apple", -static_cast<long long>(price));
    MarkOwned(tile);
  }
  SetLabel(SelectedButtonText, "selected");
}

void StoreManage::Adbtn() {
  SoundManager::PlayButtonClick();
  ShowAdThen(this);
}

void StoreManage::AdShow() {
  SoundManager::PlayButtonClick();
  // The reward goes to the tile recorded when this runs, not to one remembered when the ad was
  // requested.
  KnifeStoreItem* tile = knifeSC.get();
  if (!tile || !hasKnife(itemLiveIndex)) return;
  // The knife may already be owned by now, for example when this is called twice; it is then only
  // equipped.
  if (Owned(itemLiveIndex)) {
    Prefs::SetInt("selected", itemLiveIndex);
    SetLabel(SelectedButtonText, "selected");
    return;
  }
  ShowEntity(AdsButton, false);
  Prefs::SetInt("selected", itemLiveIndex);
  Prefs::SetInt(ItemKey(itemLiveIndex), 1);
  MarkOwned(tile);
  SetLabel(SelectedButtonText, "selected");
  // SetKnife greys the label, box and apple picture for a knife that is too expensive, so they are
  // set back to white now that it is owned.
  if (vt::Text* t = SelectedButtonText.get()) t->color = kWhite;
  Tint(selectedBox, kWhite);
  Tint(selectedKnifeAppleImage, kWhite);
}
