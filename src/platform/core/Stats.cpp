#include "platform/core/Stats.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <iterator>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>

namespace vt {
namespace {
// Names of the marks by bit, as the summary gives them.
constexpr const char* kMarkNames[] = {"commit", "log", "scene_load"};
using StatsState = StatsService;
StatsState& st() { return StatsService::current(); }
double statusMb(const char* field) {  // a "VmRSS:"-style line of /proc/self/status, in MB
  std::ifstream f("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(f, line))
    if (line.compare(0, n, field) == 0) return std::atof(line.c_str() + n) / 1024.0;
  return 0;
}
double rssMb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}
// Resident memory by kind, sampled while the program runs: the peak of VmHWM
// alone does not tell what it is made of. Anonymous pages are the heap, stacks
// and texture storage (ours and the GL driver's); file pages are the mapped
// libraries and files; of those, the GL driver's libraries (Mesa, LLVM, the GL
// dispatch) are counted apart.
// Every this many frames the totals are read (/proc/self/statm: a few microseconds,
// so rarely that no percentile of the frames carries them).
constexpr size_t kMemorySampleFrames = 300;
// The mappings (/proc/self/smaps: about a millisecond) are read again when the
// resident set has grown by this much since the last time, at most this often.
constexpr double kMappingsGrowthMb = 1.0;
constexpr long kMappingsEveryFrames = 3000;

bool driverLibrary(const std::string& path) {
  static const char* const kParts[] = {"/dri/", "libLLVM", "libgallium", "libglapi", "libGLX", "libGL.so",
                                       "libGLdispatch", "libEGL", "libgbm", "libdrm", "libz3"};
  for (const char* p : kParts)
    if (path.find(p) != std::string::npos) return true;
  return false;
}

// Resident MB of the GL driver's libraries (their code and their relocated data).
double driverResidentMb() {
  std::ifstream f("/proc/self/smaps");
  std::string line;
  bool driver = false;
  double kb = 0;
  while (std::getline(f, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {  // a mapping's first line
      const size_t slash = line.find('/');
      driver = slash != std::string::npos && driverLibrary(line.substr(slash));
    } else if (driver && line.compare(0, 4, "Rss:") == 0) {
      kb += std::atof(line.c_str() + 4);
    }
  }
  return kb / 1024.0;
}

void sampleMemory(StatsState::Memory& m, long frame) {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0, shared = 0;
  if (!(f >> pages >> resident >> shared)) return;
  const double mb = static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  const double residentMb = resident * mb;
  m.anonPeakMb = std::max(m.anonPeakMb, (resident - shared) * mb);
  m.filePeakMb = std::max(m.filePeakMb, shared * mb);
  if (residentMb >= m.residentAtMappingsMb + kMappingsGrowthMb && frame - m.mappingsFrame >= kMappingsEveryFrames) {
    m.residentAtMappingsMb = residentMb;
    m.mappingsFrame = frame;
    m.driverPeakMb = std::max(m.driverPeakMb, driverResidentMb());
  }
}

double unixMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

void Stats::keepFrames(bool keep) { st().keepFrames = keep; }

void Stats::record(const Frame& f) {
  StatsState& s = st();
  if (!s.keepFrames) {
    s.pendingMarks.store(0);
    s.lastFrame = f;
    return;
  }
  if (s.frame.empty()) s.firstFrameUnixMs = unixMs();
  s.frame.push_back(f.frameMs);
  s.update.push_back(f.updateMs);
  s.physics.push_back(f.physicsMs);
  s.render.push_back(f.renderMs);
  s.clock.push_back(static_cast<float>(f.clock));
  s.interval.push_back(s.frame.size() == 1 ? 0.0f : static_cast<float>((f.wall - s.lastFrame.wall) * 1000.0));
  const bool steady = f.clock >= kWarmUpSeconds;
  if (steady && s.firstSteadyWall < 0) s.firstSteadyWall = f.wall;
  s.marks.push_back(static_cast<uint8_t>(s.pendingMarks.exchange(0) | (steady ? StatsState::kSteadyBit : 0)));
  s.lastFrame = f;
  // After the frame's own figures are taken: the reading is not part of any frame.
  if ((s.frame.size() - 1) % kMemorySampleFrames == 0) sampleMemory(s.memory, static_cast<long>(s.frame.size()));
}

Stats::Frame Stats::last() {
  const StatsState& s = st();
  return s.lastFrame;
}

void Stats::gauge(const std::string& name, double value) {
  double& p = st().peaks[name];
  p = std::max(p, value);
}

double Stats::peak(const std::string& name) {
  auto it = st().peaks.find(name);
  return it == st().peaks.end() ? 0 : it->second;
}

void Stats::mark(Mark m) {
  if (StatsService* s = StatsService::find()) s->pendingMarks.fetch_or(static_cast<uint8_t>(m));
}

size_t Stats::frames() { return st().frame.size(); }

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
  // The frames after the warm-up (first textures, first sounds, first layout).
  std::vector<float> steady;
  auto isSteady = [&](size_t i) { return (s.marks[i] & StatsState::kSteadyBit) != 0; };
  for (size_t i = 0; i < s.frame.size(); ++i)
    if (isSteady(i)) steady.push_back(s.frame[i]);
  j["steady_ms"] = pcts(steady, true);
  j["steady_ms"]["frames"] = steady.size();
  // Start-to-start intervals and the achieved rate after the warm-up (paced runs).
  std::vector<float> intervals;
  for (size_t i = 1; i < s.frame.size(); ++i)
    if (isSteady(i - 1)) intervals.push_back(s.interval[i]);
  j["interval_ms"] = pcts(intervals, true);
  const double span = intervals.empty() ? 0 : s.lastFrame.wall - s.firstSteadyWall;
  j["fps"] = span > 0 ? round3(intervals.size() / span) : 0.0;
  // The slowest frames after the warm-up, to find what a hitch was made of.
  std::vector<size_t> order;
  for (size_t i = 0; i < s.frame.size(); ++i)
    if (isSteady(i)) order.push_back(i);
  const size_t top = std::min<size_t>(5, order.size());
  std::partial_sort(order.begin(), order.begin() + top, order.end(),
                    [&](size_t a, size_t b) { return s.frame[a] > s.frame[b]; });
  j["slowest"] = nlohmann::json::array();
  for (size_t k = 0; k < top; ++k) {
    const size_t i = order[k];
    nlohmann::json f = {{"frame", i},           {"clock", round3(s.clock[i])},  {"frame_ms", round3(s.frame[i])},
                        {"update_ms", round3(s.update[i])}, {"physics_ms", round3(s.physics[i])},
                        {"render_ms", round3(s.render[i])}};
    for (size_t m = 0; m < std::size(kMarkNames); ++m)
      if (s.marks[i] & (1u << m)) f["marks"].push_back(kMarkNames[m]);
    j["slowest"].push_back(f);
  }
  // Frames that did a marked kind of work against the frames that did not.
  for (size_t m = 0; m < std::size(kMarkNames); ++m) {
    std::vector<float> with, without;
    for (size_t i = 0; i < s.frame.size(); ++i) {
      if (!isSteady(i)) continue;
      (s.marks[i] & (1u << m) ? with : without).push_back(s.frame[i]);
    }
    nlohmann::json mj = pcts(with, true);
    mj["frames"] = with.size();
    mj["others_p99"] = round3(percentile(without, 99));
    if (!with.empty()) j["marked"][kMarkNames[m]] = mj;
  }
  j["entities"] = static_cast<long>(peak("entities"));
  j["bodies"] = static_cast<long>(peak("bodies"));
  for (auto& [k, v] : s.peaks)
    if (k != "entities" && k != "bodies") j["peak"][k] = v;
  j["rss_mb"] = round3(rssMb());
  j["rss_peak_mb"] = round3(statusMb("VmHWM:"));
  // What the peak is made of, as sampled during the run (each the largest seen).
  j["rss_anon_peak_mb"] = round3(s.memory.anonPeakMb);
  j["rss_file_peak_mb"] = round3(s.memory.filePeakMb);
  j["rss_gl_driver_mb"] = round3(s.memory.driverPeakMb);
  j["first_frame_unix_ms"] = round3(s.firstFrameUnixMs);
  j["first_frame_ms"] = round3(s.frame.empty() ? 0 : s.frame.front());
  return j.dump(2);
}

bool Stats::write(const std::string& path) {
  std::ofstream f(path);
  if (!f) return false;
  f << summaryJson() << "\n";
  return static_cast<bool>(f);
}

}  // namespace vt
