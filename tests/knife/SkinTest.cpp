// The knife skin in use ("selected"): shown by each knife and knives-left mark
// made after a change, not by those already on screen; colliders follow the
// skin; a skin display reads it once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MyKnife.h"
#include "PlayFixture.h"
#include "platform/core/Prefs.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using vt::test::Play;

namespace {

// A missing entity gives "(none)", so a failed comparison prints readable text and does not read
// through null.
std::string SkinOf(const Entity* e) { return e ? e->GetComponent<SpriteRenderer>()->sprite.name() : "(none)"; }

// The collider's path 0 is the outline of the sprite shown.
bool FittedTo(const Entity& e) {
  auto* poly = e.GetComponent<PolygonCollider2D>();
  const auto outline = e.GetComponent<SpriteRenderer>()->sprite.outline();
  // An empty outline is refused first, or a sprite without one would match a collider path that is
  // empty too.
  return poly && poly->pathCount() > 0 && !outline.empty() && poly->GetPath(0) == outline[0];
}

TEST(SkinTest, NewSkinShowsOnWhatIsMadeNext) {
  test::TestWorld w;
  Play p(w, {.stage = "[2, 2]"});
  ASSERT_TRUE(p.ok) << w.log();
  ASSERT_TRUE(p.WaitForKnife());
  // References and not raw pointers, because SkinOf is asked about these entities again after more
  // frames have run.
  EntityRef mark = p.level().CreatedKnife[0];
  EntityRef ready = &p.knife()->entity();
  EXPECT_EQ(SkinOf(mark.get()), "knife/knife_0");
  EXPECT_EQ(SkinOf(ready.get()), "knife/knife_0");

  Prefs::SetInt("selected", 1);
  // Gives the mark and the knife in hand a frame in which they could pick up the new setting,
  // which they must not do.
  w.frames(1);
  EXPECT_EQ(SkinOf(mark.get()), "knife/knife_0") << "a mark on screen keeps its skin";
  EXPECT_EQ(SkinOf(ready.get()), "knife/knife_0") << "so does the knife in hand";
  ASSERT_TRUE(p.ThrowKnife());
  ASSERT_TRUE(p.WaitForKnife());
  Entity& next = p.knife()->entity();
  EXPECT_EQ(SkinOf(&next), "knife/knife_3");
  EXPECT_TRUE(FittedTo(next)) << "its collider follows the new skin";
  EXPECT_EQ(SkinOf(ready.get()), "knife/knife_0") << "the stuck knife keeps its skin";

  // The second landing ends the first stage, so the next column is made wholly after the change of
  // skin. Half a turn keeps this knife clear of the one already stuck.
  ASSERT_TRUE(p.ThrowAfterTurn(180));
  w.seconds(2.1);  // the next stage's column
  // Guards the loop below, which would pass without checking anything on an empty column. Stage
  // two has 2 knives, so one mark is left.
  ASSERT_FALSE(p.level().CreatedKnife.empty());
  for (auto& m : p.level().CreatedKnife) EXPECT_EQ(SkinOf(m.get()), "knife/knife_3");
}

TEST(SkinTest, EveryKnifeOfTheCatalogueGetsAFittedCollider) {
  struct Case {
    int selected;
    const char* shown;
  };
  // An index outside the catalogue shows the first knife.
  const std::vector<Case> cases = {{0, "knife/knife_0"}, {1, "knife/knife_3"}, {2, "knife/knife_5"}, {7, "knife/knife_0"}};
  // The index points into the store's list of three: 0, 1 and 2 give knife_0, knife_3 and knife_5,
  // while 7 lies past the end and falls back to the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    test::TestWorld w;
    Prefs::SetInt("selected", c.selected);
    Play p(w, {.stage = "[2]"});
    ASSERT_TRUE(p.ok) << w.log();
    ASSERT_TRUE(p.WaitForKnife());
    EXPECT_EQ(SkinOf(&p.knife()->entity()), c.shown);
    EXPECT_TRUE(FittedTo(p.knife()->entity()));
    EXPECT_EQ(SkinOf(p.level().CreatedKnife[0].get()), c.shown);
    // The throw goes through real physics, so a collider that matched the outline but could not
    // stick in the log would fail here.
    EXPECT_TRUE(p.ThrowKnife()) << "and it still lands";
  }
}

TEST(SkinTest, SkinDisplayReadsTheSkinOnce) {
  test::TestWorld w;
  Prefs::SetInt("selected", 2);
  // The store is inactive, yet its picture list must still be readable. The display starts with
  // knife_0 as both sprite and collider, so seeing knife_5 on both proves that MyKnife replaced
  // them.
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "Store", "active": false, "components": [{"type": "StoreManage",
      "KnifeImagesList": ["knife/knife_0", "knife/knife_3", "knife/knife_5"], "KnifePriceList": [0, 1, 2]}]},
    {"name": "Display", "components": [
      {"type": "SpriteRenderer", "sprite": "knife/knife_0"},
      {"type": "PolygonCollider2D", "spriteOutline": "knife/knife_0"},
      {"type": "MyKnife", "spriteRenderer": ".", "polygonCollider": "."}]}
  ]})")) << w.log();
  w.frames(1);
  Entity* display = w.entity("Display");
  EXPECT_EQ(SkinOf(display), "knife/knife_5");
  EXPECT_TRUE(FittedTo(*display));
  // The stored index now differs from the one shown, and three more frames must leave the display
  // as it is.
  Prefs::SetInt("selected", 1);
  w.frames(3);
  EXPECT_EQ(SkinOf(display), "knife/knife_5") << "read on the first frame only";
}

}  // namespace
