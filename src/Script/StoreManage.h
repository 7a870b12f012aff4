#pragma once
// The knife store screen: the knife catalogue (a picture and a price in apples
// per knife index), the large and second previews, the buy button and the ad
// button. Tapping a tile looks at its knife and equips it when owned; the buy
// button buys the knife last tapped; an ad gives it for free.
//
// Other code draws the equipped knife with
//   StoreManage::instence->knifeImage(vt::Prefs::GetInt("selected"))
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class KnifeStoreItem;

class StoreManage : public vt::Component {
  VT_COMPONENT(StoreManage)

  // The live store; set when it is created.
  static inline vt::Ref<StoreManage> instence;

  std::vector<vt::Sprite> KnifeImagesList;  // picture of each knife, by index
  std::vector<int> KnifePriceList;          // price of each knife in apples, by index
  vt::Ref<vt::Image> selectedKnifeImage;    // large preview of the knife last tapped
  vt::Ref<vt::Image> selectedKnifeImage2;   // the equipped knife at start, then the one last tapped
  vt::Ref<vt::Image> selectedKnifeAppleImage;
  vt::Ref<vt::Image> selectedBox;
  vt::Sprite selectedItemBox;               // tile frame of an owned knife
  vt::Sprite deselctItemBox;                // tile frame of a knife not owned
  vt::Ref<vt::Text> SelectedButtonText;     // the price, or "selected"
  vt::Ref<KnifeStoreItem> knifeSC;          // the tile last tapped
  int itemLiveIndex = 0;                    // knife index of the tile last tapped
  vt::EntityRef AdsButton;
  vt::EntityRef BuyButton;  // centred while the ad button is hidden

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Looks at knife index (the tapped tile is knifeSkript) and equips it when owned.
  void SetKnife(int index, KnifeStoreItem* knifeSkript);
  // The buy button: equips the knife last tapped when owned, else buys it when affordable.
  void selectKnife();
  // The ad button: shows a rewarded ad (or else an interstitial) that ends in AdShow.
  void Adbtn();
  // Gives the knife last tapped for free (after an ad, or the "KINFEAD" command).
  void AdShow();

  // The picture of knife index; knife 0's for an index outside the catalogue
  // (an empty sprite when the catalogue is empty).
  vt::Sprite knifeImage(int index) const;
  // Whether index names a knife of the catalogue.
  bool hasKnife(int index) const;
  // The knife the previews show: the one last tapped, or the equipped one before any tap.
  int previewedKnife() const;
  // The price of knife index (0 outside the catalogue).
  int price(int index) const;

 private:
  float buyX_ = 0;  // the buy button's place beside the ad button
  static void Tint(const vt::Ref<vt::Image>& image, vt::Color c);
  void MarkOwned(KnifeStoreItem* tile);
};
