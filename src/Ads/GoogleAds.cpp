/*
 * Holds one ad of each format and moves it through load, show and reload. AdsInit starts the
 * service and then loads the two full-screen formats; a finished load stores the ad and attaches
 * its event handlers. A show first stores the caller's callbacks, then opens the ad if it is ready
 * and allowed, and the close or failure event runs the matching callback and loads the next ad.
 * Failed banner and rewarded loads are retried after a growing wait, and a generation counter for
 * each of them lets a retry see that a newer load has replaced it.
 */
#include "Ads/GoogleAds.h"

#include "Ads/ApiManager.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"

using vt::Log;
using namespace vt::ads;

namespace {
// The one keyword every request carries.
constexpr const char* kKeyword = "casual-game";

// Null while no ApiManager exists, so callers test it before reading a flag.
ApiManager* api() { return ApiManager::instance.get(); }
}  // namespace

VT_REGISTER(GoogleAds) {
  t.field("appId", &GoogleAds::appId)
      .field("bannerId", &GoogleAds::bannerId)
      .field("interId", &GoogleAds::interId)
      .field("rewardedId", &GoogleAds::rewardedId)
      .method("AdsInit", &GoogleAds::AdsInit)
      .method("ShowTopBanner", &GoogleAds::ShowTopBanner)
      .method("HideTopBanner", &GoogleAds::HideTopBanner)
      .method("LoadBannerAd", &GoogleAds::LoadBannerAd)
      .method("DestroyBannerAd", &GoogleAds::DestroyBannerAd)
      .method("LoadInterstitialAd", &GoogleAds::LoadInterstitialAd)
      .method("LoadRewardedAd", &GoogleAds::LoadRewardedAd)
      .method("AfterRV", &GoogleAds::AfterRV)
      .method("AfterInterAd", &GoogleAds::AfterInterAd);
}

GoogleAds::GoogleAds() {
  appId = vt::Settings::getString("ads.app_id", appId);
  bannerId = vt::Settings::getString("ads.banner_id", "ca-app-pub-3940256099942544/6300978111");
  interId = vt::Settings::getString("ads.interstitial_id", "ca-app-pub-3940256099942544/1033173712");
  rewardedId = vt::Settings::getString("ads.rewarded_id", "ca-app-pub-3940256099942544/5224354917");
}

void GoogleAds::Awake() {
  instance = this;
  vt::DontDestroyOnLoad(gameObject());
}

void GoogleAds::OnDestroy() {
  // The ads go with their owner, without the log lines of the operations.
  if (bannerView) bannerView->destroy();
  if (interstitialAd) interstitialAd->destroy();
  if (rewardedAd) rewardedAd->destroy();
  bannerView.reset();
  interstitialAd.reset();
  rewardedAd.reset();
}

AdRequest GoogleAds::MakeRequest() const { return AdRequest{{kKeyword}}; }

// Doubles the wait up to the cap: 1, 2, 4, 8, 16, 32, 64, then 64 again.
float GoogleAds::NextRetry(float current) { return current * 2 > kMaxRetrySeconds ? kMaxRetrySeconds : current * 2; }

// The generation is the one of the load that failed. If another load of that format began during
// the wait, say 3 was passed in and the counter now stands at 4, nothing is loaded and the newer
// ad is left alone.
vt::Sequence GoogleAds::RetryLater(float seconds, bool banner, unsigned generation) {
  co_await vt::WaitSeconds{seconds};
  if (banner && generation == bannerGen_) LoadBannerAd();
  if (!banner && generation == rewardedGen_) LoadRewardedAd();
}

void GoogleAds::AdsInit() {
  AdService& s = AdService::get();
  // Set before initialize, since the callbacks change this component's members without any lock.
  s.setEventsOnMainThread(true);
  vt::Ref<GoogleAds> self(this);
  s.initialize([self] {
    GoogleAds* g = self.get();
    if (!g) return;
    Log::info("Ads Initialised !!");
    g->LoadRewardedAd();
    g->LoadInterstitialAd();
  });
}

// ---------------------------------------------------------------- banner

void GoogleAds::ShowTopBanner() {
  if (vt::Prefs::GetInt("RemoveAds") != 0) return;
  if (!api() || !api()->is_banner()) return;
  if (bannerView) bannerView->show();
  else LoadBannerAd();
}

void GoogleAds::HideTopBanner() {
  if (vt::Prefs::GetInt("RemoveAds") != 0) return;
  if (bannerView) bannerView->hide();
}

