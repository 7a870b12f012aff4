// The knife store: looking at a knife, equipping, buying, and the ad gift.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ads/ApiManager.h"
#include "Script/KnifeStoreItem.h"
#include "Script/SoundManeger.h"
#include "Script/StoreManage.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Three knives priced 0, 10 and 20 apples, a tile each, and an ad layer whose
// configuration document switches ads off (so only IsAD, set by each test, counts).
std::string StoreScene() {
  // Each tile starts with the locked sprite and a knife tinted #333333, so a test can tell whether
  // the store has changed them. The comma goes before tiles 1 and 2 only, which keeps the joined
  // text a valid JSON list.
  std::string tiles;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    tiles += std::string(i ? "," : "") + R"({"name": "Tile)" + n + R"(", "components": [
      {"type": "Image", "sprite": "knife/ui/tile_locked"},
      {"type": "KnifeStoreItem", "selectedBox": ".", "KnifeImage": "Knife", "myindex": )" + n + R"(,
       "PriceText": "Price/Label", "PriceTag": "Price", "Highlight": "Focus"}],
      "children": [{"name": "Knife", "components": [{"type": "Image", "sprite": "knife/knife_)" + n +
             R"(", "color": "#333333"}]},
        {"name": "Price", "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
        {"name": "Focus", "active": false, "components": [{"type": "Image"}]}]})";
  }
  return R"({"entities": [
    {"name": "ApiManager", "components": [{"type": "ApiManager"}]},
    {"name": "SoundManager", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SoundManager", "ButtonClip": "knife/button", "audiosource": "."}]},
    {"name": "Store", "components": [{"type": "StoreManage",
      "KnifeImagesList": ["knife/knife_0", "knife/knife_1", "knife/knife_2"], "KnifePriceList": [0, 10, 20],
      "selectedKnifeImage": "Preview", "selectedKnifeImage2": "Equipped", "selectedKnifeAppleImage": "Apple",
      "selectedBox": "Frame", "selectedItemBox": "knife/ui/tile_selected", "deselctItemBox": "knife/ui/tile",
      "SelectedButtonText": "Label", "AdsButton": "AdButton", "BuyButton": "BuyButton"}],
     "children": [
      {"name": "Preview", "components": [{"type": "Image", "color": "#ffffff00"}]},
      {"name": "Equipped", "active": false, "components": [{"type": "Image"}]},
      {"name": "Apple", "components": [{"type": "Image"}]},
      {"name": "Frame", "components": [{"type": "Image"}]},
      {"name": "Label", "components": [{"type": "Text", "text": "?"}]},
      {"name": "AdButton", "components": [{"type": "Image"}]},
      {"name": "BuyButton", "position": [-130, -820, 0], "components": [{"type": "Image"}]},
      )" + tiles + R"(]}
  ]})";
}

const Color kWhite{1, 1, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1}, kGreen{0, 1, 0, 1}, kClear{1, 1, 1, 0};

// Shorthand over a loaded world. Each accessor looks its object up again through the scene or the
// singletons, so it is usable only after Open has loaded the scene.
struct Store {
  test::TestWorld& w;
  StoreManage& s() const { return *StoreManage::instence; }
  Image& image(const char* name) const { return *w.entity(name)->GetComponent<Image>(); }
  Text& label() const { return *w.entity("Label")->GetComponent<Text>(); }
  bool adButton() const { return w.entity("AdButton")->activeSelf(); }
  KnifeStoreItem& tile(int i) const { return *w.entity("Tile" + std::to_string(i))->GetComponent<KnifeStoreItem>(); }
  // The tile's selectedBox is ".", its own entity, so this is the Image on the tile itself;
  // image("Frame") is the store's separate box.
  Image& frame(int i) const { return *tile(i).selectedBox; }
  Image& knife(int i) const { return *tile(i).KnifeImage; }
  void tap(int i) const { tile(i).StoreItemClick(i); }
  // Counts the voices still sounding, which equals the clicks played only while no frames run in
  // between, since finished sounds are freed.
  size_t clicks() const { return SoundManager::Instance->audiosource->voiceCount(); }
};

