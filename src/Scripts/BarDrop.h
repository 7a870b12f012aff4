#pragma once
// Makes every drop of the level bar seen: the piece of the fill that a hit
// took away breaks off as a chunk (never thinner than `minWidth`) that falls,
// turns and fades, and the bar flashes. It sits on the level bar and only
// watches its value.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/render/Sprite.h"

class BarDrop : public vt::Component {
  VT_COMPONENT(BarDrop)

  vt::Sprite ChunkSprite;   // the picture of a chunk (the fill's)
  float fillWidth = 680;    // canvas units the full fill spans, centred on the bar
  float fillHeight = 40;
  float minWidth = 26;      // the thinnest chunk drawn
  float time = 0.7f;        // seconds a chunk takes to fall and fade
  float fall = 260;         // canvas units it falls in that time

  // Chunks falling now.
  size_t falling() const { return chunks_.size(); }

  void Start() override;
  void Update() override;

 private:
  struct Chunk {
    vt::EntityRef e;
    float age = 0;
    float spin = 0;
    vt::Vec3 from{};
  };
  std::vector<Chunk> chunks_;
  float last_ = -1;
  int made_ = 0;
  void Break(float from, float to);
};
