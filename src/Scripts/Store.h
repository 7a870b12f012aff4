#pragma once
// The weapon store's category tabs: one tab selected at a time, its content
// panel shown and scrolled by the store's scroll view.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/render/Sprite.h"

class Store : public vt::Component {
  VT_COMPONENT(Store)

  std::vector<vt::EntityRef> MainCatOBGS;    // the tab buttons
  std::vector<vt::Sprite> Store_Cat_Img_ON;   // a tab's picture when selected
  std::vector<vt::Sprite> Store_Cat_Img_OFF;  // a tab's picture when not selected
  std::vector<bool> IsSelectCat{true, false, false};
  vt::EntityRef ScrollView0;                  // the store's scroll view
  std::vector<vt::EntityRef> CatParent;      // each category's content panel

  void Start() override;
  // A tab button: shows category Index.
  void SelectCAT(int Index);

 private:
  void setTab(size_t i, bool on);
};