// Prefs a test needs must be written before this call, because the store reads them as it starts.
// The ASSERT inside ends only Open, not the test that called it.
void Open(test::TestWorld& w, bool adOffers) {
  Settings::loadText(R"({"config_file": ")" + std::string(VT_TEST_DATA) + R"(/knife/data/ads_off.json"})",
                     "settings.json");
  ASSERT_TRUE(w.loadScene(StoreScene())) << w.log();
  ApiManager::instance->IsAD = adOffers;
  w.frames(1);
}

TEST(StoreTest, StartOwnsKnifeZeroAndPreviewsTheEquippedKnife) {
  struct Case {
    int selected;  // -1: absent
    const char* preview;
  };
  // With no pref the preview is knife 0; 2 shows knife 2 although item2 was not set; 9 lies
  // outside the three-knife catalogue and falls back to knife 0.
  for (const Case& c : std::vector<Case>{{-1, "knife/knife_0"}, {2, "knife/knife_2"}, {9, "knife/knife_0"}}) {
    test::TestWorld w;
    if (c.selected >= 0) Prefs::SetInt("selected", c.selected);
    Open(w, true);
    Store st{w};
    EXPECT_EQ(Prefs::GetInt("item0"), 1);
    EXPECT_EQ(st.label().text, "selected");
    EXPECT_FALSE(st.adButton());
    EXPECT_TRUE(w.entity("Equipped")->activeSelf());
    EXPECT_EQ(st.image("Equipped").sprite.name(), c.preview);
  }
}

