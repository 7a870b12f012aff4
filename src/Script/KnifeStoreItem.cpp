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
      .method("StoreItemClick", &KnifeStoreItem::StoreItemClick);
}

namespace {
const vt::Color kWhite{1, 1, 1, 1};
const vt::Color kGreen{0, 1, 0, 1};
}  // namespace

void KnifeStoreItem::ShowEquipped() {
  if (vt::Image* frame = selectedBox.get()) frame->color = Prefs::GetInt("selected") == myindex ? kGreen : kWhite;
}

void KnifeStoreItem::Start() {
  if (Prefs::GetInt("item" + std::to_string(myindex)) != 1) return;
  if (vt::Image* frame = selectedBox.get())
    if (StoreManage* store = StoreManage::instence.get()) frame->sprite = store->selectedItemBox;
  if (vt::Image* knife = KnifeImage.get()) knife->color = kWhite;
  ShowEquipped();
}

void KnifeStoreItem::Update() { ShowEquipped(); }

void KnifeStoreItem::StoreItemClick(int index) {
  if (StoreManage* store = StoreManage::instence.get()) store->SetKnife(index, this);
}
