// Cues on the weapon range's screens: the store marks the weapon in use and
// shows a refused purchase, the gift hides behind the open store, the first
// hint leaves the dummy in view, and the coin shower is drawn over the
// game-over shade.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/CoinOnTop.h"
#include "Scripts/CoinPulse.h"
#include "Scripts/FadeBehindStore.h"
#include "Scripts/StoreBoxMarks.h"
#include "WeaponRange.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

using namespace vt;
using sandbox_test::Range;

namespace {
HomePanel& home(Range& r) { return *r.w.entity("HomePanel")->GetComponent<HomePanel>(); }
// Looks the mark up by name among the box's children; a box without one counts as not equipped.
bool equipped(Range& r, int i) {
  Entity* box = home(r).ItemBox[static_cast<size_t>(i)].get();
  for (Entity* c : box->children())
    if (c->name == "Equipped") return c->activeSelf();
  return false;
}
// Place among the siblings, where a later one is drawn over an earlier one. The entity must have a
// parent.
int shownIndex(const Entity* e) {
  const Entity* parent = e->parent();
  for (size_t i = 0; i < parent->childCount(); ++i)
    if (parent->GetChild(i) == e) return static_cast<int>(i);
  return -1;
}
}  // namespace

TEST(ScreenCues, TheStoreMarksTheWeaponInUseAndNamesEveryBox) {
  Range r(3);
  ASSERT_TRUE(r.loaded) << r.w.log();
  r.w.frames(1);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(equipped(r, i), i == 3) << i;
  home(r).SelectPlayer(0);  // owned: selected
  r.w.frames(1);
  EXPECT_TRUE(equipped(r, 0));
  EXPECT_FALSE(equipped(r, 3));
  // Every box, bought or not, shows its weapon's name clear of the price ribbon.
  home(r).OpenStore();
  r.w.seconds(0.6);
  // The layout is a snapshot, so it is built only after the store has finished sliding in.
  std::vector<UiNode> nodes;
  buildUiLayout(nodes);
  auto box = [&](Entity* e) {
    for (const UiNode& n : nodes)
      if (n.entity == e) return n.screenBox();
    // An entity with no node gives an empty box, which the check on the name's box below turns
    // into a failure.
    return UiClip{0, 0, 0, 0};
  };
  int named = 0;
  for (const EntityRef& item : home(r).ItemBox) {
    // Relies on the child order in the scene: the name sits under the box's first child, and the
    // ribbon is the second child.
    Entity* name = item->GetChild(0)->GetChild(0);
    Entity* ribbon = item->GetChild(1);
    // Skips boxes in hidden categories and bought ones, which have no ribbon to cover the name.
    if (!item->activeInHierarchy() || !ribbon->activeSelf()) continue;
    SCOPED_TRACE(item->name);
    const UiClip a = box(name), b = box(ribbon);
    ASSERT_FALSE(a.empty());
    // The name's box is trimmed by 8 at top and bottom, so a slight touch passes: with a name from
    // 100 to 140, a ribbon starting at 132 is fine and one at 131 counts as covering it.
    EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 + 8 < b.y1 && b.y0 < a.y1 - 8) << "the ribbon covers the name";
    ++named;
  }
  // Guards against the loop skipping every box and so passing without checking anything.
  EXPECT_GT(named, 2) << "locked boxes in view";
}

TEST(ScreenCues, APurchaseWithoutEnoughCoinsIsShownButChangesNothing) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  ASSERT_NE(StoreBoxMarks::Instance, nullptr);
  home(r).OpenStore();
  r.w.seconds(0.6);
  // Taken before the refusal, as the reference both for the shake and for the return to rest.
  const Vec3 rest = home(r).ItemBox[5]->localPosition();
  home(r).SelectPlayer(5);  // 500 coins, 100 held
  // Three frames catch the cues while they are still playing; the wait further down lets them run
  // out.
  r.w.frames(3);
  EXPECT_EQ(r.coins(), 100);
  EXPECT_EQ(Prefs::GetInt("my_weapon5"), 0);
  EXPECT_EQ(Prefs::GetInt("weapon"), 0);
  EXPECT_TRUE(r.w.entity("NoCoins")->activeSelf()) << "the note";
  EXPECT_TRUE(CoinPulse::Instance->refusing()) << "the counter glows red";
  EXPECT_NE(home(r).ItemBox[5]->localPosition().x, rest.x) << "the box shakes";
  EXPECT_NEAR(home(r).Store->localPosition().x, -1160, 1) << "the store stays open";
  r.w.seconds(1.3);
  EXPECT_FALSE(r.w.entity("NoCoins")->activeSelf());
  EXPECT_EQ(home(r).ItemBox[5]->localPosition().x, rest.x);
}

