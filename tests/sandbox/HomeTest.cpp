// The weapon range's home controls on the real scene: the first-run tutorial,
// buying and selecting weapons, prices, the store panel, the sound toggle,
// the 200-coin button and the gift countdown with its gifts.
#include <set>

#include "HomeScene.h"
#include "Scripts/FireMouse.h"
#include "platform/core/Prefs.h"
#include "platform/render/Animator.h"
#include "platform/ui/Text.h"

using namespace vt;
using sandbox_test::HomeScene;

namespace {

// Shared lookups for the tests below, each by full scene path, on top of the fixture that loads
// the real scene.
struct Home : HomeScene {
  std::string boardLabel() { return find("GamePlayPanel/Home/Gift/Board/Label")->GetComponent<Text>()->text; }
  bool giftAnimating() { return find("GamePlayPanel/Home/Gift")->GetComponent<Animator>()->enabled(); }
  // Scene path of a weapon's box in the store, with six boxes to a category and the item number
  // padded to two digits: 7 gives Category1/Item07, 13 gives Category2/Item13.
  std::string box(int i) {
    return "GamePlayPanel/Home/StoreRoot/Store/ScrollView/Category" + std::to_string(i / 6) + "/Item" +
           (i < 10 ? "0" : "") + std::to_string(i);
  }
};

const char* kHint1 = "GamePlayPanel/Home/Hint1";
const char* kHint2 = "GamePlayPanel/Home/Hint2";
const char* kArrow0 = "GamePlayPanel/Home/Arrow";
const char* kArrow1 = "GamePlayPanel/Home/StoreRoot/Store/ScrollView/Category0/Arrow";

}  // namespace

// The steps run in order on one loaded scene, and each builds on the state the one before left, so
// they cannot be reordered or run alone.
TEST_F(Home, FirstRunTutorial) {
  start();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool hint1, hint2, arrows, play;
  };
  // In the fifth row play is closed by hand first, so finding it open afterwards proves that
  // selecting an owned weapon opens play again, not that it was still open from the purchase.
  const Step steps[] = {
      {"scene start", [] {}, true, false, true, false},
      {"start button: play stays closed", [&] { click("StartGame"); }, true, false, true, false},
      {"store opened", [&] { click("OpenStore"); }, false, false, true, false},
      {"weapon 0 bought", [&] { click("SelectPlayer", 0); }, false, true, false, true},
      {"weapon 0 selected again", [&] { UIManage::IsGamePlay = false; click("SelectPlayer", 0); }, false, true, false, true},
      {"first press in play", [] { Prefs::SetInt("info2", 1); }, false, false, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // The last step changes nothing but a pref, so the scene needs this frame to notice it and
    // take the second hint away.
    w.frames(1);
    EXPECT_EQ(find(kHint1)->activeSelf(), s.hint1);
    EXPECT_EQ(find(kHint2)->activeSelf(), s.hint2);
    EXPECT_EQ(find(kArrow0)->activeSelf(), s.arrows);
    EXPECT_EQ(find(kArrow1)->activeSelf(), s.arrows);
    EXPECT_EQ(UIManage::IsGamePlay, s.play);
  }
  // Weapon 0 costs 50 (see WeaponPrices) and the purchase leaves exactly nothing; the test sets no
  // coins of its own.
  EXPECT_EQ(Prefs::GetInt("coins"), 0);
  EXPECT_EQ(Prefs::GetInt("info"), 1);
  EXPECT_EQ(Prefs::GetInt("my_weapon0"), 1);
  EXPECT_EQ(Prefs::GetInt("weapon"), 0);
  EXPECT_TRUE(shown("GamePlayPanel/Home/Gift/Board")) << "the first gift countdown runs";
}

