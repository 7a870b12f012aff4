/*
 * Works out one transparency from the store panel's position each frame and writes it down the
 * whole entity tree, replacing whatever alpha those images and labels had.
 */
#include "Scripts/FadeBehindStore.h"

#include <algorithm>
#include <functional>

#include "platform/core/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace vt;

VT_REGISTER(FadeBehindStore) {
  t.field("Store", &FadeBehindStore::Store)
      .field("openX", &FadeBehindStore::openX)
      .field("from", &FadeBehindStore::from)
      .field("to", &FadeBehindStore::to);
}

void FadeBehindStore::Update() {
  if (!Store || openX == 0) return;
  const float slid = std::clamp(Store->localPosition().x / openX, 0.0f, 1.0f);
  // With the defaults, a slide of 0.675 is halfway from 0.5 to 0.85 and gives 0.5. When to is not
  // above from, it switches at once instead of dividing by zero or less.
  alpha_ = to > from ? 1 - std::clamp((slid - from) / (to - from), 0.0f, 1.0f) : (slid >= to ? 0.0f : 1.0f);
  std::function<void(Entity*)> fade = [&](Entity* e) {
    if (auto* img = e->GetComponent<Image>()) img->color.a = alpha_;
    if (auto* text = e->GetComponent<Text>()) text->color.a = alpha_;
    for (Entity* c : e->children()) fade(c);
  };
  fade(&entity());
}
