#pragma once
// Draws a coin of the coin shower over the game-over screen's shade: the
// coin's picture is shown on a UI layer drawn above that screen, following the
// coin's place, turn, size and fading, while the coin itself (its body and its
// landing) stays in the world. It sits on the coin template.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class CoinOnTop : public vt::Component {
  VT_COMPONENT(CoinOnTop)

  std::string LayerName = "CoinLayer";  // the UI rectangle (the whole canvas) above the shade
  float size = 0.4f;                    // world units across the coin

  // The picture drawn on the layer, once made.
  vt::Entity* picture() const { return picture_.get(); }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  vt::EntityRef picture_;
  vt::EntityRef layer_;
  void Place();
};
