#pragma once
// Frame statistics: per-frame timings by phase, peaks of counted things, and
// the JSON summary written at exit (--stats).
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Service.h"

namespace vt {

class Stats {
 public:
  struct Frame {
    float frameMs, updateMs, physicsMs, renderMs;
    double clock = 0;  // unscaled game clock at the frame's start, in seconds
    double wall = 0;   // steady clock at the frame's start, in seconds
  };
  static void record(const Frame& f);
  // Whether each frame's figures are kept for the summary (on unless turned
  // off): a run that writes no summary keeps only the last frame, so a long
  // session does not grow by a record a frame.
  static void keepFrames(bool keep);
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
  static std::string summaryJson();
  static bool write(const std::string& path);
  static double percentile(std::vector<float> v, double p);
  // Frames whose unscaled clock is below this are the warm-up, left out of "steady_ms".
  static constexpr double kWarmUpSeconds = 1.0;
};

// The statistics of one run, owned by the runtime.
struct StatsService : Service<StatsService> {
  // One entry per frame (a long run keeps hundreds of thousands: kept small).
  std::vector<float> frame, update, physics, render;
  std::vector<float> clock;     // the game clock at the frame's start (s)
  std::vector<float> interval;  // from the previous frame's start (ms; 0 for the first)
  std::vector<uint8_t> marks;   // one bit per kind of marked work, and kSteadyBit
  static constexpr uint8_t kSteadyBit = 0x80;  // the frame is past the warm-up
  bool keepFrames = true;
  Stats::Frame lastFrame{0, 0, 0, 0};
  double firstSteadyWall = -1;  // the start of the first frame past the warm-up (s; -1: none yet)
  std::map<std::string, double> peaks;
  double firstFrameUnixMs = 0;
  std::atomic<uint8_t> pendingMarks{0};  // marks of the frame now running
  // Resident memory by kind, the largest seen in the samples taken every few frames (MB).
  struct Memory {
    double anonPeakMb = 0, filePeakMb = 0, driverPeakMb = 0;
    double residentAtMappingsMb = 0;  // resident when the mappings were last read
    long mappingsFrame = -1000000;    // the frame they were last read at
  } memory;
};

}  // namespace vt
