#pragma once
// The ad service the game talks to: a simulated network that serves test ads
// only (banner, interstitial, rewarded), shown through the Overlay.
//
// Everything is asynchronous the way a real ad service is: initialisation,
// loads and shows complete in a later frame, and every event is raised on the
// main thread by the service's pump (an engine system, input phase). Loads take
// ads.load_seconds of real time, fill with probability ads.fill, and with
// ads.fail_show every show fails to open. Ad objects are shared handles; a
// destroyed ad raises nothing more.
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Service.h"

namespace vt::ads {

// Extra targeting sent with a load.
struct AdRequest {
  std::vector<std::string> keywords;
};

// Why a load or a show failed.
struct AdError {
  enum Code {
    Internal = 0,
    InvalidRequest = 1,  // e.g. an empty ad unit id
    NoFill = 3,
    NotInitialised = 4,
    AlreadyShown = 5,    // a full-screen ad is shown at most once
    NotReady = 6,
    AnotherAdShowing = 7,
    ShowFailed = 8,
  };
  int code = Internal;
  std::string message;
  // One line: {"code":3,"message":"No fill"}
  std::string description() const;
};

// What an impression earned.
struct AdValue {
  long long valueMicros = 0;
  std::string currencyCode;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// About the answer to a successful load.
struct ResponseInfo {
  std::string unitId;
  std::string format;
  // One line: {"unit":"...","format":"interstitial","network":"test"}
  std::string description() const;
};

struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize Banner() { return {320, 50}; }
};

enum class AdPosition { Bottom, Top };

class AdService;

class BannerAd : public std::enable_shared_from_this<BannerAd> {
 public:
  // A banner for an ad unit; once loaded it is displayed until hidden or destroyed.
  static std::shared_ptr<BannerAd> create(const std::string& unitId, AdSize size, AdPosition position);
  void load(const AdRequest& request);
  void show();
  void hide();
  void destroy();
  const std::string& unitId() const { return unitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onLoadFailed;
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onImpression;
  std::function<void()> onClicked;
  std::function<void()> onOpened;
  std::function<void()> onClosed;

 private:
  friend class AdService;
  std::string unitId_;
  AdSize size_;
  AdPosition position_ = AdPosition::Bottom;
  bool loaded_ = false, loading_ = false, visible_ = true, destroyed_ = false, impressed_ = false;
  double loadDue_ = 0;
  uint64_t shownOrder_ = 0;
};

// What interstitial and rewarded ads share.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  // Loaded, not shown yet, not destroyed.
  bool canShow() const { return loaded_ && !used_ && !destroyed_; }
  void destroy();
  const ResponseInfo& responseInfo() const { return response_; }
  const std::string& unitId() const { return response_.unitId; }

  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onImpression;
  std::function<void()> onClicked;
  std::function<void()> onOpened;
  std::function<void()> onClosed;
  std::function<void(const AdError&)> onFailedToOpen;

 protected:
  friend class AdService;
  bool rewarded_ = false;
  bool loaded_ = false, used_ = false, destroyed_ = false;
  ResponseInfo response_;
  std::function<void(const Reward&)> rewardHandler_;
};

class InterstitialAd : public FullScreenAd {
 public:
  // Completes in a later frame with the ad or with the error.
  using LoadDone = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
  static void load(const std::string& unitId, const AdRequest& request, LoadDone done);
  void show();
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadDone = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
  static void load(const std::string& unitId, const AdRequest& request, LoadDone done);
  // onReward runs (in a later frame) when the viewer has watched long enough.
  void show(std::function<void(const Reward&)> onReward);
};

// Owned by the runtime; ads the game still holds when it ends are dead.
class AdService : public Service<AdService>, public EngineSystem {
 public:
  AdService() = default;
  ~AdService() override;
  static AdService& get() { return current(); }

  // How the simulated network behaves. Read from the settings at first use after
  // reset(); tests may change it afterwards.
  struct Simulation {
    std::string appId;                 // ads.app_id; empty: initialisation fails
    double loadSeconds = 1.0;          // ads.load_seconds
    double fill = 1.0;                 // ads.fill, 0 to 1
    bool failShow = false;             // ads.fail_show
    double interstitialSeconds = 5;    // until the close button appears
    double rewardSeconds = 10;         // until the reward is earned
    AdValue paid{1500, "USD"};         // value of every impression
    Reward reward{"coins", 10};
    unsigned seed = 1;                 // fill draws
  };
  Simulation& simulation();

  // Raise every ad event on the main thread. This service always does, from its
  // pump; the option is kept so callers can state what they rely on.
  void setEventsOnMainThread(bool on) { eventsOnMainThread_ = on; }
  bool eventsOnMainThread() const { return eventsOnMainThread_; }
  // Starts the service; onComplete runs in a later frame (each call's own).
  void initialize(std::function<void()> onComplete);
  bool initialized() const { return initialized_; }

  // Overlay actions. closeAd: the close button of the full-screen ad, when it
  // is shown (false otherwise). press: a press at a reference-window point;
  // true when the overlay took it (a full-screen ad takes every press).
  bool closeAd();
  bool press(Vec2 reference);
  // The full-screen ad on screen, if any.
  std::shared_ptr<FullScreenAd> showing() const { return showing_; }

  // Pump: due loads, countdowns, queued events, the overlay.
  void input() override;
  // Tests and scene-independent restarts: forget every ad, event and setting.
  void reset();

 private:
  friend class BannerAd;
  friend class FullScreenAd;
  friend class InterstitialAd;
  friend class RewardedAd;
  void forgetAds();
  struct PendingLoad {
    std::shared_ptr<FullScreenAd> ad;
    std::function<void(std::optional<AdError>)> done;
    double due;
  };
  std::optional<AdError> drawLoad(const std::string& unitId);
  void loadFullScreen(std::shared_ptr<FullScreenAd> ad, std::function<void(std::optional<AdError>)> done);
  void showFullScreen(const std::shared_ptr<FullScreenAd>& ad);
  void closeShowing();
  void post(std::function<void()> event);
  void refreshOverlay();
  double now() const;

  Simulation sim_;
  bool simLoaded_ = false;
  bool eventsOnMainThread_ = false;
  bool initialized_ = false;
  bool initFailed_ = false;
  std::vector<std::pair<double, std::function<void()>>> pendingInits_;
  std::vector<PendingLoad> loads_;
  std::vector<std::weak_ptr<BannerAd>> banners_;
  std::vector<std::function<void()>> events_;
  std::shared_ptr<FullScreenAd> showing_;
  double shownAt_ = 0;
  bool rewardGiven_ = false;
  uint64_t bannerOrder_ = 0;
  std::mt19937 rng_{1};
};

}  // namespace vt::ads
