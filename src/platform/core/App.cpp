/*
 * Resolves the asset folder and manages the life of the engine systems. Factories collect in one
 * static table; startAll() sorts it, builds the systems and gives the engine raw pointers while
 * live_ owns them, and stopAll() unwinds that in reverse.
 */
#include "platform/core/App.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace vt {
namespace fs = std::filesystem;

namespace {
struct SystemEntry {
  std::string name;
  int order;
  Systems::Factory factory;
};
// The factories registered at start-up: a table, the same for every runtime.
std::vector<SystemEntry>& entries() {
  // Built on first call, so add() works from static initialisers in whatever order they run.
  static std::vector<SystemEntry> e;
  return e;
}
}  // namespace

void Assets::setRoot(std::string dir) { AppService::current().assetsRoot_ = std::move(dir); }
const std::string& Assets::root() {
  std::string& r = AppService::current().assetsRoot_;
  // Empty means not located yet; the folder found is kept until setRoot() replaces it.
  if (r.empty()) r = locateDefault();
  return r;
}
std::string Assets::path(const std::string& relative) {
  // Outside a runtime (a test's parameters, listed before any test runs): the default folder.
  return (fs::path(AppService::find() ? root() : locateDefault()) / relative).string();
}

std::string Assets::locateDefault() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // A program at /opt/x/bin/app looks in /opt/x/share/vantorel/assets, accepted only if it has a
    // scenes folder.
    fs::path installed = exe.parent_path().parent_path() / "share" / "vantorel" / "assets";
    if (fs::is_directory(installed / "scenes", ec)) return installed.string();
  }
  if (fs::is_directory(fs::path(VT_SOURCE_ASSETS) / "scenes", ec)) return VT_SOURCE_ASSETS;
  return VT_INSTALL_ASSETS;
}

bool Systems::add(const char* name, int order, Factory f) {
  entries().push_back({name, order, std::move(f)});
  return true;
}

void Systems::startAll(const AppConfig& cfg) {
  auto& e = entries();
  // Stable, so systems of equal order start in the order they were registered.
  std::stable_sort(e.begin(), e.end(), [](const SystemEntry& a, const SystemEntry& b) { return a.order < b.order; });
  auto& live = AppService::current().live_;
  for (auto& s : e) {
    // Skips names already running, so a repeated start builds no duplicates.
    if (find(s.name)) continue;
    std::unique_ptr<EngineSystem> sys = s.factory(cfg);
    if (!sys) continue;
    Engine::get().addSystem(sys.get(), s.order);
    live.emplace_back(s.name, std::move(sys));
  }
}

void Systems::stopAll() {
  AppService* app = AppService::find();
  if (!app) return;
  auto& live = app->live_;
  while (!live.empty()) {
    // The engine lets go of the pointer before pop_back() destroys the system.
    if (Engine* engine = Engine::find()) engine->removeSystem(live.back().second.get());
    live.pop_back();
  }
}

EngineSystem* Systems::find(const std::string& name) {
  for (auto& [n, sys] : AppService::current().live_)
    if (n == name) return sys.get();
  return nullptr;
}

}  // namespace vt
