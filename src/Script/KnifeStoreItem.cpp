/*
 * Keeps one store tile in step with the stored settings and the store's preview. Ownership is read
 * from the key "item" plus the index, and the equipped knife from "selected". Start dresses an
 * owned tile once; Update then polls the frame colour, price and highlight, so no one has to
 * notify the tile of a change.
 */
#include "Script/KnifeStoreItem.h"

#include <string>

#include "Script/StoreManage.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"

using vt::Prefs;

VT_REGISTER(KnifeStoreItem) {
  t.field("selectedBox", &KnifeStoreItem::selectedBox)
      .field("KnifeImage", &KnifeStoreItem::KnifeImage)
      .field("myindex", &KnifeStoreItem::myindex)
      .field("PriceText", &KnifeStoreItem::PriceText)
      .field("PriceTag", &KnifeStoreItem::PriceTag)
      .field("Highlight", &KnifeStoreItem::Highlight)
      .method("StoreItemClick", &KnifeStoreItem::StoreItemClick);
}

namespace {
const vt::Color kWhite{1, 1, 1, 1};
const vt::Color kGreen{0, 1, 0, 1};
}  // namespace

void KnifeStoreItem::ShowEquipped() {
  if (vt::Image* frame = selectedBox.get()) frame->color = Prefs::GetInt("selected") == myindex ? kGreen : kWhite;
}

void KnifeStoreItem::ShowPriceAndPreview() {
  StoreManage* store = StoreManage::instence.get();
  const bool owned = Prefs::GetInt("item" + std::to_string(myindex)) == 1;
  // The tag should be active exactly when the knife is not owned, so activeSelf equal to owned
  // means it is in the wrong state. Switching it just then avoids a SetActive call each frame.
  if (vt::Entity* tag = PriceTag.get(); tag && tag->activeSelf() == owned) tag->SetActive(!owned);
  if (vt::Text* t = PriceText.get(); t && store) {
    std::string label = std::to_string(store->price(myindex));
    if (t->text != label) t->text = std::move(label);
  }
  // Without a store no tile is lit.
  const bool lit = store && store->previewedKnife() == myindex;
  if (vt::Entity* h = Highlight.get(); h && h->activeSelf() != lit) h->SetActive(lit);
}

void KnifeStoreItem::Start() {
  ShowPriceAndPreview();
  // A tile not owned at this point keeps the frame sprite and knife tint it was built with.
  if (Prefs::GetInt("item" + std::to_string(myindex)) != 1) return;
  if (vt::Image* frame = selectedBox.get())
    if (StoreManage* store = StoreManage::instence.get()) frame->sprite = store->selectedItemBox;
  if (vt::Image* knife = KnifeImage.get()) knife->color = kWhite;
  ShowEquipped();
}

void KnifeStoreItem::Update() {
  ShowEquipped();
  ShowPriceAndPreview();
}

void KnifeStoreItem::StoreItemClick(int index) {
  // Passes the tile along with the index, so the store knows which tile was tapped.
  if (StoreManage* store = StoreManage::instence.get()) store->SetKnife(index, this);
}
