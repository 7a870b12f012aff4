/*
 * Switches the store between its category tabs. Start hides each panel and opens the first; a tab
 * press then runs SelectCAT, which closes all panels, hands the chosen one to the scroll view and
 * shows it. IsSelectCat remembers the open tab and has to agree with what Start shows, which its
 * default does by marking tab 0.
 */
#include "Scripts/Store.h"

#include <string>

#include "Scripts/SoundController.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"

using namespace vt;

VT_REGISTER(Store) {
  t.field("MainCatOBGS", &Store::MainCatOBGS)
      .field("Store_Cat_Img_ON", &Store::Store_Cat_Img_ON)
      .field("Store_Cat_Img_OFF", &Store::Store_Cat_Img_OFF)
      .field("IsSelectCat", &Store::IsSelectCat)
      .field("ScrollView0", &Store::ScrollView0)
      .field("CatParent", &Store::CatParent)
      .method("SelectCAT", &Store::SelectCAT);
}

// Shows or hides category i's panel and gives its tab the matching picture.
void Store::setTab(size_t i, bool on) {
  if (i < CatParent.size() && CatParent[i]) CatParent[i]->SetActive(on);
  const auto& pics = on ? Store_Cat_Img_ON : Store_Cat_Img_OFF;
  if (i < MainCatOBGS.size() && MainCatOBGS[i] && i < pics.size())
    if (auto* img = MainCatOBGS[i]->GetComponent<Image>()) img->sprite = pics[i];
}

void Store::Start() {
  for (size_t i = 0; i < CatParent.size(); ++i) setTab(i, false);
  setTab(0, true);
}

void Store::SelectCAT(int Index) {
  // Index must fit both lists because both are subscripted below without another check. With the
  // default three flags, index 3 is logged and ignored even if CatParent has a fourth panel.
  if (Index < 0 || static_cast<size_t>(Index) >= IsSelectCat.size() ||
      static_cast<size_t>(Index) >= CatParent.size()) {
    Log::error("Store: no category " + std::to_string(Index));
    return;
  }
  // The open tab returns here, before the sound is played.
  if (IsSelectCat[Index]) return;
  if (SoundController* s = SoundController::Instance) s->playClip(s->Category, 0.2f, 0.5f);
  for (size_t i = 0; i < CatParent.size(); ++i) {
    setTab(i, false);
    if (i < IsSelectCat.size()) IsSelectCat[i] = false;
  }
  if (ScrollView0)
    if (auto* scroll = ScrollView0->GetComponent<ScrollRect>()) scroll->content = CatParent[Index];
  setTab(static_cast<size_t>(Index), true);
  IsSelectCat[Index] = true;
}
