/*
 * Simulates an ad network whose progress is made in input(). A load only notes when it is due, and
 * a show or a press only queues events; input() later settles the due loads, gives the reward and
 * runs the queue, so handlers are called from there and not from inside load(), show() or press().
 * The service and the ads share state through the destroyed, loaded and visible flags, which
 * queued events check again before they raise anything. Changes on screen go through
 * refreshOverlay(), which works out the shared Overlay afresh from that state.
 */
#include "platform/ads/AdService.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ads/Overlay.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace vt::ads {
namespace {

// One line of JSON, members in the order given; text that is not UTF-8 gets U+FFFD.
std::string jsonLine(const nlohmann::ordered_json& doc) {
  // The strict default would throw on invalid UTF-8, and the texts here can come from the caller.
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Calls a copy of a handler (the handler may replace itself or free its owner).
template <class F, class... A>
void raise(const F& handler, A&&... args) {
  // Handlers are optional, and calling an empty std::function throws.
  if (!handler) return;
  F copy = handler;
  copy(std::forward<A>(args)...);
}

constexpr const char* kTestAppId = "ca-app-pub-3940256099942544~3347511713";

}  // namespace

std::string AdError::description() const {
  return jsonLine({{"code", code}, {"message", message}});
}

std::string ResponseInfo::description() const {
  return jsonLine({{"unit", unitId}, {"format", format}, {"network", "test"}});
}

// ---------------------------------------------------------------- service

AdService::~AdService() { forgetAds(); }

// Sets the flag that queued events and ad methods test, so handles the game still holds go quiet.
// The lists themselves are left as they are.
void AdService::forgetAds() {
  for (auto& w : banners_)
    if (auto b = w.lock()) b->destroyed_ = true;
  for (auto& l : loads_) l.ad->destroyed_ = true;
  if (showing_) showing_->destroyed_ = true;
}

AdService::Simulation& AdService::simulation() {
  if (simLoaded_) return sim_;
  // Settings are read once; values changed through the returned reference then last until reset()
  // clears this flag.
  simLoaded_ = true;
  sim_ = Simulation{};
  sim_.appId = Settings::getString("ads.app_id", kTestAppId);
  double load = Settings::getNumber("ads.load_seconds", sim_.loadSeconds);
  // Written as a negated comparison so that NaN is rejected too. An infinite time is refused
  // because such a load would never come due.
  if (!(load >= 0) || !std::isfinite(load)) {
    Log::error("Settings: ads.load_seconds must be 0 or more; using 1");
    load = 1.0;
  }
  sim_.loadSeconds = load;
  double fill = Settings::getNumber("ads.fill", sim_.fill);
  if (!(fill >= 0 && fill <= 1)) {
    Log::error("Settings: ads.fill must be from 0 to 1; using 1");
    fill = 1.0;
  }
  sim_.fill = fill;
  sim_.failShow = Settings::getBool("ads.fail_show", false);
  // Reseeding makes the fill draws repeat in the same order after each reset().
  rng_.seed(sim_.seed);
  return sim_;
}

double AdService::now() const { return Time::unscaledTime(); }

void AdService::reset() {
  // Must come before the lists are cleared, since it finds the ads through them.
  forgetAds();
  banners_.clear();
  loads_.clear();
  events_.clear();
  pendingInits_.clear();
  showing_.reset();
  rewardGiven_ = false;
  initialized_ = initFailed_ = false;
  eventsOnMainThread_ = false;
  simLoaded_ = false;
  bannerOrder_ = 0;
  refreshOverlay();
}

void AdService::initialize(std::function<void()> onComplete) {
  simulation();
  pendingInits_.push_back({now(), std::move(onComplete)});
}

// input() takes the queue out before it works, so an event posted during a pump waits for the next
// one.
void AdService::post(std::function<void()> event) { events_.push_back(std::move(event)); }

std::optional<AdError> AdService::drawLoad(const std::string& unitId) {
  // Checked when the load falls due, not when it was asked for, so a load started before
  // initialisation finished can still succeed.
  if (!initialized_) return AdError{AdError::NotInitialised, "The ad service is not initialised"};
  if (unitId.empty()) return AdError{AdError::InvalidRequest, "Invalid request: the ad unit id is empty"};
  const double fill = simulation().fill;
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // A fill of 1 uses no random number. A fill of 0 always fails, because draws lie in 0 up to but
  // not including 1.
  if (fill < 1.0 && !(u(rng_) < fill)) return AdError{AdError::NoFill, "No fill"};
  return std::nullopt;
}

void AdService::loadFullScreen(std::shared_ptr<FullScreenAd> ad, std::function<void(std::optional<AdError>)> done) {
  loads_.push_back({std::move(ad), std::move(done), now() + simulation().loadSeconds});
}

void AdService::showFullScreen(const std::shared_ptr<FullScreenAd>& ad) {
  if (ad->destroyed_) return;
  // Queued events hold the ad weakly, so a waiting event does not keep alive an ad the game has
  // let go.
  std::weak_ptr<FullScreenAd> weak = ad;
  auto fail = [&](AdError e) {
    post([weak, e] {
      if (auto a = weak.lock(); a && !a->destroyed_) raise(a->onFailedToOpen, e);
    });
  };
  // The first matching reason is reported. NotReady and AnotherAdShowing leave used_ alone, so the
  // ad can be shown later; the simulated failure below uses it up.
  if (!ad->loaded_) return fail({AdError::NotReady, "The ad has not loaded"});
  if (ad->used_) return fail({AdError::AlreadyShown, "The ad has already been shown"});
  if (showing_) return fail({AdError::AnotherAdShowing, "Another ad is showing"});
  if (simulation().failShow) {
    ad->used_ = true;
    return fail({AdError::ShowFailed, "The ad could not be shown (simulated failure)"});
  }
  ad->used_ = true;
  // This shared reference keeps the ad alive while it is on screen, even if the game drops its
  // own.
  showing_ = ad;
  shownAt_ = now();
  rewardGiven_ = false;
  const AdValue paid = simulation().paid;
  // The three events share one queue entry to keep their order. The flag is tested between them
  // because a handler may destroy the ad.
  post([weak, paid] {
    auto a = weak.lock();
    if (!a || a->destroyed_) return;
    raise(a->onOpened);
    if (a->destroyed_) return;
    raise(a->onImpression);
    if (a->destroyed_) return;
    raise(a->onPaid, paid);
  });
  refreshOverlay();
}

void AdService::closeShowing() {
  // Taken before the reset lets go of the ad. The game must still hold its handle when the event
  // runs to receive onClosed.
  std::weak_ptr<FullScreenAd> weak = showing_;
  showing_.reset();
  post([weak] {
    if (auto a = weak.lock(); a && !a->destroyed_) raise(a->onClosed);
  });
  refreshOverlay();
}

bool AdService::closeAd() {
  if (!showing_ || !Overlay::current().fullScreen.closeShown) return false;
  closeShowing();
  return true;
}

bool AdService::press(Vec2 p) {
  const Overlay& o = Overlay::current();
  if (showing_) {
    if (o.fullScreen.closeShown && o.fullScreen.closeButton.contains(p)) {
      closeShowing();
    } else {
      std::weak_ptr<FullScreenAd> weak = showing_;
      post([weak] {
        if (auto a = weak.lock(); a && !a->destroyed_) raise(a->onClicked);
      });
    }
    return true;
  }
  if (o.banner.shown && o.banner.rect.contains(p)) {
    // The same test as in refreshOverlay(), so the click goes to the banner that is drawn.
    for (auto& w : banners_)
      if (auto b = w.lock(); b && b->loaded_ && b->visible_ && !b->destroyed_ && b->shownOrder_ == bannerOrder_) {
        std::weak_ptr<BannerAd> wb = b;
        post([wb] {
          if (auto x = wb.lock(); x && !x->destroyed_) raise(x->onClicked);
        });
      }
    return true;
  }
  return false;
}

void AdService::input() {
  std::vector<std::function<void()>> events;
  events.swap(events_);
  const double t = now();

  // Initialisation completes a frame after it was asked for.
  if (!pendingInits_.empty()) {
    // Moved out first, so an initialize() called from a completion handler starts a new list
    // instead of changing the one being walked.
    auto inits = std::move(pendingInits_);
    pendingInits_.clear();
    if (simulation().appId.empty()) {
      if (!initFailed_) Log::error("Ad service: ads.app_id is empty; the ad service stays off");
      initFailed_ = true;
    } else {
      // Set before the loads are settled, so a load due in this same pump already finds the
      // service ready.
      initialized_ = true;
      for (auto& [at, done] : inits) raise(done);
    }
  }

  // Full-screen loads that are due.
  std::vector<PendingLoad> due;
  // Due loads are moved out before any completion runs, because a completion may start another
  // load and grow loads_. The 1e-9 absorbs rounding in the times.
  for (auto it = loads_.begin(); it != loads_.end();) {
    if (it->due <= t + 1e-9) {
      due.push_back(std::move(*it));
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& l : due) {
    if (l.ad->destroyed_) continue;
    auto err = drawLoad(l.ad->response_.unitId);
    if (!err) l.ad->loaded_ = true;
    else l.ad->destroyed_ = true;
    raise(l.done, err);
  }

  // Banner loads that are due.
  std::vector<std::shared_ptr<BannerAd>> live;
  // Drops banners that are gone or destroyed. The shared pointers in live keep the rest valid
  // while handlers run, and a handler may create banners without disturbing this loop.
  for (auto& w : banners_)
    if (auto b = w.lock(); b && !b->destroyed_) live.push_back(b);
  banners_.assign(live.begin(), live.end());
  for (auto& b : live) {
    if (!b->loading_ || b->loadDue_ > t + 1e-9 || b->destroyed_) continue;
    // Cleared before the handlers, so a load() called from onLoadFailed sticks as a fresh request.
    b->loading_ = false;
    if (auto err = drawLoad(b->unitId_)) {
      raise(b->onLoadFailed, *err);
      continue;
    }
    b->loaded_ = true;
    if (b->visible_) b->shownOrder_ = ++bannerOrder_;
    raise(b->onLoaded);
    // Tested after onLoaded, which may have hidden or destroyed the banner. The impression counts
    // once per banner, not again on a reload, and is raised in the next pump.
    if (b->visible_ && !b->impressed_ && !b->destroyed_) {
      b->impressed_ = true;
      std::weak_ptr<BannerAd> wb = b;
      const AdValue paid = simulation().paid;
      post([wb, paid] {
        auto x = wb.lock();
        if (!x || x->destroyed_) return;
        raise(x->onImpression);
        if (!x->destroyed_) raise(x->onPaid, paid);
      });
    }
  }

  // The reward of the rewarded ad on screen.
  if (showing_ && showing_->rewarded_ && !rewardGiven_ && t - shownAt_ >= simulation().rewardSeconds - 1e-9) {
    rewardGiven_ = true;
    auto handler = showing_->rewardHandler_;
    const Reward r = simulation().reward;
    raise(handler, r);
  }

  for (auto& e : events) e();
  refreshOverlay();
}

void AdService::refreshOverlay() {
  Overlay& o = Overlay::mutableCurrent();
  // The banner shown is the one displayed most recently.
  o.banner.shown = false;
  // Only the holder of the highest order number is drawn. If banner 1 is covered by banner 2 and 2
  // is hidden, nothing shows until show() gives the first one number 3.
  for (auto& w : banners_)
    if (auto b = w.lock(); b && b->loaded_ && b->visible_ && !b->destroyed_ && b->shownOrder_ == bannerOrder_ && bannerOrder_) {
      o.banner.shown = true;
      o.banner.rect = Rect{(Screen::kReferenceWidth - float(b->size_.width)) / 2,
                           b->position_ == AdPosition::Bottom ? Screen::kReferenceHeight - float(b->size_.height) : 0,
                           float(b->size_.width), float(b->size_.height)};
      o.banner.text = "This is a test banner";
    }
  FullScreenView& f = o.fullScreen;
  if (!showing_ || showing_->destroyed_) {
    if (showing_) showing_.reset();
    f = FullScreenView{};
    return;
  }
  const double elapsed = now() - shownAt_;
  f.shown = true;
  if (showing_->rewarded_) {
    f.format = "Rewarded";
    f.text = "Watch to the end for your reward";
    // Rounded up to whole seconds: 3.2 s into 10 s shows 7. The 1e-9 stops a rounding error at
    // exactly 3 s from showing 8.
    f.secondsLeft = std::max(0, static_cast<int>(std::ceil(simulation().rewardSeconds - elapsed - 1e-9)));
    f.rewardEarned = rewardGiven_;
    // A rewarded ad can be closed at any time, unlike the interstitial below, whose close button
    // waits for the countdown to reach 0.
    f.closeShown = true;
  } else {
    f.format = "Interstitial";
    f.text = "This is a test interstitial";
    f.secondsLeft = std::max(0, static_cast<int>(std::ceil(simulation().interstitialSeconds - elapsed - 1e-9)));
    f.rewardEarned = false;
    f.closeShown = f.secondsLeft == 0;
  }
}

// ---------------------------------------------------------------- formats

std::shared_ptr<BannerAd> BannerAd::create(const std::string& unitId, AdSize size, AdPosition position) {
  auto b = std::shared_ptr<BannerAd>(new BannerAd());
  b->unitId_ = unitId;
  b->size_ = size;
  b->position_ = position;
  // The service keeps a weak reference, so the caller must hold the returned handle for the banner
  // to stay.
  AdService::get().banners_.push_back(b);
  return b;
}

void BannerAd::load(const AdRequest&) {
  if (destroyed_) return;
  AdService& s = AdService::get();
  // Reloading takes a displayed banner off the overlay until the new load succeeds; calling again
  // while one is pending restarts the wait.
  loaded_ = false;
  loading_ = true;
  loadDue_ = s.now() + s.simulation().loadSeconds;
  s.refreshOverlay();
}

void BannerAd::show() {
  if (destroyed_) return;
  AdService& s = AdService::get();
  // A banner that already has the top number keeps it. One still loading only becomes visible here
  // and gets its number in input().
  if (!visible_ || shownOrder_ != s.bannerOrder_) {
    visible_ = true;
    if (loaded_) shownOrder_ = ++s.bannerOrder_;
  }
  s.refreshOverlay();
}

void BannerAd::hide() {
  if (destroyed_) return;
  visible_ = false;
  AdService::get().refreshOverlay();
}

void BannerAd::destroy() {
  destroyed_ = true;
  AdService::get().refreshOverlay();
}

void FullScreenAd::destroy() {
  destroyed_ = true;
  AdService& s = AdService::get();
  // Takes the ad off screen without raising onClosed. The reset may free this ad, so what follows
  // uses only the service.
  if (s.showing_.get() == this) s.showing_.reset();
  s.refreshOverlay();
}

void InterstitialAd::load(const std::string& unitId, const AdRequest&, LoadDone done) {
  auto ad = std::shared_ptr<InterstitialAd>(new InterstitialAd());
  ad->response_ = {unitId, "interstitial"};
  // The closure shares ownership, which keeps the ad alive until the load is settled; after that
  // it lives on only if the game keeps the pointer it is handed.
  AdService::get().loadFullScreen(ad, [ad, done](std::optional<AdError> err) {
    if (err) raise(done, nullptr, err);
    else raise(done, ad, std::nullopt);
  });
}

void InterstitialAd::show() { AdService::get().showFullScreen(shared_from_this()); }

void RewardedAd::load(const std::string& unitId, const AdRequest&, LoadDone done) {
  auto ad = std::shared_ptr<RewardedAd>(new RewardedAd());
  // Selects the reward countdown in refreshOverlay() and the payout in input().
  ad->rewarded_ = true;
  ad->response_ = {unitId, "rewarded"};
  AdService::get().loadFullScreen(ad, [ad, done](std::optional<AdError> err) {
    if (err) raise(done, nullptr, err);
    else raise(done, ad, std::nullopt);
  });
}

void RewardedAd::show(std::function<void(const Reward&)> onReward) {
  // The handler is replaced only when the ad can be shown, so a second show() while it is on
  // screen does not displace the first reward handler.
  if (canShow()) rewardHandler_ = std::move(onReward);
  AdService::get().showFullScreen(shared_from_this());
}

}  // namespace vt::ads
