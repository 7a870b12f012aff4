#pragma once
// What the program was asked to do (from the command line), shared with the
// engine systems, and the factory list through which those systems plug in.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Service.h"

namespace vt {

struct AppConfig {
  std::string game;  // "knife", "sandbox", or empty for the chooser
  bool headless = false;
  double fixedDt = 0;
  long frames = -1;
  std::string input, prefs, settings, stats, log, assets;
  std::vector<std::pair<long, std::string>> screenshots;  // frame, PNG file
  bool seeded = false;
  unsigned long long seed = 0;
  bool bot = false;
  bool commands = false;
  bool fullscreen = false;
  int windowW = 540, windowH = 960;
};

// The asset folder in use; relative names resolve against it.
class Assets {
 public:
  static void setRoot(std::string dir);
  static const std::string& root();
  static std::string path(const std::string& relative);
  // The folder found without --assets: beside an installed program, else the source tree.
  static std::string locateDefault();
};

// Engine systems register a factory; the program builds them all at start.
class Systems {
 public:
  using Factory = std::function<std::unique_ptr<EngineSystem>(const AppConfig&)>;
  static bool add(const char* name, int order, Factory f);
  // Builds every registered system (a factory may return null to stay out) and adds it to the engine.
  static void startAll(const AppConfig& cfg);
  static void stopAll();
  static EngineSystem* find(const std::string& name);
};

// The asset folder and the engine systems started, owned by the runtime (which
// stops the systems, last started first, before any service ends). A runtime
// made over another starts with the asset folder of the one below.
class AppService : public Service<AppService> {
 public:
  AppService() {
    if (AppService* b = below()) assetsRoot_ = b->assetsRoot_;
  }

 private:
  friend class Assets;
  friend class Systems;
  std::string assetsRoot_;
  std::vector<std::pair<std::string, std::unique_ptr<EngineSystem>>> live_;  // by start order
};

}  // namespace vt
