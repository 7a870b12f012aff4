#pragma once
// A "+N" that pops up where apples were won, rises and fades out, then removes
// itself. It is drawn from glyph pictures: "+" and the ten digits.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

class ScorePop : public vt::Component {
  VT_COMPONENT(ScorePop)

  float rise = 0.9f;  // world units it climbs over its life
  float life = 0.8f;  // seconds until it removes itself

  void Start() override;
  void Update() override;

  // Shows "+amount" centred at `at` with glyphs = {"+", "0", ..., "9"}; none
  // when the glyph list is not complete. size scales the glyphs.
  static vt::Entity* Show(vt::Vec3 at, int amount, const std::vector<vt::Sprite>& glyphs, float size = 1);

 private:
  float age_ = 0;
  float size_ = 1;
};
