#include "platform/core/App.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace vt {
namespace fs = std::filesystem;

namespace {
std::string& rootDir() {
  static std::string r;
  return r;
}
struct SystemEntry {
  std::string name;
  int order;
  Systems::Factory factory;
  std::unique_ptr<EngineSystem> live;
};
std::vector<SystemEntry>& entries() {
  static std::vector<SystemEntry> e;
  return e;
}
}  // namespace

void Assets::setRoot(std::string dir) { rootDir() = std::move(dir); }
const std::string& Assets::root() {
  if (rootDir().empty()) rootDir() = locateDefault();
  return rootDir();
}
std::string Assets::path(const std::string& relative) { return (fs::path(root()) / relative).string(); }

std::string Assets::locateDefault() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path installed = exe.parent_path().parent_path() / "share" / "vantorel" / "assets";
    if (fs::is_directory(installed / "scenes", ec)) return installed.string();
  }
  if (fs::is_directory(fs::path(VT_SOURCE_ASSETS) / "scenes", ec)) return VT_SOURCE_ASSETS;
  return VT_INSTALL_ASSETS;
}

bool Systems::add(const char* name, int order, Factory f) {
  entries().push_back({name, order, std::move(f), nullptr});
  return true;
}

void Systems::startAll(const AppConfig& cfg) {
  auto& e = entries();
  std::stable_sort(e.begin(), e.end(), [](const SystemEntry& a, const SystemEntry& b) { return a.order < b.order; });
  for (auto& s : e) {
    if (s.live) continue;
    s.live = s.factory(cfg);
    if (s.live) Engine::get().addSystem(s.live.get(), s.order);
  }
}

void Systems::stopAll() {
  auto& e = entries();
  for (auto it = e.rbegin(); it != e.rend(); ++it)
    if (it->live) {
      Engine::get().removeSystem(it->live.get());
      it->live.reset();
    }
}

EngineSystem* Systems::find(const std::string& name) {
  for (auto& s : entries())
    if (s.name == name) return s.live.get();
  return nullptr;
}

}  // namespace vt
