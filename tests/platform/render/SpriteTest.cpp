/*
 * Follows a sprite from pixels to its place in the world. Outlines are first traced on small grids
 * in pixel units with y down, then read from a loaded sprite in world units around its pivot with
 * y up; in both cases the winding must give a positive signedArea(). Scene loading is then checked
 * for good and bad sprite names, and finally the renderer's bounds, which combine the sprite's
 * size and pivot with the entity's position, rotation and scale. Tests that load sprites or scenes
 * keep a TestWorld alive while they do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Draw.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Outline.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TestWorld.h"

namespace vt {
namespace {

// A grid from rows of '#' (inside) and '.' (outside).
std::vector<uint8_t> grid(const std::vector<std::string>& rows) {
  // Row by row from the top, so pixel (x, y) is at y * width + x. Rows must be of equal length,
  // since the caller takes the width from the first one.
  std::vector<uint8_t> a;
  for (auto& r : rows)
    for (char c : r) a.push_back(c == '#' ? 255 : 0);
  return a;
}

// Orders corners by x, then y, so that two paths starting at different corners compare equal. This
// loses the winding, which is why the sign of the area is checked separately.
std::vector<Vec2> sorted(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return p;
}

struct OutlineCase {
  const char* what;
  std::vector<std::string> rows;
  std::vector<std::vector<Vec2>> expected;  // corners of each path, any order, largest path first
};

TEST(Outline, TracesOuterBoundariesOfKnownShapes) {
  // Corners lie on the lines between pixels, not on pixel centres: the rectangle fills columns 1
  // to 4 and rows 1 to 2, so it runs from (1, 1) to (5, 3).
  const OutlineCase cases[] = {
      {"rectangle", {"......", ".####.", ".####.", "......"}, {{{1, 1}, {5, 1}, {5, 3}, {1, 3}}}},
      {"L shape", {"##..", "##..", "####"}, {{{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 3}, {0, 3}}}},
      {"ring: the hole is left out", {"#####", "#...#", "#...#", "#####"}, {{{0, 0}, {5, 0}, {5, 4}, {0, 4}}}},
      {"two blobs, larger first", {"###...", "###.##", "###.##"}, {{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{4, 1}, {6, 1}, {6, 3}, {4, 3}}}},
      {"diagonal pixels stay apart", {"##..", "##..", "..##", "..##"}, {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}}},
  };
  for (const OutlineCase& c : cases) {
    int w = static_cast<int>(c.rows[0].size()), h = static_cast<int>(c.rows.size());
    auto paths = traceOutline(grid(c.rows), w, h, 128, 0.1f, 1.0f);
    // Must stop the test on a mismatch, as the loop below indexes both lists together. That
    // pairing also checks that the larger path comes first.
    ASSERT_EQ(paths.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(sorted(paths[i]), sorted(c.expected[i])) << c.what << " path " << i;
      EXPECT_GT(signedArea(paths[i]), 0) << c.what << ": clockwise on screen";
    }
  }
}

TEST(Outline, SimplifiesACircleToFewPointsWithinTolerance) {
  const int n = 64;
  std::vector<uint8_t> a(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) a[y * n + x] = std::hypot(x + 0.5f - 32, y + 0.5f - 32) <= 28 ? 255 : 0;
  auto paths = traceOutline(a, n, n, 128, 1.0f, 4.0f);
  ASSERT_EQ(paths.size(), 1u);
  // The circle is about 176 pixels round, so fewer than 40 points shows that the pixel steps were
  // merged, and more than 8 that it was not cut down to a crude polygon.
  EXPECT_LT(paths[0].size(), 40u);
  EXPECT_GT(paths[0].size(), 8u);
  for (Vec2 p : paths[0]) EXPECT_NEAR(std::hypot(p.x - 32, p.y - 32), 28, 2.0f);
}

TEST(Sprite, SizePivotAndOutlineOfASquareSprite) {
  test::TestWorld w;
  Sprite s = Sprite::load("ui/white");  // a 100 x 100 square: one world unit
  ASSERT_TRUE(s.valid());
  EXPECT_EQ(s.size(), Vec2(1, 1));
  EXPECT_EQ(s.bounds().center, Vec3(0, 0, 0));
  auto square = s.outline();
  ASSERT_EQ(square.size(), 1u);
  ASSERT_EQ(square[0].size(), 4u);
  EXPECT_GT(signedArea(square[0]), 0.99f) << "counter-clockwise with y up";
  for (Vec2 p : square[0]) {
    EXPECT_NEAR(std::fabs(p.x), 0.5f, 0.01f);
    EXPECT_NEAR(std::fabs(p.y), 0.5f, 0.01f);
  }
  // Moving the pivot from the middle to the bottom left shifts the outline and the bounds by half
  // a unit: corners at -0.5 and 0.5 come to lie at 0 and 1.
  s.setPivot({0, 0});
  auto shifted = s.outline();
  for (Vec2 p : shifted[0]) {
    EXPECT_TRUE(std::fabs(p.x) < 0.01f || std::fabs(p.x - 1) < 0.01f);
    EXPECT_TRUE(std::fabs(p.y) < 0.01f || std::fabs(p.y - 1) < 0.01f);
  }
  EXPECT_EQ(s.bounds().center, Vec3(0.5f, 0.5f, 0));
  EXPECT_EQ(spriteOutline("ui/white").size(), 1u) << "published to the physics seam";
  EXPECT_TRUE(spriteOutline("no/such").empty());
}

TEST(Sprite, SceneDataNamesSpritesAndRejectsUnknownOnes) {
  struct Case {
    // Raw JSON for the value of "sprite", quotes included, so that numbers and objects can be
    // tried as well as names.
    const char* sprite;
    const char* error;  // part of the error line; null when it loads
  } cases[] = {
      {R"("ui/button_green")", nullptr},
      {R"({"name": "ui/white", "pivot": [0.5, 0]})", nullptr},
      {R"("ui/nothing_here")", "no sprite \"ui/nothing_here\""},
      {R"("../secret")", "is not a sprite name"},
      {R"(7)", "expected a sprite name"},
      {R"({"name": "ui/white", "pivto": [0, 0]})", "unknown sprite member \"pivto\""},
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    std::string scene = std::string(R"({"entities": [{"name": "S", "components": [{"type": "SpriteRenderer", "sprite": )") +
                        c.sprite + "}]}]}";
    bool ok = w.loadScene(scene);
    EXPECT_EQ(ok, c.error == nullptr) << c.sprite << "\n" << w.log();
    if (c.error) {
      // One bad value must give one line, not a chain of errors. Stopping here also guards the
      // reads of the first line below.
      ASSERT_EQ(Log::captured().size(), 1u) << w.log();
      EXPECT_NE(Log::captured()[0].find(c.error), std::string::npos) << w.log();
      EXPECT_NE(Log::captured()[0].find("entity /S"), std::string::npos) << w.log();
    }
  }
}

TEST(SpriteRenderer, WorldBoundsFollowScaleRotationPivotAndOverride) {
  // Extents are half sizes: 2.4 x 1.4 gives 1.2 and 0.7. Scale (2, 0.5) makes them 2.4 and 0.35, a
  // quarter turn swaps them, and a pivot at the bottom left moves the centre by (1.2, 0.7). A size
  // of (0, 0) means the sprite's own size; (4, 2) replaces it and gives 2 and 1.
  struct Case {
    const char* what;
    Vec3 position, scale;
    float rotation;
    Vec2 pivot, size;
    Vec3 center, extent;
  } cases[] = {
      {"plain", {1, 2, 3}, {1, 1, 1}, 0, {0.5f, 0.5f}, {0, 0}, {1, 2, 3}, {1.2f, 0.7f, 0}},
      {"scaled", {0, 0, 0}, {2, 0.5f, 1}, 0, {0.5f, 0.5f}, {0, 0}, {0, 0, 0}, {2.4f, 0.35f, 0}},
      {"quarter turn", {0, 0, 0}, {1, 1, 1}, 90, {0.5f, 0.5f}, {0, 0}, {0, 0, 0}, {0.7f, 1.2f, 0}},
      {"pivot at bottom left", {0, 0, 0}, {1, 1, 1}, 0, {0, 0}, {0, 0}, {1.2f, 0.7f, 0}, {1.2f, 0.7f, 0}},
      {"size override", {0, 0, 0}, {1, 1, 1}, 0, {0.5f, 0.5f}, {4, 2}, {0, 0, 0}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    Entity* e = World::get().createEntity("S");
    e->setLocalPosition(c.position);
    e->setLocalScale(c.scale);
    e->setLocalEulerAngles({0, 0, c.rotation});
    auto* sr = e->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::load("ui/button_green");  // 2.4 x 1.4 units
    // Has to come after the assignment above, which would replace the pivot along with the sprite.
    sr->sprite.setPivot(c.pivot);
    sr->size = c.size;
    Bounds b = sr->bounds();
    for (int i = 0; i < 3; ++i) {
      float got[] = {b.center.x, b.center.y, b.center.z}, want[] = {c.center.x, c.center.y, c.center.z};
      float gotE[] = {b.extents().x, b.extents().y, b.extents().z}, wantE[] = {c.extent.x, c.extent.y, c.extent.z};
      EXPECT_NEAR(got[i], want[i], 1e-4f) << c.what << " centre " << i;
      EXPECT_NEAR(gotE[i], wantE[i], 1e-4f) << c.what << " extent " << i;
    }
  }
}

}  // namespace
}  // namespace vt
