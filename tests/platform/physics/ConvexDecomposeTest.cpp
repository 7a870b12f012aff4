// Splitting outlines into the small convex pieces the physics engine takes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/ConvexDecompose.h"

using namespace vt;

namespace {

// Walks the outline in triples of corners, wrapping past the end, and rejects a right turn. The
// small negative margin lets straight-line corners through despite float rounding. Turns alone
// would also pass an outline with no area, so the signed area must come out positive too, which
// fixes the winding as counter-clockwise.
bool convexCcw(const std::vector<Vec2>& p) {
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < -1e-6f) return false;
  }
  return SignedArea2(p) > 0;
}

// Even-odd rule: counts the edges crossed by a ray from q towards larger x, and an odd count means
// inside. Comparing y with > at one end and not at the other counts a shared corner once, and it
// skips level edges, so the division by b.y - a.y cannot be by zero.
bool inside(const std::vector<Vec2>& poly, Vec2 q) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    Vec2 a = poly[i], b = poly[j];
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Corners run counter-clockwise from (r, 0), and the first one is not repeated at the end.
std::vector<Vec2> circle(int n, float r) {
  std::vector<Vec2> p;
  for (int i = 0; i < n; ++i) p.push_back({r * std::cos(6.2831853f * i / n), r * std::sin(6.2831853f * i / n)});
  return p;
}

struct Case {
  const char* name;
  std::vector<Vec2> path;
  bool simple;
  int minPieces, maxPieces;
};

TEST(ConvexDecompose, PiecesAreConvexSmallAndCoverTheOutline) {
  const std::vector<Vec2> u = {{-1, 0}, {1, 0}, {1, 1}, {0.6f, 1}, {0.6f, 0.3f}, {-0.6f, 0.3f}, {-0.6f, 1}, {-1, 1}};
  std::vector<Vec2> uClockwise(u.rbegin(), u.rend());
  // A knife-like outline: blade tip, notch at the guard, handle.
  const std::vector<Vec2> knife = {{0, 1.5f}, {0.12f, 0.4f}, {0.2f, 0.35f}, {0.2f, 0.3f}, {0.08f, 0.25f},
                                   {0.08f, -0.5f}, {-0.08f, -0.5f}, {-0.08f, 0.25f}, {-0.2f, 0.3f},
                                   {-0.2f, 0.35f}, {-0.12f, 0.4f}};
  // A knife sprite's traced outline: 28 corners, 7 of them reflex (guard notches, blade tip). Merging
  // the triangles of ear clipping back together left 12 pieces.
  const std::vector<Vec2> traced = {
      {-0.079f, 0.645f}, {-0.079f, -0.071f}, {-0.090f, -0.082f}, {-0.090f, -0.137f}, {-0.079f, -0.153f},
      {-0.068f, -0.153f}, {-0.079f, -0.175f}, {-0.079f, -0.656f}, {-0.068f, -0.678f}, {-0.057f, -0.678f},
      {-0.041f, -0.695f}, {0.041f, -0.695f}, {0.079f, -0.656f}, {0.079f, -0.175f}, {0.068f, -0.153f},
      {0.079f, -0.153f}, {0.090f, -0.137f}, {0.090f, -0.082f}, {0.079f, -0.071f}, {0.079f, 0.306f},
      {0.063f, 0.416f}, {0.035f, 0.509f}, {0.025f, 0.520f}, {0.019f, 0.552f}, {-0.003f, 0.585f},
      {-0.003f, 0.602f}, {-0.030f, 0.656f}, {-0.063f, 0.700f}};
  // The piece counts are ranges, so another valid way of cutting still passes. The lower bound for
  // the round outline follows from the limit of 8 corners: 32 corners make 30 triangles, a piece
  // holds at most 6 of them, so 5 pieces are the least.
  const Case cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 1, 1},
      {"square with repeated and straight-line corners", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true, 1, 1},
      {"concave U", u, true, 3, 5},
      {"concave U wound clockwise", uClockwise, true, 3, 5},
      {"knife outline", knife, true, 2, 3},
      {"traced knife outline", traced, true, 4, 6},
      {"round outline of 32 corners", circle(32, 1), true, 5, 8},
      {"crossing bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConvexPieces r = ConvexDecompose(c.path, 8);
    EXPECT_EQ(r.simple, c.simple);
    EXPECT_GE(static_cast<int>(r.pieces.size()), c.minPieces);
    EXPECT_LE(static_cast<int>(r.pieces.size()), c.maxPieces);
    float area = 0;
    for (const auto& p : r.pieces) {
      EXPECT_LE(p.size(), 8u);
      EXPECT_GE(p.size(), 3u);
      EXPECT_TRUE(convexCcw(p));
      area += SignedArea2(p);
    }
    // The two lobes of the bow tie wind in opposite directions and their signed areas cancel to 0,
    // so its area says nothing about the piece returned.
    if (!c.simple) continue;
    // The absolute value is for the clockwise outline, whose signed area is negative while its
    // pieces count as positive. Equal sums could still hide a gap balanced by an overlap, which is
    // why points are sampled as well.
    EXPECT_NEAR(area, std::fabs(SignedArea2(c.path)), 1e-4) << "the pieces cover the outline exactly";
    // Sample points: inside the outline exactly when inside a piece.
    for (float x = -1.05f; x <= 1.05f; x += 0.1f)
      for (float y = -1.05f; y <= 1.55f; y += 0.1f) {
        bool inPiece = false;
        for (const auto& p : r.pieces) inPiece = inPiece || inside(p, {x, y});
        EXPECT_EQ(inPiece, inside(c.path, {x, y})) << x << ", " << y;
      }
  }
}

// No points, two points, three on a line and three in one place: each gives an empty list of
// pieces.
TEST(ConvexDecompose, NothingFromOutlinesWithoutArea) {
  const std::vector<std::vector<Vec2>> flat = {{}, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {2, 2}}, {{1, 1}, {1, 1}, {1, 1}}};
  for (const auto& p : flat) EXPECT_TRUE(ConvexDecompose(p).pieces.empty()) << p.size();
}

}  // namespace
