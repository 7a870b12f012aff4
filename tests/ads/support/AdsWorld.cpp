#include "ads/support/AdsWorld.h"

#include <chrono>
#include <thread>

#include "platform/ads/AdService.h"
#include "platform/ads/OverlayInput.h"
#include "platform/consent/ConsentService.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"

namespace vt::test {

// The services are the test's own (its runtime's), fresh.
AdsWorld::AdsWorld() {
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  ads::attachSystems();
}

AdsWorld::~AdsWorld() = default;

// The ad and consent services read their settings at first use after a
// restart: restarted, they take these.
void AdsWorld::settings(const nlohmann::json& s) {
  Settings::loadText(s.dump(), "settings.json");
  net::HttpClient::get().cancelAll();
  ads::AdService::get().reset();
  consent::ConsentService::get().reset();
  ads::OverlayInput::get().reset();
}

void AdsWorld::frames(int n) { w.frames(n); }

bool AdsWorld::until(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames && !pred(); ++i) {
    w.frames(1);
    if (net::HttpClient::get().pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

bool AdsWorld::untilFetched() {
  frames(1);
  return until([] { return net::HttpClient::get().pending() == 0; });
}

std::vector<std::string> AdsWorld::log() const { return Log::captured(); }

void AdsWorld::clearLog() { Log::clearCaptured(); }

}  // namespace vt::test
