#pragma once
// A test world with the ad layer attached: settings from JSON, fresh ad,
// consent and HTTP services, and frames run until something has happened.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace vt::test {

class AdsWorld {
 public:
  AdsWorld();
  ~AdsWorld();

  // Settings for this test (replaces the earlier ones) and fresh services.
  void settings(const nlohmann::json& s);
  bool loadScene(const std::string& json) { return w.loadScene(json); }
  void frames(int n);
  // Runs frames (with short real pauses, for the network) until pred holds or
  // the frame limit is reached; returns pred().
  bool until(const std::function<bool()>& pred, int maxFrames = 20000);
  // Runs frames until no HTTP request is pending.
  bool untilFetched();
  std::vector<std::string> log() const;
  std::string logText() const { return w.log(); }
  void clearLog();

  TestWorld w;
};

}  // namespace vt::test
