#pragma once
// A rectangle collider centred on its offset.
#include "platform/physics/Collider2D.h"

namespace vt {

class BoxCollider2D : public Collider2D {
  VT_COMPONENT(BoxCollider2D)

  Vec2 size() const { return size_; }
  void setSize(Vec2 s);
  void pieces(std::vector<Piece>& out) const override;

 private:
  Vec2 size_{1, 1};
};

}  // namespace vt