TEST(StoreTest, TilesShowOwnershipAndTheEquippedKnife) {
  test::TestWorld w;
  Prefs::SetInt("item2", 1);
  Prefs::SetInt("item1", 2);  // only 1 means owned
  Prefs::SetInt("selected", 2);
  Open(w, false);
  Store st{w};
  w.frames(1);
  EXPECT_EQ(st.frame(0).sprite.name(), "knife/ui/tile_selected");
  // item1 is 2, so tile 1 keeps the sprite and tint the scene gave it; hex 33 is 51, and 51/255 =
  // 0.2.
  EXPECT_EQ(st.frame(1).sprite.name(), "knife/ui/tile_locked");
  EXPECT_EQ(st.frame(2).sprite.name(), "knife/ui/tile_selected");
  EXPECT_EQ(st.knife(0).color, kWhite);
  EXPECT_EQ(st.knife(1).color, (Color{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_EQ(st.frame(0).color, kWhite);
  EXPECT_EQ(st.frame(2).color, kGreen);
  // Written straight to Prefs with no tap, so the tile colours must be worked out from the pref
  // again by the next frame. Green tells equipped and is independent of the sprite, which tells
  // owned.
  Prefs::SetInt("selected", 1);  // even a tile of a knife not owned follows
  w.frames(1);
  EXPECT_EQ(st.frame(1).color, kGreen);
  EXPECT_EQ(st.frame(2).color, kWhite);
}

// Each case taps tile 1 once. An owned knife is equipped by the tap, whatever the apples; one not
// owned shows its price, and the ad button as well while offers are on. Grey needs both a knife
// not owned and too few apples: 9 against a price of 10 turns grey, exactly 10 does not.
TEST(StoreTest, SetKnifeCases) {
  struct Case {
    const char* name;
    int apples;
    bool owned;
    bool adOffers;
    // expected
    bool adButton;
    int selected;
    const char* label;
    Color labelColor, previewColor, boxColor, appleColor;
    const char* frameSprite;
    Color frameColor;
  };
  // Knife 1 costs 10 apples.
  const std::vector<Case> cases = {
      {"too dear, not owned, ad offers on", 9, false, true, true, 0, "10", kGrey, kGrey, kGrey, kGrey,
       "knife/ui/tile_locked", kWhite},
      {"too dear, not owned, ad offers off", 9, false, false, false, 0, "10", kGrey, kGrey, kGrey, kGrey,
       "knife/ui/tile_locked", kWhite},
      {"too dear, owned", 0, true, true, false, 1, "selected", kWhite, kClear, kWhite, kWhite,
       "knife/ui/tile_selected", kGreen},
      {"affordable, owned", 50, true, true, false, 1, "selected", kWhite, kWhite, kWhite, kWhite,
       "knife/ui/tile_selected", kGreen},
      {"exactly affordable, not owned", 10, false, true, true, 0, "10", kWhite, kWhite, kWhite, kWhite,
       "knife/ui/tile", kWhite},
      {"affordable, not owned, ad offers off", 11, false, false, false, 0, "10", kWhite, kWhite, kWhite, kWhite,
       "knife/ui/tile", kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case relies on a new TestWorld starting with empty prefs: two cases set item1 to 1, and
    // the one after them expects knife 1 not owned.
    test::TestWorld w;
    Prefs::SetInt("apple", c.apples);
    if (c.owned) Prefs::SetInt("item1", 1);
    Open(w, c.adOffers);
    Store st{w};
    st.tap(1);
    // No frame runs between the tap and these checks, so they cover what the click itself changes,
    // not what a later tile update would put right.
    EXPECT_EQ(st.adButton(), c.adButton);
    EXPECT_EQ(Prefs::GetInt("selected"), c.selected);
    EXPECT_EQ(st.s().itemLiveIndex, 1);
    EXPECT_EQ(st.label().text, c.label);
    EXPECT_EQ(st.label().color, c.labelColor);
    EXPECT_EQ(st.image("Preview").color, c.previewColor);
    EXPECT_EQ(st.image("Frame").color, c.boxColor);
    EXPECT_EQ(st.image("Apple").color, c.appleColor);
    EXPECT_EQ(st.image("Preview").sprite.name(), "knife/knife_1");
    EXPECT_EQ(st.image("Equipped").sprite.name(), "knife/knife_1");
    EXPECT_EQ(st.frame(1).sprite.name(), c.frameSprite);
    EXPECT_EQ(st.frame(1).color, c.frameColor);
    EXPECT_EQ(Prefs::GetInt("apple"), c.apples);  // looking costs nothing
  }
}

// Runs a short script of player actions on a new store and checks the end state. Buying needs a
// tapped knife and enough apples, where 20 is enough for a price of 20; the gift needs only a
// tapped knife and takes no apples.
TEST(StoreTest, PurchaseAndGiftPaths) {
  struct Case {
    const char* name;
    int apples;
    std::vector<std::string> steps;  // "tapN", "buy", "ad", "sel0" (another knife equipped meanwhile)
    // expected
    int applesAfter;
    int selected;
    bool owns2;
    const char* label;
    // Equals the number of "ad" steps: neither taps nor the buy button make a sound here.
    size_t clicks;
  };
  // Knife 2 costs 20 apples.
  const std::vector<Case> cases = {
      {"buy before any tap does nothing", 50, {"buy"}, 50, 0, false, "selected", 0},
      {"gift before any tap only clicks", 50, {"ad"}, 50, 0, false, "selected", 1},
      {"buy with exactly the price", 20, {"tap2", "buy"}, 0, 2, true, "selected", 0},
      {"buy one apple short does nothing", 19, {"tap2", "buy"}, 19, 0, false, "20", 0},
      {"buy more than once pays once", 45, {"tap2", "buy", "buy"}, 25, 2, true, "selected", 0},
      {"gift of a knife not owned is free", 0, {"tap2", "ad"}, 0, 2, true, "selected", 1},
      {"gift of an owned knife equips it", 0, {"tap0", "tap2", "ad", "tap0", "ad"}, 0, 0, true, "selected", 2},
      {"buy button equips an owned knife", 30, {"tap2", "buy", "sel0", "buy"}, 10, 2, true, "selected", 0},
  };
  // Ownership keeps a knife from being paid for twice: from 45 apples the first buy leaves 45 - 20
  // = 25, and the second takes nothing. In the last case sel0 equips knife 0 without telling the
  // store, and buy then equips knife 2 again, leaving the apples at 30 - 20 = 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    Prefs::SetInt("apple", c.apples);
    Open(w, true);
    Store st{w};
    for (auto& step : c.steps) {
      // rfind with position 0 is a starts-with test. The knife is one character, so '2' - '0'
      // gives 2 and only a single digit can be written.
      if (step.rfind("tap", 0) == 0) st.tap(step[3] - '0');
      else if (step == "buy") st.s().selectKnife();
      else if (step == "sel0") Prefs::SetInt("selected", 0);
      else st.s().AdShow();
    }
    EXPECT_EQ(Prefs::GetInt("apple"), c.applesAfter);
    EXPECT_EQ(Prefs::GetInt("selected"), c.selected);
    EXPECT_EQ(Prefs::GetInt("item2") == 1, c.owns2);
    EXPECT_EQ(st.label().text, c.label);
    // The steps run no frames, so no click has finished and all of them are still counted.
    EXPECT_EQ(st.clicks(), c.clicks);
    if (c.owns2) {
      EXPECT_EQ(st.frame(2).sprite.name(), "knife/ui/tile_selected");
      EXPECT_EQ(st.knife(2).color, kWhite);
      EXPECT_FALSE(st.adButton());
    }
  }
}

// The index passed to the click counts, not the tile's own myindex: tile 1 is given 7, where only
// 0 to 2 exist. The refused click must leave the buy button with no knife to act on.
TEST(StoreTest, BadTileIndexGivesOneErrorLine) {
  test::TestWorld w;
  Open(w, true);
  Store st{w};
  // Drops whatever loading logged, since the whole captured list is compared below and a second
  // line would fail the test.
  Log::clearCaptured();
  st.tile(1).StoreItemClick(7);
  EXPECT_EQ(Log::captured(), std::vector<std::string>{"error Knife store: no knife 7 in the catalogue"});
  EXPECT_EQ(st.label().text, "selected");
  st.s().selectKnife();  // still nothing tapped
  EXPECT_EQ(Prefs::GetInt("selected"), 0);
}

TEST(StoreTest, KnifeImageFallsBackToKnifeZero) {
  test::TestWorld w;
  Open(w, false);
  StoreManage& s = *StoreManage::instence;
  EXPECT_EQ(s.knifeImage(2).name(), "knife/knife_2");
  // 3 is the first index past the three images and -1 is below the range, so both ends are
  // covered.
  EXPECT_EQ(s.knifeImage(3).name(), "knife/knife_0");
  EXPECT_EQ(s.knifeImage(-1).name(), "knife/knife_0");
}

// Tiles of knives not owned show their price; the tile whose knife the
// previews show is lit; the buy button stands centred while the ad button is hidden.
TEST(StoreTest, TilesShowPricesAndThePreviewAndTheBuyButtonCentresAlone) {
  // 15 apples sits between the prices 10 and 20: knife 1 can be bought, knife 2 can only be looked
  // at or taken as a gift.
  test::TestWorld w;
  Prefs::SetInt("apple", 15);
  Prefs::SetInt("selected", 0);
  Open(w, true);
  Store st{w};
  auto priceShown = [&](int i) { return w.entity("Tile" + std::to_string(i))->Find("Price")->activeSelf(); };
  auto price = [&](int i) { return w.entity("Tile" + std::to_string(i))->Find("Price/Label")->GetComponent<Text>()->text; };
  auto lit = [&](int i) { return w.entity("Tile" + std::to_string(i))->Find("Focus")->activeSelf(); };
  Entity& buy = *w.entity("BuyButton");
  w.frames(1);
  EXPECT_FALSE(priceShown(0)) << "knife 0 is owned";
  EXPECT_TRUE(priceShown(1));
  EXPECT_EQ(price(1), "10");
  EXPECT_EQ(price(2), "20");
  EXPECT_TRUE(lit(0)) << "the equipped knife before any tap";
  EXPECT_FALSE(lit(1));
  EXPECT_FLOAT_EQ(buy.localPosition().x, 0) << "centred: the ad button is hidden";

  st.tap(2);  // not affordable: looked at, the ad offered
  w.frames(1);
  EXPECT_TRUE(lit(2));
  EXPECT_FALSE(lit(0));
  EXPECT_TRUE(st.adButton());
  EXPECT_FLOAT_EQ(buy.localPosition().x, -130) << "beside the ad button";
  EXPECT_FLOAT_EQ(buy.localPosition().y, -820);

  // The tap moves the preview from knife 2 to knife 1. Once bought, the knife needs no ad offer,
  // so the ad button goes and the buy button returns to x 0.
  st.tap(1);
  st.s().selectKnife();  // bought
  w.frames(1);
  EXPECT_FALSE(priceShown(1)) << "owned now";
  EXPECT_TRUE(lit(1));
  EXPECT_FALSE(st.adButton());
  EXPECT_FLOAT_EQ(buy.localPosition().x, 0);
}

}  // namespace