void GoogleAds::LoadBannerAd() {
  // The order matters: the listeners need the new view and its generation, and they must be
  // attached before the load whose result they report.
  CreateBannerView();
  ListenToBannerEvents();
  AdRequest request = MakeRequest();
  Log::info("Loading banner Ad !!");
  bannerView->load(request);
}

void GoogleAds::CreateBannerView() {
  if (bannerView) DestroyBannerAd();
  bannerView = BannerAd::create(bannerId, AdSize::Banner(), AdPosition::Bottom);
  // Makes retries and failure reports that belong to an earlier view stale.
  ++bannerGen_;
}

void GoogleAds::DestroyBannerAd() {
  if (!bannerView) return;
  Log::info("Destroying banner Ad");
  bannerView->destroy();
  bannerView.reset();
}

void GoogleAds::ListenToBannerEvents() {
  vt::Ref<GoogleAds> self(this);
  const unsigned gen = bannerGen_;
  bannerView->onLoaded = [self] {
    if (GoogleAds* g = self.get()) g->bannerRetry_ = kFirstRetrySeconds;
  };
  bannerView->onLoadFailed = [self, gen](const AdError&) {
    GoogleAds* g = self.get();
    if (!g || gen != g->bannerGen_) return;
    // The current wait is used before it is doubled, so the first failure waits 1 s and the second
    // 2 s.
    const float wait = g->bannerRetry_;
    g->bannerRetry_ = NextRetry(wait);
    g->StartSequence(g->RetryLater(wait, true, gen));
  };
  bannerView->onPaid = [](const AdValue&) {};
  bannerView->onImpression = [] {};
  bannerView->onClicked = [] {};
  bannerView->onOpened = [] {};
  bannerView->onClosed = [] {};
}

// ---------------------------------------------------------------- interstitial

void GoogleAds::LoadInterstitialAd() {
  // The held ad goes before the new one arrives, so CanShowInterstitial is false until the load
  // has succeeded.
  if (interstitialAd) {
    interstitialAd->destroy();
    interstitialAd.reset();
  }
  vt::Ref<GoogleAds> self(this);
  InterstitialAd::load(interId, MakeRequest(), [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
    GoogleAds* g = self.get();
    // With the owner gone nobody else would destroy the ad that has just loaded.
    if (!g) {
      if (ad) ad->destroy();
      return;
    }
    // No retry is scheduled here, unlike the banner and rewarded loads; the slot stays empty until
    // LoadInterstitialAd is called again.
    if (!ad || error) {
      Log::info("Interstitial ad failed to load" + (error ? error->description() : std::string()));
      return;
    }
    Log::info("Interstitial ad loaded !!" + ad->responseInfo().description());
    // Two loads can overlap. The one that finishes last keeps the slot, and the ad stored before
    // it is destroyed.
    if (g->interstitialAd && g->interstitialAd != ad) g->interstitialAd->destroy();
    g->interstitialAd = ad;
    g->InterstitialEvent(ad);
  });
}

void GoogleAds::InterstitialEvent(std::shared_ptr<InterstitialAd> ad) {
  if (!ad) return;
  vt::Ref<GoogleAds> self(this);
  ad->onPaid = [](const AdValue&) {};
  ad->onImpression = [] {};
  ad->onClicked = [] { Log::info("Interstitial ad was clicked."); };
  ad->onOpened = [] {};
  ad->onClosed = [self] {
    GoogleAds* g = self.get();
    if (!g) return;
    g->interFailed_ = {};
    // The next load is started first and the caller's step comes last, so nothing here touches
    // this component after code that might remove it.
    g->LoadInterstitialAd();
    if (g->_methodToCall) g->_methodToCall();
  };
  ad->onFailedToOpen = [self](const AdError&) {
    GoogleAds* g = self.get();
    if (!g) return;
    // Taken out before the reload and the call, so the step runs once even if it starts another
    // show. Moving leaves bound_ true in the source, so the assignment of {} is what empties the
    // member.
    InterAfter_Method failed = std::move(g->interFailed_);
    g->interFailed_ = {};
    g->LoadInterstitialAd();
    if (failed) failed();
  };
}

