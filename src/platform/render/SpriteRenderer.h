#pragma once
// Draws a sprite at its entity's place. Order: sortingOrder, then z (larger z
// behind), then creation order.
#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/render/Tinted.h"

namespace vt {

class SpriteRenderer : public Component, public Tinted {
  VT_COMPONENT(SpriteRenderer)
  Sprite sprite;
  Color color{1, 1, 1, 1};
  Color& tint() override { return color; }
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;
  Vec2 size{0, 0};  // drawn size in local units; 0 x 0: the sprite's own size

  SpriteRenderer();
  SpriteRenderer(const SpriteRenderer& o);
  ~SpriteRenderer() override;

  // The size drawn in local units (before the entity's scale).
  Vec2 drawnSize() const;
  // World-space box around the drawn sprite (empty at the entity when no sprite).
  Bounds bounds() const;

  static const std::vector<SpriteRenderer*>& all();
  // Those in the world, the ones that may be drawn: a scene's templates hold
  // many more that never are, and the frame need not look at them.
  static const std::vector<SpriteRenderer*>& live();
  // Of the live ones, those enabled on an active entity (as told by
  // OnEnable / OnDisable), in the same order: the ones the frame looks at.
  static const std::vector<SpriteRenderer*>& shown();
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Rasterises ahead (Sprite::prepare) the pictures of root and everything
  // under it, active or not, at the size each is drawn where root's own
  // transform, scaled by `scale`, puts it under the main camera: for what is
  // made later (a template instantiated mid-play), so its first frame neither
  // rasterises nor waits.
  static void prepare(const Entity& root, float scale = 1);
  uint64_t sequence() const { return seq_; }

 private:
  uint64_t seq_ = 0;
  uint64_t awakeOrder_ = 0;  // the place in live()
  bool shown_ = false;
};

}  // namespace vt
