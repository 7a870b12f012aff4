#include "platform/core/Stats.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vt {
namespace {
struct StatsState {
  std::vector<float> frame, update, physics, render;
  std::map<std::string, double> peaks;
};
StatsState& st() {
  static StatsState s;
  return s;
}
double rssMb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}
}  // namespace

void Stats::record(const Frame& f) {
  StatsState& s = st();
  s.frame.push_back(f.frameMs);
  s.update.push_back(f.updateMs);
  s.physics.push_back(f.physicsMs);
  s.render.push_back(f.renderMs);
}

Stats::Frame Stats::last() {
  const StatsState& s = st();
  if (s.frame.empty()) return {0, 0, 0, 0};
  return {s.frame.back(), s.update.back(), s.physics.back(), s.render.back()};
}

void Stats::gauge(const std::string& name, double value) {
  double& p = st().peaks[name];
  p = std::max(p, value);
}

double Stats::peak(const std::string& name) {
  auto it = st().peaks.find(name);
  return it == st().peaks.end() ? 0 : it->second;
}

size_t Stats::frames() { return st().frame.size(); }
void Stats::reset() { st() = StatsState{}; }

double Stats::percentile(std::vector<float> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::ceil(p / 100.0 * v.size())) ;
  i = i == 0 ? 0 : i - 1;
  return v[std::min(i, v.size() - 1)];
}

std::string Stats::summaryJson() {
  StatsState& s = st();
  auto round3 = [](double x) { return std::round(x * 1000.0) / 1000.0; };
  auto pcts = [&](const std::vector<float>& v, bool withMax) {
    nlohmann::json j = {{"p50", round3(percentile(v, 50))}, {"p99", round3(percentile(v, 99))}};
    if (withMax) j["max"] = round3(v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
    return j;
  };
  nlohmann::json j;
  j["frames"] = s.frame.size();
  j["frame_ms"] = pcts(s.frame, true);
  j["update_ms"] = pcts(s.update, true);
  j["physics_ms"] = pcts(s.physics, true);
  j["render_ms"] = pcts(s.render, true);
  j["entities"] = static_cast<long>(peak("entities"));
  j["bodies"] = static_cast<long>(peak("bodies"));
  for (auto& [k, v] : s.peaks)
    if (k != "entities" && k != "bodies") j["peak"][k] = v;
  j["rss_mb"] = round3(rssMb());
  return j.dump(2);
}

bool Stats::write(const std::string& path) {
  std::ofstream f(path);
  if (!f) return false;
  f << summaryJson() << "\n";
  return static_cast<bool>(f);
}

}  // namespace vt
