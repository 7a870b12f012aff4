#pragma once
// Timings of single runs of the measured code inside a benchmark, reported as
// the counters p50_ms, p99_ms and max_ms (what scripts/bench.sh tabulates):
//   Samples t(state);
//   for (auto _ : state) { auto s = t.time(); work(); }
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vt::bench {

class Samples {
 public:
  using Clock = std::chrono::steady_clock;
  explicit Samples(benchmark::State& state) : state_(state) {}
  ~Samples() { report(); }
  Samples(const Samples&) = delete;

  // Times from here to the end of the scope of what it returns.
  struct Timer {
    Samples* owner;
    Clock::time_point start = Clock::now();
    ~Timer() { owner->add(std::chrono::duration<double, std::milli>(Clock::now() - start).count()); }
  };
  [[nodiscard]] Timer time() { return Timer{this}; }
  void add(double ms) { ms_.push_back(ms); }
  size_t size() const { return ms_.size(); }

  // Nearest-rank percentile (p in 0..100) of what was added.
  static double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(p / 100.0 * v.size() + 0.999999);
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
  }
  static double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
  }
  // The median over several plays of a figure of each play.
  template <class Play, class Figure>
  static double median(const std::vector<Play>& plays, Figure figure) {
    std::vector<double> v;
    for (const Play& p : plays) v.push_back(figure(p));
    return percentile(v, 50);
  }
  // Frame by frame, the least of one series of frames over several plays of
  // the same frames (every play's series as long as the first's).
  template <class Play>
  static std::vector<double> least(const std::vector<Play>& plays, std::vector<double> Play::*series) {
    std::vector<double> v = plays.front().*series;
    for (const Play& p : plays)
      for (size_t i = 0; i < v.size(); ++i) v[i] = std::min(v[i], (p.*series)[i]);
    return v;
  }

 private:
  void report() {
    if (ms_.empty()) return;
    state_.counters["p50_ms"] = percentile(ms_, 50);
    state_.counters["p99_ms"] = percentile(ms_, 99);
    state_.counters["max_ms"] = *std::max_element(ms_.begin(), ms_.end());
  }
  benchmark::State& state_;
  std::vector<double> ms_;
};

}  // namespace vt::bench