// With info already 1 when the scene loads, the start button opens play at once, where the
// first-run test sees it stay closed. Leaving info2 unset is what keeps the countdown board
// hidden.
TEST_F(Home, HintsStayAwayOnceTheTutorialIsDone) {
  Prefs::SetInt("info", 1);
  start();
  click("StartGame");
  w.frames(1);
  EXPECT_TRUE(UIManage::IsGamePlay);
  for (const char* p : {kHint1, kHint2, kArrow0}) EXPECT_FALSE(shown(p)) << p;
  EXPECT_FALSE(find(kArrow1)->activeSelf());
  EXPECT_FALSE(shown("GamePlayPanel/Home/Gift/Board")) << "no countdown before the first press in play";
}

TEST_F(Home, BuyingAtAboveAndBelowThePrice) {
  struct Case {
    const char* what;
    int index, coins;
    bool ownedBefore;
    bool bought;
    int coinsAfter;
  };
  const Case cases[] = {
      {"exactly the price", 0, 50, false, true, 0},
      {"one short", 0, 49, false, false, 49},
      {"more than enough", 3, 1000, false, true, 700},
      {"2000 for weapon 13", 13, 2000, false, true, 0},
      {"one short of 13", 13, 1999, false, false, 1999},
      {"5000 for weapon 17", 17, 6000, false, true, 1000},
      {"owned: selection is free", 16, 10, true, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs empty prefs: the second expects weapon 0 to be unowned right after the first
    // has bought it.
    Prefs::open(":memory:");
    Prefs::SetInt("info", 1);
    // Weapon 0 is owned from the start except in the two rows that try to buy it.
    if (c.index != 0) Prefs::SetInt("my_weapon0", 1);
    Prefs::SetInt("weapon", 0);
    if (c.ownedBefore) Prefs::SetInt("my_weapon" + std::to_string(c.index), 1);
    start();
    click("StartGame");
    // Written after the scene has loaded, so the purchase sees the row's amount whatever start-up
    // did to the balance.
    Prefs::SetInt("coins", c.coins);
    click("OpenStore");
    w.seconds(0.6);
    // A press needs a shown button, so the box's category is opened first; weapon 13 is in 13 / 6
    // = 2.
    if (c.index >= 6) click("SelectCAT", c.index / 6);
    ASSERT_FLOAT_EQ(storeX(), -1160);
    const std::string imageBefore = picture(box(c.index));
    // Comes after the navigation clicks and right before the press, so any pitch line found below
    // belongs to SelectPlayer.
    quiet();
    click("SelectPlayer", c.index);
    w.seconds(0.6);
    EXPECT_EQ(Prefs::GetInt("coins"), c.coinsAfter);
    // The weapon in use changes by purchase or by selection. In the rows for weapon 0 the weapon
    // pref is 0 either way, so there the my_weapon pref and the coins tell the outcomes apart.
    const bool changes = c.bought || c.ownedBefore;
    EXPECT_EQ(Prefs::GetInt("weapon"), changes ? c.index : 0);
    EXPECT_EQ(Prefs::GetInt("my_weapon" + std::to_string(c.index)), changes ? 1 : 0);
    EXPECT_FLOAT_EQ(storeX(), changes ? 0 : -1160) << "the store closes unless the purchase fails";
    EXPECT_EQ(heardPitch("1"), c.bought) << "the purchase sound";
    EXPECT_EQ(heardPitch("1.7"), c.ownedBefore) << "the selection tap";
    if (c.bought) {
      EXPECT_EQ(picture(box(c.index)), "sandbox/ui/item_box");
      EXPECT_FALSE(find(box(c.index) + "/NotBought")->activeSelf());
    } else {
      EXPECT_EQ(picture(box(c.index)), imageBefore) << "no redraw";
    }
  }
}

TEST_F(Home, OpeningTheStoreRedrawsEveryBox) {
  for (int i : {1, 7, 12, 17}) Prefs::SetInt("my_weapon" + std::to_string(i), 1);
  Prefs::SetInt("my_weapon4", 2);  // owned means exactly 1
  start();
  click("StartGame");
  click("OpenStore");
  // Read straight after the click with no frame in between, so the redraw has to happen inside the
  // opening call and cover all three categories, not just the one in view.
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    const bool owned = i == 1 || i == 7 || i == 12 || i == 17;
    EXPECT_EQ(picture(box(i)), owned ? "sandbox/ui/item_box" : "sandbox/ui/item_box_locked");
    EXPECT_EQ(find(box(i) + "/NotBought")->activeSelf(), !owned);
    EXPECT_EQ(find(box(i) + "/NotBought/Price")->GetComponent<Text>()->text, std::to_string(home().WeaponPrise(i)))
        << "the box shows its weapon's price";
  }
  // Halfway through the half second the store should be at -1160 / 2 = -580. It moves 2320 units a
  // second, so the tolerance of 15 allows about 6 ms of timing error.
  w.seconds(0.25);
  EXPECT_NEAR(storeX(), -580, 15) << "slides linearly over half a second";
  w.seconds(0.3);
  EXPECT_FLOAT_EQ(storeX(), -1160);
  click("CloseStore");
  w.seconds(0.6);
  EXPECT_FLOAT_EQ(storeX(), 0);
}