bool GoogleAds::ShowInterstitialAd(InterAfter_Method NextCall, InterAfter_Method IfFailed) {
  _methodToCall = std::move(NextCall);
  // Drops the step of an earlier show. IfFailed is stored only when an ad is really asked to open,
  // and before show(), so that the failure handler finds it.
  interFailed_ = {};
  if (CanShowInterstitial()) {
    interFailed_ = std::move(IfFailed);
    interstitialAd->show();
    return true;
  }
  Log::info("Intersititial ad not ready!!");
  return false;
}

bool GoogleAds::CanShowInterstitial() const {
  return interstitialAd && interstitialAd->canShow() && api() && api()->is_inter();
}

bool GoogleAds::CanShowRewarded() const {
  return rewardedAd && rewardedAd->canShow() && api() && api()->is_videoAd();
}

bool GoogleAds::CanShowRewardedFirst() const {
  if (!rewardedAd) return false;
  // A ready rewarded ad settles the choice: if the configuration forbids rewarded ads the answer
  // is false, even with an interstitial ready. The interstitial counts only while the held
  // rewarded ad is not ready.
  return rewardedAd->canShow() ? CanShowRewarded() : CanShowInterstitial();
}

void GoogleAds::AfterInterAd() {
  if (_methodToCall) _methodToCall();
}

// ---------------------------------------------------------------- rewarded

void GoogleAds::LoadRewardedAd() {
  if (rewardedAd) {
    rewardedAd->destroy();
    rewardedAd.reset();
  }
  // Counted for each load, so a retry still waiting from an earlier failure does nothing when it
  // wakes.
  const unsigned gen = ++rewardedGen_;
  vt::Ref<GoogleAds> self(this);
  RewardedAd::load(rewardedId, MakeRequest(), [self, gen](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
    GoogleAds* g = self.get();
    if (!g) {
      if (ad) ad->destroy();
      return;
    }
    if (!ad || error) {
      Log::info("Rewarded failed to load" + (error ? error->description() : std::string()));
      // Reload, after a wait that grows while loads keep failing.
      if (gen != g->rewardedGen_) return;
      const float wait = g->rewardedRetry_;
      g->rewardedRetry_ = NextRetry(wait);
      g->StartSequence(g->RetryLater(wait, false, gen));
      return;
    }
    g->rewardedRetry_ = kFirstRetrySeconds;
    Log::info("Rewarded ad loaded !!");
    if (g->rewardedAd && g->rewardedAd != ad) g->rewardedAd->destroy();
    g->rewardedAd = ad;
    g->RewardedAdEvents(ad);
  });
}

void GoogleAds::RewardedAdEvents(std::shared_ptr<RewardedAd> ad) {
  if (!ad) return;
  vt::Ref<GoogleAds> self(this);
  ad->onPaid = [](const AdValue& v) {
    Log::info("Rewarded ad paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + ".");
  };
  ad->onImpression = [] { Log::info("Rewarded ad recorded an impression."); };
  ad->onClicked = [] { Log::info("Rewarded ad was clicked."); };
  ad->onOpened = [] {};
  ad->onClosed = [self] {
    GoogleAds* g = self.get();
    if (!g) return;
    g->rewardedFailed_ = {};
    // Here the caller's step runs before the reload, the reverse of the interstitial. It may
    // remove this component, so the reference is read again before LoadRewardedAd.
    if (g->m_methodToCall) g->m_methodToCall();
    if ((g = self.get())) g->LoadRewardedAd();
  };
  ad->onFailedToOpen = [self](const AdError& e) {
    GoogleAds* g = self.get();
    if (!g) return;
    RewardAfter_Method failed = std::move(g->rewardedFailed_);
    g->rewardedFailed_ = {};
    g->LoadRewardedAd();
    Log::error("Rewarded ad failed to open full screen content with error : " + e.description());
    if (failed) failed();
  };
}

bool GoogleAds::ShowRewardedAd(RewardAfter_Method _arg, RewardAfter_Method IfFailed) {
  m_methodToCall = std::move(_arg);
  rewardedFailed_ = {};
  if (CanShowRewarded()) {
    rewardedFailed_ = std::move(IfFailed);
    rewardedAd->show([](const Reward&) { Log::info("Give reward to player !!"); });
    return true;
  }
  // Starts a load at once instead of leaving it to a waiting retry, which the new generation
  // cancels.
  LoadRewardedAd();
  Log::info("Rewarded ad not ready");
  return false;
}

void GoogleAds::AfterRV() {
  // The callback is not cleared after a run, so it can be run again until the next ShowRewardedAd
  // replaces it.
  if (m_methodToCall) m_methodToCall();
}
