#pragma once
// A collider made of closed paths (each a polygon, concave allowed; it is split
// into convex pieces). Path 0 can come from a sprite's traced outline.
#include <string>
#include <vector>

#include "platform/physics/Collider2D.h"

namespace vt {

class PolygonCollider2D : public Collider2D {
  VT_COMPONENT(PolygonCollider2D)

  PolygonCollider2D() = default;
  PolygonCollider2D(const PolygonCollider2D&) = default;

  int pathCount() const { return static_cast<int>(paths_.size()); }
  const std::vector<Vec2>& GetPath(int i) const;
  // Replaces path i (adding empty paths before it when needed).
  void SetPath(int i, std::vector<Vec2> points);
  // Replaces path 0 by the outline of a sprite (a name under assets/sprites);
  // false, with an error line, when no outline is known for it.
  bool setSpriteOutline(const std::string& sprite);
  const std::string& spriteOutline() const { return spriteOutline_; }

  void Awake() override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  void recompute();
  std::vector<std::vector<Vec2>> paths_;
  std::string spriteOutline_;
  std::vector<std::vector<Vec2>> convex_;  // cached convex pieces of every path
};

}  // namespace vt