TEST_F(Home, WeaponPrices) {
  start();
  const int prices[18] = {50, 100, 200, 300, 400, 500, 500, 600, 700, 800, 900, 1000, 1000, 2000, 3000, 4000, 5000, 5000};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(home().WeaponPrise(i), prices[i]) << i;
  // An index outside 0 to 17 must give 0 rather than read past the prices, both just over the edge
  // and far away.
  for (int i : {-1, -18, 18, 100}) EXPECT_EQ(home().WeaponPrise(i), 0) << i;
}

// Calls TimerCount by hand, with no frames in between, so the scene's own clock cannot add a tick.
// Second0 marks the last minute: while it is false the label starts with 1, then the count goes on
// below a minute. The number drops before it is written, so 30 first shows 0:29, and a claim's 60
// shows 1:59, reaching 1:00 at call 59 and 0:59 at call 60.
TEST_F(Home, GiftCountdownLabels) {
  start();
  HomePanel& h = home();
  struct Run {
    const char* what;
    bool second0;
    int second;
    int ticks;  // calls until the gift is ready
    std::vector<std::pair<int, const char*>> labels;  // call index from 0, label after it
  };
  const Run runs[] = {
      {"first countdown", true, 30, 30, {{0, "0:29"}, {1, "0:28"}, {19, "0:10"}, {20, "0:09"}, {29, "0:00"}}},
      {"after a claim", false, 60, 120,
       {{0, "1:59"}, {49, "1:10"}, {50, "1:09"}, {59, "1:00"}, {60, "0:59"}, {110, "0:09"}, {119, "0:00"}}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    // The run before leaves the gift ready and the board hidden, so every field the countdown uses
    // is set again here.
    h.Second0 = r.second0;
    h.second = r.second;
    h.IsGift = false;
    find("GamePlayPanel/Home/Gift/Board")->SetActive(true);
    // Walks the expected labels alongside the calls, so they must be listed in rising call order;
    // the size check after the loop catches one that was never reached.
    size_t next = 0;
    for (int t = 0; t < r.ticks; ++t) {
      h.TimerCount();
      EXPECT_FALSE(h.IsGift) << t;
      if (next < r.labels.size() && r.labels[next].first == t) {
        EXPECT_EQ(boardLabel(), r.labels[next++].second) << t;
      }
    }
    EXPECT_EQ(next, r.labels.size());
    // 0:00 is still a waiting state, so readiness takes one call more than there are labels: the
    // 31st in the first run, the 121st in the second.
    h.TimerCount();  // the call that makes the gift ready
    EXPECT_TRUE(h.IsGift);
    EXPECT_FALSE(h.Second0);
    EXPECT_EQ(h.second, 59);
    EXPECT_EQ(boardLabel(), "1:59");
    EXPECT_FALSE(find("GamePlayPanel/Home/Gift/Board")->activeSelf());
    EXPECT_TRUE(giftAnimating());
  }
}

// Both prefs are set before loading, so the countdown is already running when start() returns.
TEST_F(Home, CountdownRunsOnTheClockAndStopsWhenTheGiftIsReady) {
  Prefs::SetInt("info", 1);
  Prefs::SetInt("info2", 1);
  start();
  HomePanel& h = home();
  EXPECT_FALSE(giftAnimating());
  EXPECT_TRUE(h.IsInvoking("TimerCount"));
  // 0:19 is 30 - 11, so eleven ticks have passed: one near the start and ten more a second apart.
  // The extra half second keeps the check away from the moment of a tick.
  w.seconds(10.5);
  EXPECT_EQ(boardLabel(), "0:19");
  // At 30.5 s the 31st tick, the one that makes the gift ready, has passed as well.
  w.seconds(20);
  EXPECT_TRUE(h.IsGift);
  EXPECT_FALSE(h.IsInvoking("TimerCount")) << "cancelled at the end";
  EXPECT_TRUE(giftAnimating());
  w.seconds(5);
  // 59 is the value the ready call leaves behind, and one more tick would lower it.
  EXPECT_EQ(h.second, 59) << "no more ticks";
  EXPECT_EQ(h.cnt, 1) << "the first countdown starts once per scene";
}

// The tap sounds whenever play is open and not over, even if no gift is ready; a claim needs all
// three conditions.
TEST_F(Home, GiftButtonNeedsOpenPlayAndAReadyGift) {
  struct Case {
    const char* what;
    bool gameOver, gamePlay, ready;
    bool tap, claimed;
  };
  const Case cases[] = {
      {"play closed", false, false, true, false, false},
      {"play over", true, false, true, false, false},
      {"over and open", true, true, true, false, false},
      {"open, not ready", false, true, false, true, false},
      {"open and ready", false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    HomePanel& h = home();
    Entity* gift = World::get().createTemplate("TestGift");
    // The same template fills all three slots, so the row does not depend on which kind is given
    // out.
    h.GiftWepList = {gift, gift, gift};
    h.IsGift = c.ready;
    // Set after loading, so the scene's start-up cannot overwrite the row's state.
    UIManage::IsGameOver = c.gameOver;
    UIManage::IsGamePlay = c.gamePlay;
    quiet();
    h.GiftCreat();
    EXPECT_EQ(heardPitch("1.7"), c.tap);
    // With info2 unset no first countdown runs, so a running TimerCount can only come from the
    // claim.
    EXPECT_EQ(h.IsInvoking("TimerCount"), c.claimed);
    EXPECT_EQ(h.IsGift, c.ready && !c.claimed);
    if (c.claimed) {
      EXPECT_EQ(h.second, 60);
      EXPECT_FALSE(h.Second0);
      EXPECT_TRUE(find("GamePlayPanel/Home/Gift/Board")->activeSelf());
      EXPECT_FALSE(giftAnimating());
    }
  }
}

TEST_F(Home, GiftsAreOneOfThreeKinds) {
  start();
  HomePanel& h = home();
  Entity* volley = World::get().createTemplate("Volley");
  Entity* one = World::get().createTemplate("One");
  Entity* two = World::get().createTemplate("Two");
  two->setPosition({2, 3, 0});
  h.GiftWepList = {volley, one, two};
  std::set<std::string> kinds;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    h.StartSequence(h.WeaponCreat());
    // Long enough for a whole volley, whose fifteen pieces appear over time.
    w.seconds(3.1);
    std::vector<Entity*> made;
    // Copies share their template's name, so the live check is what keeps the templates out of the
    // count.
    World::get().forEachEntity([&](Entity& e) {
      if (e.isLive() && !e.removalPending() && (e.name == "Volley" || e.name == "One" || e.name == "Two")) made.push_back(&e);
    });
    ASSERT_FALSE(made.empty());
    const std::string kind = made[0]->name;
    kinds.insert(kind);
    if (kind == "Volley") {
      ASSERT_EQ(made.size(), 15u);
      for (size_t i = 0; i < made.size(); ++i) {
        // Fifteen pieces two units apart, from -15 to 13; this relies on the walk visiting them in
        // the order they were made.
        EXPECT_FLOAT_EQ(made[i]->position().x, -15 + 2 * static_cast<float>(i));
        EXPECT_FLOAT_EQ(made[i]->position().y, -8);
      }
    } else {
      EXPECT_EQ(made.size(), 1u);
      if (kind == "Two") { EXPECT_FLOAT_EQ(made[0]->position().x, 2) << "where its template stands"; }
    }
    EXPECT_EQ(h.Wep_0_X_POS, -15) << "every volley starts at -15";
    // Clears the round's gifts, or the next round would count them too.
    for (Entity* e : made) Destroy(e);
    w.frames(1);
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"Volley", "One", "Two"}));
}

