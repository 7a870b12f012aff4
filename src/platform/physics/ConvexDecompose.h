#pragma once
// Splits a simple polygon (either winding, concave allowed) into convex
// pieces of at most maxVertices corners each, wound counter-clockwise.
// Polygon colliders use it because the physics engine only takes small convex
// shapes.
#include <vector>

#include "platform/core/Math.h"

namespace vt {

struct ConvexPieces {
  std::vector<std::vector<Vec2>> pieces;
  // False when the outline crosses itself (or is otherwise not simple) and
  // its convex hull was used instead.
  bool simple = true;
};

// Empty pieces when the path has fewer than three distinct corners or no area.
ConvexPieces ConvexDecompose(const std::vector<Vec2>& path, int maxVertices = 8);

// Twice the signed area: positive for counter-clockwise winding.
float SignedArea2(const std::vector<Vec2>& poly);

}  // namespace vt
