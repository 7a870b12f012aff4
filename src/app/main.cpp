// vantorel: two casual games on one small engine.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/CommandLine.h"
#include "app/Games.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Settings.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/host/HostChannel.h"
#include "platform/input/InputScript.h"
#include "platform/runtime/Runtime.h"

namespace {

// XDG base folder for the program, created with private permissions.
std::string userFolder(const char* xdgVar, const char* fallback) {
  std::string base;
  if (const char* x = std::getenv(xdgVar); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/" + fallback;
  else base = ".";
  std::string dir = base + "/vantorel";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  ::chmod(dir.c_str(), 0700);
  return dir;
}

// The folder of a store file named on the command line, made (private, as the
// default one) when it does not exist yet, so the store lands where it was asked.
void makeFolderFor(const std::string& file) {
  if (file == ":memory:") return;
  const std::filesystem::path dir = std::filesystem::path(file).parent_path();
  std::error_code ec;
  if (dir.empty() || std::filesystem::exists(dir, ec)) return;
  if (std::filesystem::create_directories(dir, ec)) ::chmod(dir.c_str(), 0700);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vt;
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedCommandLine cl = parseCommandLine(args);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "vantorel: %s\nTry 'vantorel --help' for the options.\n", cl.error.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("vantorel %s\n", VT_VERSION);
    return 0;
  }
  AppConfig cfg = cl.config;
  // Every engine service, made in order here and ended in reverse by the last
  // step below: in the browser the frames run after main has returned.
  auto* runtime = new Runtime();
  std::unique_ptr<Runtime> owned(runtime);  // until the frames start
  // Every screen is laid out for a portrait play area; wider windows get it centred.
  Screen::setMaxAspect(float(Screen::kReferenceWidth) / float(Screen::kReferenceHeight));

  if (!Log::open(cfg.log)) {
    std::fprintf(stderr, "vantorel: cannot open the log file %s\n", cfg.log.c_str());
    return 2;
  }
  Stats::keepFrames(!cfg.stats.empty());
  if (cfg.seeded) Random::seed(cfg.seed);
  Assets::setRoot(cfg.assets.empty() ? Assets::locateDefault() : cfg.assets);
  Settings::load(cfg.settings.empty() ? userFolder("XDG_CONFIG_HOME", ".config") + "/settings.json" : cfg.settings);
  Prefs::setTraceSets(Settings::getBool("debug.trace_prefs", false));
  if (!cfg.prefs.empty()) makeFolderFor(cfg.prefs);
  Prefs::open(cfg.prefs.empty() ? userFolder("XDG_DATA_HOME", ".local/share") + "/prefs.sqlite" : cfg.prefs);

  Engine& engine = runtime->engine;
  engine.configure({cfg.fixedDt, cfg.frames});
  engine.addSystem(&runtime->host.channel, 0);
  if (cfg.commands) HostChannel::startStdinReader();
  auto script = std::make_shared<InputScript>();
  if (!cfg.input.empty()) {
    std::string err;
    if (!script->load(cfg.input, err)) {
      Log::error(err);
      return 2;
    }
    engine.addSystem(script.get(), 1);
  }
  Systems::startAll(cfg);

  // The end of the run: the statistics once the world is unloaded and the
  // systems are stopped, then the runtime ends (the store and the log close).
  auto finish = [stats = cfg.stats](Runtime* rt, int code) {
    rt->stop();
    if (!stats.empty() && !Stats::write(stats)) {
      Log::error("Cannot write the statistics file " + stats);
      if (code == 0) code = 1;
    }
    delete rt;
    return code;
  };
  if (!Games::start(cfg.game.empty() ? "chooser" : cfg.game, true)) return finish(owned.release(), 1);
  auto code = std::make_shared<int>(0);
  owned.release();  // from here the last step ends it
  engine.runThen([finish, runtime, script, code](int c) { *code = finish(runtime, c); });
  return *code;
}
