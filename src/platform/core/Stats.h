#pragma once
// Frame statistics: per-frame timings by phase, peaks of counted things, and
// the JSON summary written at exit (--stats).
#include <string>
#include <vector>

namespace vt {

class Stats {
 public:
  struct Frame {
    float frameMs, updateMs, physicsMs, renderMs;
  };
  static void record(const Frame& f);
  // The most recent frame recorded (zeros before the first).
  static Frame last();
  // Reports the current value of a counted thing ("bodies"); the peak is kept.
  static void gauge(const std::string& name, double value);
  static double peak(const std::string& name);
  static size_t frames();
  static void reset();
  static std::string summaryJson();
  static bool write(const std::string& path);
  static double percentile(std::vector<float> v, double p);
};

}  // namespace vt