// SoundPref 0 means sound on. Switching off is therefore still heard, while switching back on is
// silent.
TEST_F(Home, SoundToggleAndItsIcon) {
  start();
  click("StartGame");
  struct Step {
    int prefAfter;
    bool tapHeard;  // the tap is gated by the setting before the toggle
    const char* icon;
  };
  for (Step s : {Step{1, true, "sandbox/ui/icon_sound_off"}, Step{0, false, "sandbox/ui/icon_sound_on"},
                 Step{1, true, "sandbox/ui/icon_sound_off"}}) {
    quiet();
    click("SoundON_OFF");
    w.frames(1);
    EXPECT_EQ(Prefs::GetInt("SoundPref"), s.prefAfter);
    EXPECT_EQ(heardPitch("1.7"), s.tapHeard);
    EXPECT_EQ(picture("GamePlayPanel/Home/SoundButton"), s.icon);
  }
  // The toggle itself writes only 0 and 1 here, so 3 shows that the icon follows the pref and
  // treats it as zero or not.
  Prefs::SetInt("SoundPref", 3);
  w.frames(1);
  EXPECT_EQ(picture("GamePlayPanel/Home/SoundButton"), "sandbox/ui/icon_sound_off") << "any non-zero is off";
}

TEST_F(Home, TwoHundredCoinButton) {
  Prefs::SetInt("my_weapon0", 1);
  Prefs::SetInt("coins", 35);
  start();
  click("StartGame");
  quiet();
  click("ADS_2X");
  click("ADS_2X");
  // 35 + 200 + 200.
  EXPECT_EQ(Prefs::GetInt("coins"), 435);
  EXPECT_TRUE(heardPitch("1.7"));
  // This is 100 below the largest int, so adding 200 would overflow by 100.
  Prefs::SetInt("coins", 2147483547);
  click("ADS_2X");
  EXPECT_EQ(Prefs::GetInt("coins"), 2147483647) << "stops at the top, never wraps";
}

