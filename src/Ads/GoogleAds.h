#pragma once
// The game's ad component: starts the ad service, keeps one banner, one loaded
// interstitial and one loaded rewarded ad, shows them when the remote
// configuration allows it, reloads after every show, and runs the caller's
// callback when a full-screen ad has closed. Survives scene loads.
//
// Callers choose a format first:
//   auto& g = *GoogleAds::instance;
//   if (g.rewardedAd && g.rewardedAd->canShow()) g.ShowRewardedAd(RewardAfter_Method(this, &X::Done));
//
// A show that cannot put an ad on screen (not allowed, nothing loaded) returns
// false and runs nothing; a caller whose step must go on without the ad runs it
// itself, and passes it again as the show's second argument for an ad that is
// asked to open and then fails to.
#include <memory>
#include <string>

#include "Ads/AfterAdMethod.h"
#include "platform/ads/AdService.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Sequence.h"

// After-ad callbacks: a rewarded ad's and an interstitial's.
using RewardAfter_Method = AfterAdMethod<struct RewardAfterTag>;
using InterAfter_Method = AfterAdMethod<struct InterAfterTag>;

class GoogleAds : public vt::Component {
  VT_COMPONENT(GoogleAds)

  // The most recently created GoogleAds.
  static inline vt::Ref<GoogleAds> instance;

  std::string appId = "ca-app-pub-3940256099942544~3347511713";
  RewardAfter_Method m_methodToCall;
  InterAfter_Method _methodToCall;
  std::string bannerId;
  std::string interId;
  std::string rewardedId;
  std::shared_ptr<vt::ads::BannerAd> bannerView;
  std::shared_ptr<vt::ads::InterstitialAd> interstitialAd;
  std::shared_ptr<vt::ads::RewardedAd> rewardedAd;

  // Unit ids come from the settings (ads.*), with the service's test units as defaults.
  GoogleAds();

  void Awake() override;
  void OnDestroy() override;

  // Starts the ad service, then loads a rewarded ad and an interstitial.
  void AdsInit();
  // Banner at the bottom centre; does nothing while "RemoveAds" is set or banners are off.
  void ShowTopBanner();
  void HideTopBanner();
  void LoadBannerAd();
  void DestroyBannerAd();
  void LoadInterstitialAd();
  // Remembers NextCall; shows the interstitial if allowed and ready. NextCall runs
  // on close; IfFailed, when given, runs instead if the ad fails to open. False
  // (and nothing runs) when no interstitial could be asked to open.
  bool ShowInterstitialAd(InterAfter_Method NextCall, InterAfter_Method IfFailed = {});
  void LoadRewardedAd();
  // Remembers _arg; shows the rewarded ad if allowed and ready. _arg runs on
  // close; IfFailed, when given, runs instead if the ad fails to open. False
  // (and nothing runs) when no rewarded ad could be asked to open.
  bool ShowRewardedAd(RewardAfter_Method _arg, RewardAfter_Method IfFailed = {});
  // Whether a show of the format would put an ad on screen now: one is held,
  // ready, and allowed by the configuration.
  bool CanShowInterstitial() const;
  bool CanShowRewarded() const;
  // The same for the rewarded-first choice of the level skip and the store's
  // ad button: with a rewarded ad held, that ad when it is ready, else the
  // interstitial; nothing without a rewarded ad held.
  bool CanShowRewardedFirst() const;
  void InterstitialEvent(std::shared_ptr<vt::ads::InterstitialAd> ad);
  void RewardedAdEvents(std::shared_ptr<vt::ads::RewardedAd> ad);
  // Run the stored callbacks again.
  void AfterRV();
  void AfterInterAd();

  // Waits before reloading after a failed banner or rewarded load: 1 s, doubling
  // to 64 s, back to 1 s after a load that succeeds.
  static constexpr float kFirstRetrySeconds = 1;
  static constexpr float kMaxRetrySeconds = 64;
  float bannerRetrySeconds() const { return bannerRetry_; }
  float rewardedRetrySeconds() const { return rewardedRetry_; }

 private:
  void CreateBannerView();
  void ListenToBannerEvents();
  vt::ads::AdRequest MakeRequest() const;
  vt::Sequence RetryLater(float seconds, bool banner, unsigned generation);
  static float NextRetry(float current);

  // The caller's step for a shown ad that fails to open; cleared once the ad
  // has closed or failed.
  InterAfter_Method interFailed_;
  RewardAfter_Method rewardedFailed_;
  float bannerRetry_ = kFirstRetrySeconds;
  float rewardedRetry_ = kFirstRetrySeconds;
  unsigned bannerGen_ = 0;
  unsigned rewardedGen_ = 0;
};
