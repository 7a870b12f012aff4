// Presses on the ad layer's overlay: what each one does, and that the game
// below never sees a press the overlay took (at the reference size and scaled).
#include <gtest/gtest.h>

#include "ads/support/AdsWorld.h"
#include "platform/ads/AdService.h"
#include "platform/ads/Overlay.h"
#include "platform/consent/ConsentService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

using namespace vt;

// Stands for the game under the overlay: records the presses it is given.
class PressProbe : public Component {
  VT_COMPONENT(PressProbe)
  static inline std::vector<std::string> seen;
  void Update() override {
    if (Input::GetMouseButtonDown()) seen.push_back("down");
    if (Input::GetMouseButtonUp()) seen.push_back("up");
  }
};
VT_REGISTER(PressProbe) {}

namespace {

// InterstitialCountingDown is the same ad as Interstitial, pressed before its five-second
// countdown has run out.
enum class Shown { Banner, Interstitial, InterstitialCountingDown, Rewarded, ConsentForm };

struct PressCase {
  const char* name;
  Shown shown;
  std::string verb;  // "tap X Y" or "click METHOD"
  // In reference pixels whatever the window size: the 1080 by 1920 case taps the same {498, 42} as
  // the 540 by 960 one. Used by "tap"; "click" goes by method instead.
  Vec2 at;
  std::string method;
  int windowW, windowH;
  std::vector<std::string> gameSees;
  std::vector<std::string> log;  // logged by the press
  bool adStillShown;             // the full-screen ad, or the banner, or the form
};
// GoogleTest prints a failing parameter through this; without it the struct would show as raw
// bytes.
void PrintTo(const PressCase& c, std::ostream* o) { *o << c.name; }

std::vector<PressCase> cases() {
  // y grows downwards: the banner point is at 935 of 960, and 850 is above the banner, where the
  // game must get the press.
  const Vec2 close{498, 42}, body{270, 480}, banner{270, 935}, aboveBanner{270, 850};
  const Vec2 consent{160, 652}, doNotConsent{380, 652};
  return {
      {"TapCloseClosesTheAd", Shown::Interstitial, "tap", close, "", 540, 960, {}, {"info closed"}, false},
      {"TapCloseScaledWindow", Shown::Interstitial, "tap", close, "", 1080, 1920, {}, {"info closed"}, false},
      {"TapWhereCloseWillBeCountsAsAClick", Shown::InterstitialCountingDown, "tap", close, "", 540, 960, {},
       {"info clicked"}, true},
      {"TapOnTheAdIsAClick", Shown::Rewarded, "tap", body, "", 540, 960, {}, {"info clicked"}, true},
      {"RewardedCloseIsThereAtOnce", Shown::Rewarded, "tap", close, "", 540, 960, {}, {"info closed"}, false},
      {"TapOnTheBannerIsAClick", Shown::Banner, "tap", banner, "", 540, 960, {}, {"info clicked"}, true},
      {"TapBesideTheBannerReachesTheGame", Shown::Banner, "tap", aboveBanner, "", 540, 960, {"down", "up"}, {}, true},
      {"TapConsent", Shown::ConsentForm, "tap", consent, "", 540, 960, {}, {"info answered granted"}, false},
      {"TapDoNotConsent", Shown::ConsentForm, "tap", doNotConsent, "", 540, 960, {}, {"info answered denied"}, false},
      {"TapOnTheFormTextDoesNothing", Shown::ConsentForm, "tap", body, "", 540, 960, {}, {}, true},
      {"ClickCloseAd", Shown::Interstitial, "click", {}, "CloseAd", 540, 960, {}, {"info closed"}, false},
      {"ClickCloseAdBeforeTheButtonIsThere", Shown::InterstitialCountingDown, "click", {}, "CloseAd", 540, 960, {},
       {"info Input script line 1: no shown button is bound to CloseAd"}, true},
      {"ClickConsent", Shown::ConsentForm, "click", {}, "Consent", 540, 960, {}, {"info answered granted"}, false},
      {"ClickDoNotConsent", Shown::ConsentForm, "click", {}, "DoNotConsent", 540, 960, {}, {"info answered denied"},
       false},
      {"ClickOnAGameButtonUnderTheAd", Shown::Rewarded, "click", {}, "StartGame", 540, 960, {},
       {"info The ad overlay covers the screen; click StartGame not delivered"}, true},
  };
}

class OverlayPress : public ::testing::TestWithParam<PressCase> {
 protected:
  // The scaled case sets the window to 1080 by 1920, which would otherwise carry over to later
  // tests. TearDown also runs after a failed ASSERT in the test body.
  void TearDown() override { Screen::setSize(Screen::kReferenceWidth, Screen::kReferenceHeight); }
};

// Puts one overlay on screen, drops everything recorded so far, plays one scripted press and then
// compares three things: what the probe saw, what was logged and whether the overlay is still up.
TEST_P(OverlayPress, ActsAndKeepsThePressFromTheGame) {
  const PressCase& c = GetParam();
  test::AdsWorld w;
  w.settings({{"ads", {{"load_seconds", 0}}}, {"consent", {{"geography", "eea"}}}});
  Screen::setSize(c.windowW, c.windowH);
  InputScript script;
  // The engine is given a pointer, so the script must live as long as frames are run.
  Engine::get().addSystem(&script, 1);
  PressProbe::seen.clear();
  ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "Game", "components": [{"type": "PressProbe"}]}]})"));
  auto& ads = ads::AdService::get();
  ads.initialize([] {});
  w.frames(2);

  // Declared outside the switch so the ad objects outlive their load callbacks and are still held
  // when the press comes.
  std::shared_ptr<ads::BannerAd> banner;
  std::shared_ptr<ads::FullScreenAd> full;
  // The callbacks turn clicks and closes into log lines the case can compare. They are attached
  // before the banner's load and the full-screen ad's show so that no early event is missed.
  auto listen = [](auto& ad) {
    ad->onClicked = [] { Log::info("clicked"); };
    ad->onClosed = [] { Log::info("closed"); };
  };
  switch (c.shown) {
    case Shown::Banner:
      banner = ads::BannerAd::create("unit", ads::AdSize::Banner(), ads::AdPosition::Bottom);
      listen(banner);
      banner->load({});
      break;
    case Shown::Interstitial:
    case Shown::InterstitialCountingDown:
      ads::InterstitialAd::load("unit", {}, [&](std::shared_ptr<ads::InterstitialAd> ad, auto) {
        listen(ad);
        ad->show();
        full = ad;
      });
      break;
    case Shown::Rewarded:
      ads::RewardedAd::load("unit", {}, [&](std::shared_ptr<ads::RewardedAd> ad, auto) {
        listen(ad);
        ad->show([](const ads::Reward&) {});
        full = ad;
      });
      break;
    case Shown::ConsentForm: {
      using consent::ConsentService;
      // Each step starts in the callback of the one before: the update, then the form, then show,
      // whose own callback runs once the form is answered and so can read the stored answer.
      ConsentService::get().requestInfoUpdate({}, [](auto) {
        ConsentService::get().loadForm([](std::shared_ptr<consent::ConsentForm> form, auto) {
          form->show([](auto) {
            Log::info(std::string("answered ") + (*ConsentService::get().storedAnswer() ? "granted" : "denied"));
          });
        });
      });
      break;
    }
  }
  w.frames(4);
  // 5.1 s is just past the five-second countdown, so the close button is there. The counting-down
  // case skips this wait, and the rewarded ad does not need it.
  if (c.shown == Shown::Interstitial) w.w.seconds(5.1);
  w.frames(1);
  w.clearLog();
  PressProbe::seen.clear();

  InputScript::Event e;
  // Due at the current frame, so the press is played in the frames run below. The line number set
  // with it is the one the script's own log message names.
  e.frame = Engine::get().frameIndex();
  e.verb = c.verb;
  e.at = c.at;
  e.text = c.method;
  e.line = 1;
  script.setEvents({e});
  w.frames(4);

  EXPECT_EQ(PressProbe::seen, c.gameSees);
  EXPECT_EQ(w.log(), c.log) << w.logText();
  const auto& o = ads::Overlay::current();
  const bool shown = c.shown == Shown::Banner        ? o.banner.shown
                     : c.shown == Shown::ConsentForm ? o.consentForm.shown
                                                     : o.fullScreen.shown;
  EXPECT_EQ(shown, c.adStillShown);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Presses, OverlayPress, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayView, FullScreenCountdownAndCloseButton) {
  test::AdsWorld w;
  w.settings({{"ads", {{"load_seconds", 0}}}});
  auto& ads = ads::AdService::get();
  ads.initialize([] {});
  w.frames(2);
  std::shared_ptr<ads::InterstitialAd> ad;
  ads::InterstitialAd::load("unit", {}, [&](auto a, auto) { ad = a; });
  w.frames(2);
  ASSERT_TRUE(ad && ad->canShow());
  ad->show();
  EXPECT_FALSE(ad->canShow()) << "shown once";
  struct Step {
    double after;
    int secondsLeft;
    bool closeShown;
  };
  double t = 0;
  // The times count from the moment of showing, so each turn waits only the difference, such as
  // 4.95 - 1.0 = 3.95 s. The seconds shown are rounded up: 4.9 left reads 5 and 0.05 left still
  // reads 1; the button comes with 0.
  for (Step s : {Step{0.1, 5, false}, Step{1.0, 4, false}, Step{4.95, 1, false}, Step{5.05, 0, true}}) {
    w.w.seconds(s.after - t);
    t = s.after;
    const auto& f = ads::Overlay::current().fullScreen;
    EXPECT_TRUE(f.shown);
    EXPECT_EQ(f.format, "Interstitial");
    EXPECT_EQ(f.label, "Test Ad");
    EXPECT_EQ(f.secondsLeft, s.secondsLeft) << "at " << s.after << " s";
    EXPECT_EQ(f.closeShown, s.closeShown) << "at " << s.after << " s";
  }
}

}  // namespace