// SelectPlayer is called directly, so no store has to be open. Weapon 3 costs 300: the purchase
// row has exactly that, the last row only 10, and a refused purchase must leave the gun in hand.
TEST_F(Home, ChoosingAWeaponDropsTheHeldGun) {
  struct Case {
    const char* what;
    int coins;
    bool owned;
    bool dropped;
  };
  for (Case c : {Case{"selection", 0, true, true}, Case{"purchase", 300, false, true}, Case{"too dear", 10, false, false}}) {
    SCOPED_TRACE(c.what);
    Prefs::open(":memory:");
    Prefs::SetInt("info", 1);
    Prefs::SetInt("my_weapon0", 1);
    if (c.owned) Prefs::SetInt("my_weapon3", 1);
    start();
    Prefs::SetInt("coins", c.coins);
    auto* fire = w.entity("Main Camera")->GetComponent<FireMouse>();
    // The main camera may come without the component, and the test needs one to hold the gun.
    if (!fire) fire = w.entity("Main Camera")->AddComponent<FireMouse>();
    Entity* gun = World::get().createEntity("HeldGun");
    fire->Gun = gun;
    home().SelectPlayer(3);
    // Checked with no frame in between, so the gun is only marked for removal and the pointer is
    // still valid to read.
    EXPECT_EQ(gun->removalPending(), c.dropped);
    if (c.dropped) { EXPECT_EQ(home().fireMouse, fire) << "fetched from the main camera"; }
  }
}