// The fade works through alpha, so the picture and the countdown text are each checked: fading one
// would leave the other visible over the store.
TEST(ScreenCues, TheGiftHidesBehindTheOpenStore) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* gift = r.w.entity("Gift");
  auto& fade = *gift->GetComponent<FadeBehindStore>();
  r.w.frames(2);
  EXPECT_EQ(fade.alpha(), 1);
  home(r).OpenStore();
  r.w.seconds(0.6);
  EXPECT_EQ(fade.alpha(), 0);
  EXPECT_EQ(gift->GetComponent<Image>()->color.a, 0);
  EXPECT_EQ(home(r).GiftBord->GetChild(0)->GetComponent<Text>()->color.a, 0) << "the countdown too";
  home(r).CloseStore();
  r.w.seconds(0.6);
  EXPECT_EQ(fade.alpha(), 1);
}

TEST(ScreenCues, TheFirstHintLeavesTheDummyInView) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  // Gives the dummy time to settle on the floor, so its standing pose is what gets compared with
  // the board.
  r.w.seconds(1);
  home(r).Bords[0]->SetActive(true);  // as on a first run
  std::vector<UiNode> nodes;
  buildUiLayout(nodes);
  // Stays empty if the board has no node in the layout; without the assertion after the loop, an
  // empty board would cover nothing and the test would pass.
  UiClip board{};
  for (const UiNode& n : nodes)
    if (n.entity == home(r).Bords[0].get()) board = n.screenBox();
  ASSERT_FALSE(board.empty());
  Camera* cam = Camera::main();
  for (Entity* part : r.w.entity("Player")->children()) {
    SCOPED_TRACE(part->name);
    // Brings the part's centre into the screen coordinates of the layout boxes.
    const Vec3 s = cam->WorldToScreenPoint(part->position());
    EXPECT_FALSE(board.contains({s.x, s.y}));
  }
}

TEST(ScreenCues, ShowerCoinsAreDrawnOverTheGameOverShade) {
  Range r(0);
  ASSERT_TRUE(r.loaded) << r.w.log();
  Entity* layer = r.w.entity("CoinLayer");
  Entity* over = r.ui().GameOverPanel.get();
  // Sibling places can only be compared under one parent, so this has to hold before the next
  // check means anything.
  ASSERT_EQ(layer->parent(), over->parent());
  EXPECT_GT(shownIndex(layer), shownIndex(over)) << "drawn after the game-over screen";
  UIManage::IsGameOver = true;
  UIManage::IsGamePlay = false;
  over->SetActive(true);
  r.w.seconds(0.5);
  int drawn = 0;
  World::get().forEachEntity([&](Entity& e) {
    auto* top = e.GetComponent<CoinOnTop>();
    // Templates are skipped because they are never drawn and need no picture. This return, like
    // the assertion after it, leaves only the lambda, and the walk goes on to the next entity.
    if (!top || e.isTemplate() || !e.isLive()) return;
    ASSERT_NE(top->picture(), nullptr);
    EXPECT_EQ(top->picture()->parent(), layer);
    // The coin's own sprite must be off, or the coin would show twice, once in the world and once
    // on the layer.
    EXPECT_FALSE(e.GetComponent<SpriteRenderer>()->enabled()) << "drawn once, on top";
    ++drawn;
  });
  EXPECT_GE(drawn, 2);
}
