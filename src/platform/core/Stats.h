#pragma once
// Frame statistics: per-frame timings by phase, peaks of counted things, and
// the JSON summary written at exit (--stats).
#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class Stats {
 public:
  struct Frame {
    float frameMs, updateMs, physicsMs, renderMs;
    double clock = 0;  // unscaled game clock at the frame's start, in seconds
    double wall = 0;   // steady clock at the frame's start, in seconds
  };
  static void record(const Frame& f);
  // The most recent frame recorded (zeros before the first).
  static Frame last();
  // Reports the current value of a counted thing ("bodies"); the peak is kept.
  static void gauge(const std::string& name, double value);
  static double peak(const std::string& name);
  // Kinds of work a frame may do that could make it slow.
  enum class Mark : uint8_t { Commit = 1, Log = 2, SceneLoad = 4 };
  // Tags the frame now running with a kind of work, so the summary can compare
  // the frames that did it with the others. Safe from any thread.
  static void mark(Mark m);
  static size_t frames();
  static void reset();
  static std::string summaryJson();
  static bool write(const std::string& path);
  static double percentile(std::vector<float> v, double p);
  // Frames whose unscaled clock is below this are the warm-up, left out of "steady_ms".
  static constexpr double kWarmUpSeconds = 1.0;
};

}  // namespace vt
