// The ad formats against the simulated ad service: the after-ad callback
// contract, the banner's gates, reloads with back-off, events and overlay input.
#include <gtest/gtest.h>

#include "ads/support/AdsScene.h"
#include "platform/ads/AdService.h"
#include "platform/ads/Overlay.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"

using namespace vt;
using nlohmann::json;
using test::kAllOn;
using test::kInterLoaded;

namespace {

// Each test starts an AdsScene, adjusts settings, preferences or the simulation, calls the ad
// component through s.g, and then checks the recorded callbacks, the log and the overlay. Time is
// moved on by hand with seconds(), frames() and until(), so a load, a failure or a close button is
// there only after enough of it has passed. Tables of cases drive the show contract, the banner
// gates and the back-off, while single tests cover particular orders of calls. Where s.w.log() is
// compared with a vector, an added, missing or reordered line fails the test.
const std::string kImpression = "info Rewarded ad recorded an impression.";
const std::string kPaid = "info Rewarded ad paid 1500 USD.";
const std::string kReward = "info Give reward to player !!";
const std::string kRewardedLoaded = "info Rewarded ad loaded !!";

// Takes the document by value, so a shared constant such as kAllOn stays unchanged and
// with(kAllOn, "inter", false) differs from it in that one member.
json with(json doc, const char* member, bool value) {
  doc[member] = value;
  return doc;
}

struct ShowCase {
  const char* name;
  bool rewarded;
  json doc;
  json settings;
  bool waitForLoad;
  std::vector<double> closeAfter;  // one show each, closed after so many seconds; < 0: no close
  std::vector<std::string> calls;  // callbacks that ran, in order
  bool slotHeldAtCall;             // the format's slot when its callback ran
  std::vector<std::string> log;    // everything logged from the first show on
  bool heldAfter;                  // the format's slot holds a showable ad at the end
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure
// instead of the bytes of the struct.
void PrintTo(const ShowCase& c, std::ostream* o) { *o << c.name; }

// The closing time picks the branch: a rewarded ad closed after 10.1 s has logged kReward, one
// closed after 1 s has not, yet callback A runs in both. A refusal differs by format: when an ad
// is loaded but not allowed, the rewarded show loads again, so kRewardedLoaded follows, while the
// interstitial show logs only that it is not ready.
std::vector<ShowCase> showCases() {
  // A load of 100 s cannot finish in the 0.5 s the test waits after a show, so the slot is still
  // empty at the end.
  const json slow = {{"ads", {{"load_seconds", 100}}}};
  const json failShow = {{"ads", {{"fail_show", true}}}};
  return {
      {"InterstitialShownAndClosed", false, kAllOn, {}, true, {5.1}, {"A"}, false, {kInterLoaded}, true},
      {"RewardedWatchedThenClosed", true, kAllOn, {}, true, {10.1}, {"A"}, true,
       {kImpression, kPaid, kReward, kRewardedLoaded}, true},
      {"RewardedClosedBeforeTheReward", true, kAllOn, {}, true, {1}, {"A"}, true,
       {kImpression, kPaid, kRewardedLoaded}, true},
      {"InterstitialNotLoaded", false, kAllOn, slow, false, {-1}, {}, false, {"info Intersititial ad not ready!!"}, false},
      {"RewardedNotLoaded", true, kAllOn, slow, false, {-1}, {}, false, {"info Rewarded ad not ready"}, false},
      {"InterstitialNotAllowed", false, with(kAllOn, "inter", false), {}, true, {-1}, {}, false,
       {"info Intersititial ad not ready!!"}, true},
      {"RewardedNotAllowed", true, with(kAllOn, "video", false), {}, true, {-1}, {}, false,
       {"info Rewarded ad not ready", kRewardedLoaded}, true},
      {"InterstitialFailsToOpen", false, kAllOn, failShow, true, {-1}, {}, false, {kInterLoaded}, true},
      {"RewardedFailsToOpen", true, kAllOn, failShow, true, {-1}, {}, false,
       {"error Rewarded ad failed to open full screen content with error : "
        "{\"code\":8,\"message\":\"The ad could not be shown (simulated failure)\"}",
        kRewardedLoaded},
       true},
      {"TwoInterstitialsInARow", false, kAllOn, {}, true, {5.1, 5.1}, {"A", "B"}, false, {kInterLoaded, kInterLoaded},
       true},
      {"TwoRewardedInARow", true, kAllOn, {}, true, {1, 1}, {"A", "B"}, true,
       {kImpression, kPaid, kRewardedLoaded, kImpression, kPaid, kRewardedLoaded}, true},
  };
}

class AfterAdContract : public ::testing::TestWithParam<ShowCase> {};

TEST_P(AfterAdContract, CallbackRunsOnlyWhenAShownAdCloses) {
  const ShowCase& c = GetParam();
  test::AdsScene s;
  ASSERT_TRUE(s.start(c.doc, c.settings)) << s.w.logText();
  if (c.waitForLoad) {
    ASSERT_TRUE(s.waitLoaded()) << s.w.logText();
  }
  // Start-up and first-load lines would otherwise precede the expected ones and break the
  // whole-vector comparison below.
  s.w.clearLog();
  // The first show passes A and the second B, so {"A", "B"} proves that the second callback
  // replaced the first; a leftover one would give A twice.
  for (size_t i = 0; i < c.closeAfter.size(); ++i) {
    if (i > 0) {
      ASSERT_TRUE(s.waitLoaded());
    }
    if (c.rewarded) s.g->ShowRewardedAd(RewardAfter_Method(s.caller, i == 0 ? &AdCaller::A : &AdCaller::B));
    else s.g->ShowInterstitialAd(InterAfter_Method(s.caller, i == 0 ? &AdCaller::A : &AdCaller::B));
    // A negative time marks a show that must not reach the screen, so there is nothing to close
    // and the last check still expects no full-screen ad.
    if (c.closeAfter[i] >= 0) {
      s.w.w.seconds(c.closeAfter[i]);
      ASSERT_TRUE(ads::AdService::get().closeAd()) << "the close button should be there";
    }
    s.w.w.seconds(0.5);  // the reload (0.1 s) completes
  }
  EXPECT_EQ(AdCaller::names(), c.calls);
  // The slot reveals the order of reload and callback: it is empty once a reload has begun, so an
  // interstitial's callback sees false, while a rewarded ad's callback still sees the ad just
  // shown. Without calls the loop body does not run and slotHeldAtCall goes unchecked.
  for (auto& call : AdCaller::calls())
    EXPECT_EQ(c.rewarded ? call.rewardedHeld : call.interstitialHeld, c.slotHeldAtCall)
        << (c.rewarded ? "rewarded: callback first, reload second" : "interstitial: reload first, callback second");
  EXPECT_EQ(s.w.log(), c.log) << s.w.logText();
  // Converting both branches to the base pointer gives the conditional one type whichever slot is
  // picked.
  std::shared_ptr<ads::FullScreenAd> slot = c.rewarded ? std::shared_ptr<ads::FullScreenAd>(s.g->rewardedAd)
                                                       : std::shared_ptr<ads::FullScreenAd>(s.g->interstitialAd);
  EXPECT_EQ(slot && slot->canShow(), c.heldAfter);
  EXPECT_FALSE(ads::Overlay::current().fullScreen.shown);
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, which a
// new case must respect too.
INSTANTIATE_TEST_SUITE_P(Shows, AfterAdContract, ::testing::ValuesIn(showCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The second callback of a show runs only for an ad asked to open that fails
// to; the result tells the caller whether an ad was asked to open at all.
TEST(AfterAdContract, IfFailedRunsOnlyWhenAnAdAskedToOpenFails) {
  struct Case {
    const char* name;
    bool rewarded;
    json settings;
    bool asked;                      // the show's result
    std::vector<std::string> calls;  // A: after the ad, B: if it failed
  };
  // An ad that fails to open gives asked true and runs B, while an empty slot gives asked false
  // and runs neither callback.
  const std::vector<Case> cases = {
      {"interstitial closes", false, json::object(), true, {"A"}},
      {"rewarded closes", true, json::object(), true, {"A"}},
      {"interstitial fails to open", false, {{"ads", {{"fail_show", true}}}}, true, {"B"}},
      {"rewarded fails to open", true, {{"ads", {{"fail_show", true}}}}, true, {"B"}},
      {"no interstitial loaded", false, {{"ads", {{"fill", 0}}}}, false, {}},
      {"no rewarded ad loaded", true, {{"ads", {{"fill", 0}}}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::AdsScene s;
    ASSERT_TRUE(s.start(kAllOn, c.settings)) << s.w.logText();
    // A fixed wait is used because with fill 0 there is no ad to wait for; 0.5 s is enough for the
    // other cases to load.
    s.w.w.seconds(0.5);
    const bool asked = c.rewarded ? s.g->ShowRewardedAd(RewardAfter_Method(s.caller, &AdCaller::A),
                                                        RewardAfter_Method(s.caller, &AdCaller::B))
                                  : s.g->ShowInterstitialAd(InterAfter_Method(s.caller, &AdCaller::A),
                                                            InterAfter_Method(s.caller, &AdCaller::B));
    EXPECT_EQ(asked, c.asked);
    // A failure to open is reported in a later frame, so the overlay and the callbacks can be
    // judged only after these frames.
    s.w.frames(2);
    if (ads::Overlay::current().fullScreen.shown) {
      // After 5.1 s either format can be closed. The rewarded ad has not reached its reward by
      // then, and A must run all the same.
      s.w.w.seconds(5.1);
      ASSERT_TRUE(ads::AdService::get().closeAd());
    }
    s.w.w.seconds(0.5);
    EXPECT_EQ(AdCaller::names(), c.calls);
    // A later failure does not run a callback of a show that has ended.
    AdCaller::calls().clear();
    // The next show is made to fail and passes no second callback. If the B of the first show were
    // still stored, it would run now and names() would not be empty.
    ads::AdService::get().simulation().failShow = true;
    // With fill 0 no ad becomes showable and until() gives up; !c.asked lets those cases go on to
    // a show that is refused.
    ASSERT_TRUE(s.w.until([&] { return c.rewarded ? s.g->CanShowRewarded() : s.g->CanShowInterstitial(); }, 3000) ||
                !c.asked);
    if (c.rewarded) s.g->ShowRewardedAd(RewardAfter_Method(s.caller, &AdCaller::A));
    else s.g->ShowInterstitialAd(InterAfter_Method(s.caller, &AdCaller::A));
    s.w.frames(2);
    EXPECT_EQ(AdCaller::names(), std::vector<std::string>{});
  }
}

// The rewarded show fails because the interstitial is still up, but its callback B is stored all
// the same, which is why AfterRV() can run it. After the caller is removed, both the close of the
// interstitial and the direct AfterInterAd() lead to A's stored callback, and neither may add a
// name.
TEST(AfterAdContract, StoredCallbackRunsAgainOnDemandAndNotForARemovedCaller) {
  test::AdsScene s;
  ASSERT_TRUE(s.start(kAllOn));
  ASSERT_TRUE(s.waitLoaded());
  s.g->ShowInterstitialAd(InterAfter_Method(s.caller, &AdCaller::A));
  s.g->ShowRewardedAd(RewardAfter_Method(s.caller, &AdCaller::B));  // another ad is on screen: fails to open
  s.w.frames(2);
  s.g->AfterInterAd();
  s.g->AfterRV();
  EXPECT_EQ(AdCaller::names(), (std::vector<std::string>{"A", "B"}));
  Destroy(s.caller->gameObject());
  // Lets the removal take effect before the ad is closed.
  s.w.frames(1);
  s.w.w.seconds(5.1);
  ASSERT_TRUE(ads::AdService::get().closeAd());
  s.w.frames(2);
  s.g->AfterInterAd();
  EXPECT_EQ(AdCaller::names(), (std::vector<std::string>{"A", "B"})) << "a removed caller is not called";
}

// ---------------------------------------------------------------- banner

struct BannerCase {
  const char* name;
  int removeAds;
  bool bannerOn;
  std::vector<std::string> log;
  bool shown;
};
void PrintTo(const BannerCase& c, std::ostream* o) { *o << c.name; }

class Banner : public ::testing::TestWithParam<BannerCase> {};

TEST_P(Banner, ShowTopBannerGates) {
  const BannerCase& c = GetParam();
  test::AdsScene s;
  ASSERT_TRUE(s.start(with(kAllOn, "banner", c.bannerOn)));
  ASSERT_TRUE(s.waitLoaded());
  // Set after start-up, so the case holds only if ShowTopBanner() reads the preference at the time
  // of the call.
  Prefs::SetInt("RemoveAds", c.removeAds);
  s.w.clearLog();
  s.g->ShowTopBanner();
  s.w.w.seconds(0.5);
  EXPECT_EQ(s.w.log(), c.log) << s.w.logText();
  const auto& b = ads::Overlay::current().banner;
  EXPECT_EQ(b.shown, c.shown);
  if (c.shown) {
    // The place is checked exactly: x 110 with width 320 puts the centre at 270, and y 910 with
    // height 50 ends at 960.
    EXPECT_EQ(b.rect.x, 110);
    EXPECT_EQ(b.rect.y, 910);
    EXPECT_EQ(b.rect.w, 320);
    EXPECT_EQ(b.rect.h, 50);
  }
}

// A gated call logs nothing, hence the empty logs. The value -3 shows that RemoveAds is compared
// with zero, not with 1 or for being positive.
INSTANTIATE_TEST_SUITE_P(Gates, Banner,
                         ::testing::Values(BannerCase{"Allowed", 0, true, {"info Loading banner Ad !!"}, true},
                                           BannerCase{"RemoveAdsSet", 1, true, {}, false},
                                           BannerCase{"RemoveAdsAnyNonZero", -3, true, {}, false},
                                           BannerCase{"BannerSwitchedOff", 0, false, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The steps share one banner and each starts from the visibility the one before left, so their
// order matters.
TEST(BannerLifecycle, HideKeepsItShowReusesItAndTheGatesHoldForAnExistingBanner) {
  test::AdsScene s;
  ASSERT_TRUE(s.start(kAllOn));
  s.g->ShowTopBanner();
  s.w.w.seconds(0.5);
  auto first = s.g->bannerView;
  ASSERT_TRUE(first && ads::Overlay::current().banner.shown);

  s.g->HideTopBanner();
  EXPECT_FALSE(ads::Overlay::current().banner.shown);
  s.w.clearLog();
  s.g->ShowTopBanner();
  EXPECT_TRUE(ads::Overlay::current().banner.shown);
  EXPECT_EQ(s.g->bannerView, first) << "an existing banner is shown again, not reloaded";
  // A new load would have written its "Loading banner Ad" line here.
  EXPECT_TRUE(s.w.log().empty()) << s.w.logText();

  Prefs::SetInt("RemoveAds", 1);
  s.g->HideTopBanner();
  EXPECT_TRUE(ads::Overlay::current().banner.shown) << "RemoveAds stops hiding too";
  // While RemoveAds is set the hide has no effect, so it must return to 0 before the banner can be
  // hidden for the last check.
  Prefs::SetInt("RemoveAds", 0);
  s.g->HideTopBanner();
  ApiManager::instance->adsData.banner = false;
  s.g->ShowTopBanner();
  EXPECT_FALSE(ads::Overlay::current().banner.shown) << "is_banner false: an existing banner stays hidden";
}

// ---------------------------------------------------------------- reloads after failures

struct RetryCase {
  const char* name;
  bool banner;
  std::string line;  // logged once per attempt
};
void PrintTo(const RetryCase& c, std::ostream* o) { *o << c.name; }

class Retry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(Retry, FailedLoadsBackOffAndASuccessResetsTheWait) {
  const RetryCase& c = GetParam();
  test::AdsScene s;
  // With a load time of 0 an attempt fails without delay, so the gaps between attempts are the
  // back-off waits alone.
  ASSERT_TRUE(s.start(kAllOn, {{"ads", {{"load_seconds", 0}, {"fill", 0}}}}));
  // Rewarded loads begin at start-up, but a banner load begins only with this call.
  if (c.banner) s.g->ShowTopBanner();
  s.w.w.seconds(200);
  // Attempts at 0, 1, 3, 7, 15, 31, 63, 127 and 191 s: the wait doubles up to 64 s.
  EXPECT_EQ(Log::count(c.line), 9u) << s.w.logText();
  // After the attempt at 191 s the next is due at 255 s, so at 200 s the wait stands at its cap of
  // 64 and has not become 128.
  EXPECT_EQ(c.banner ? s.g->bannerRetrySeconds() : s.g->rewardedRetrySeconds(), 64.0f);
  ads::AdService::get().simulation().fill = 1;
  // A full wait of 64 s may have to pass before the next attempt can succeed, so the limit is
  // built on that number.
  ASSERT_TRUE(s.w.until([&] { return c.banner ? ads::Overlay::current().banner.shown : bool(s.g->rewardedAd); },
                        64 * 300 + 10));
  EXPECT_EQ(c.banner ? s.g->bannerRetrySeconds() : s.g->rewardedRetrySeconds(), 1.0f);
}

// The counted line marks the start of a banner load but the failure of a rewarded one.
INSTANTIATE_TEST_SUITE_P(Formats, Retry,
                         ::testing::Values(RetryCase{"Banner", true, "info Loading banner Ad !!"},
                                           RetryCase{"Rewarded", false,
                                                     "info Rewarded failed to load{\"code\":3,\"message\":\"No fill\"}"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Retry, AnEmptyUnitIdFailsWithAClearErrorAndTheInterstitialIsNotRetried) {
  test::AdsScene s;
  ASSERT_TRUE(s.start(kAllOn, {{"ads", {{"interstitial_id", ""}, {"rewarded_id", ""}}}}));
  // Two seconds cover the rewarded attempts at 0 and 1 s but not the third at 3 s, so the counts 1
  // and 2 separate no retry from one retry.
  s.w.w.seconds(2);
  const std::string why = "{\"code\":1,\"message\":\"Invalid request: the ad unit id is empty\"}";
  EXPECT_EQ(Log::count("info Interstitial ad failed to load" + why), 1u) << s.w.logText();
  EXPECT_EQ(Log::count("info Rewarded failed to load" + why), 2u) << "again after 1 s";
  EXPECT_FALSE(s.g->interstitialAd);
}

// ---------------------------------------------------------------- events

TEST(Events, PaidValueAndCurrencyFillTheTemplate) {
  test::AdsScene s;
  ASSERT_TRUE(s.start(kAllOn));
  ASSERT_TRUE(s.waitLoaded());
  // Changed after the ad has loaded, so the paid event must take its amount and currency later
  // than the load.
  ads::AdService::get().simulation().paid = {1500, "EUR"};
  s.g->ShowRewardedAd(RewardAfter_Method(s.caller, &AdCaller::A));
  s.w.frames(2);
  EXPECT_TRUE(Log::has("info Rewarded ad paid 1500 EUR.")) << s.w.logText();
}

TEST(Events, StartUpLogsAndNoBannerIsLoaded) {
  test::AdsScene s;
  ASSERT_TRUE(s.start(kAllOn));
  ASSERT_TRUE(s.waitLoaded());
  EXPECT_TRUE(ads::AdService::get().eventsOnMainThread());
  const auto log = s.w.log();
  // Taking end() - 3 is valid only with three entries or more, so the test must stop here if there
  // are fewer.
  ASSERT_GE(log.size(), 3u);
  std::vector<std::string> tail(log.end() - 3, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"info Ads Initialised !!", kRewardedLoaded, kInterLoaded}));
  EXPECT_FALSE(s.g->bannerView);
}

TEST(Events, NoApiManagerMeansNothingIsAllowed) {
  test::AdsScene s;
  ASSERT_TRUE(s.start(kAllOn));
  ASSERT_TRUE(s.waitLoaded());
  // Both ads are loaded, so the refusal comes from the missing ApiManager alone. The interstitial
  // call then logs that it is not ready, while the banner call stays silent.
  Destroy(s.w.w.entity("Api"));
  s.w.frames(1);
  s.w.clearLog();
  s.g->ShowInterstitialAd(InterAfter_Method(s.caller, &AdCaller::A));
  s.g->ShowTopBanner();
  s.w.frames(2);
  EXPECT_EQ(s.w.log(), (std::vector<std::string>{"info Intersititial ad not ready!!"}));
  EXPECT_FALSE(ads::Overlay::current().fullScreen.shown);
  EXPECT_FALSE(s.g->bannerView);
}

}  // namespace

namespace {

TEST(Events, WithoutAnAppIdTheServiceStaysOffWithOneErrorLine) {
  test::AdsScene s;
  // The scene itself still starts without an app id; only the ad service reports the error and
  // stays uninitialised.
  ASSERT_TRUE(s.start(kAllOn, {{"ads", {{"app_id", ""}}}}));
  s.w.w.seconds(1);
  EXPECT_EQ(Log::count("error Ad service: ads.app_id is empty; the ad service stays off"), 1u) << s.w.logText();
  EXPECT_FALSE(Log::has("info Ads Initialised !!"));
  EXPECT_FALSE(ads::AdService::get().initialized());
  EXPECT_EQ(s.g->appId, "");
}

}  // namespace