namespace {

// The ad is shown first and the form over it, and both presses aim at the ad's close button: one
// by name, one by place. Neither may reach it while the form is up.
TEST(OverlayStack, TheConsentFormCoversAnAdAndTakesItsPressesFirst) {
  test::AdsWorld w;
  w.settings({{"ads", {{"load_seconds", 0}}}, {"consent", {{"geography", "eea"}}}});
  InputScript script;
  Engine::get().addSystem(&script, 1);
  ads::AdService::get().initialize([] {});
  w.frames(2);
  std::shared_ptr<ads::RewardedAd> ad;
  ads::RewardedAd::load("unit", {}, [&](auto a, auto) { ad = a; });
  w.frames(2);
  ASSERT_TRUE(ad);
  ad->show([](const ads::Reward&) {});
  using consent::ConsentService;
  ConsentService::get().requestInfoUpdate({}, [](auto) {
    ConsentService::get().loadForm([](std::shared_ptr<consent::ConsentForm> form, auto) { form->show([](auto) {}); });
  });
  w.frames(4);
  ASSERT_TRUE(ads::Overlay::current().consentForm.shown);
  w.clearLog();
  InputScript::Event close;
  close.frame = Engine::get().frameIndex();
  close.verb = "click";
  close.text = "CloseAd";
  InputScript::Event tap = close;
  tap.verb = "tap";
  tap.at = {498, 42};  // the ad's close button, under the form
  script.setEvents({close, tap});
  w.frames(3);
  EXPECT_TRUE(ads::Overlay::current().fullScreen.shown);
  EXPECT_TRUE(ads::Overlay::current().consentForm.shown);
  // Only the click by name logs a refusal; the tap is taken by the form and adds no line. The ad
  // has no onClosed here, so that it stayed open is read from fullScreen.shown.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"info The ad overlay covers the screen; click CloseAd not delivered"}));
}

}  // namespace
