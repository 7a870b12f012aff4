#pragma once
// One tile of the knife store: its frame, its knife picture and its knife
// index. The frame is green while its knife is the equipped one; a knife not
// owned shows its price, and the tile whose knife the previews show is lit.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Entity.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class KnifeStoreItem : public vt::Component {
  VT_COMPONENT(KnifeStoreItem)

  vt::Ref<vt::Image> selectedBox;  // the tile's frame
  vt::Ref<vt::Image> KnifeImage;   // the knife's picture on the tile
  int myindex = 0;                 // knife index of this tile
  vt::Ref<vt::Text> PriceText;     // the price, shown while the knife is not owned
  vt::EntityRef PriceTag;          // what shows the price (hidden once owned)
  vt::EntityRef Highlight;         // shown while the previews show this tile's knife

  void Start() override;
  void Update() override;

  // The tile's tap handler, bound with the tile's knife index.
  void StoreItemClick(int index);

 private:
  void ShowEquipped();
  void ShowPriceAndPreview();
};
