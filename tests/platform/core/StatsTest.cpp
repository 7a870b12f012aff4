// The --stats summary: the warm-up left out, start-to-start intervals and the
// rate, the slowest frames, and what the peak memory is made of.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Stats.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Frames 5 ms apart at the game clock's 1/300 s: the first 300 are the warm-up.
nlohmann::json summaryOf(int frames, int slowFrame) {
  test::TestWorld world;
  const double start = 1000.0;  // a steady clock far from zero, as a real one
  for (int i = 0; i < frames; ++i) {
    const float ms = i == slowFrame ? 9.0f : 1.0f + (i % 4) * 0.25f;
    if (i == slowFrame) Stats::mark(Stats::Mark::Commit);
    Stats::record({ms, 0.25f, 0.125f, 0.5f, i / 300.0, start + i * 0.005});
  }
  return nlohmann::json::parse(Stats::summaryJson());
}

}  // namespace

TEST(StatsSummary, SteadyFramesIntervalsRateAndSlowest) {
  const nlohmann::json j = summaryOf(900, 450);
  EXPECT_EQ(j["frames"], 900);
  EXPECT_EQ(j["steady_ms"]["frames"], 600);  // clock from 1 s on
  EXPECT_DOUBLE_EQ(j["steady_ms"]["max"].get<double>(), 9.0);
  EXPECT_NEAR(j["interval_ms"]["p50"].get<double>(), 5.0, 1e-3);
  EXPECT_NEAR(j["interval_ms"]["max"].get<double>(), 5.0, 1e-3);
  EXPECT_NEAR(j["fps"].get<double>(), 200.0, 0.01);
  ASSERT_FALSE(j["slowest"].empty());
  EXPECT_EQ(j["slowest"][0]["frame"], 450);
  EXPECT_NEAR(j["slowest"][0]["clock"].get<double>(), 1.5, 1e-3);
  EXPECT_EQ(j["slowest"][0]["marks"][0], "commit");
  EXPECT_EQ(j["marked"]["commit"]["frames"], 1);
}

TEST(StatsSummary, NoRateBeforeTheWarmUpEnds) {
  const nlohmann::json j = summaryOf(200, -1);
  EXPECT_EQ(j["steady_ms"]["frames"], 0);
  EXPECT_EQ(j["fps"], 0.0);
  EXPECT_TRUE(j["slowest"].empty());
}

TEST(StatsSummary, PeakMemoryIsGivenWithItsParts) {
  const nlohmann::json j = summaryOf(100, -1);
  const double peak = j["rss_peak_mb"].get<double>(), anon = j["rss_anon_peak_mb"].get<double>(),
               file = j["rss_file_peak_mb"].get<double>();
  EXPECT_GT(anon, 0);
  EXPECT_GT(file, 0);
  EXPECT_LE(anon, peak + 0.01);
  EXPECT_LE(file, peak + 0.01);
  EXPECT_GE(j["rss_gl_driver_mb"].get<double>(), 0);
  EXPECT_LE(j["rss_gl_driver_mb"].get<double>(), peak + 0.01);
}

// A run that writes no summary keeps no per-frame records, only the last frame
// (the desktop's frame-time overlay reads it).
TEST(StatsSummary, FramesNotKeptLeaveOnlyTheLastFrame) {
  test::TestWorld world;
  Stats::keepFrames(false);
  for (int i = 0; i < 1000; ++i) Stats::record({2.0f + i, 0.25f, 0.125f, 0.5f, i / 300.0, 1000.0 + i * 0.005});
  EXPECT_EQ(Stats::frames(), 0u);
  EXPECT_FLOAT_EQ(Stats::last().frameMs, 1001.0f);
  EXPECT_EQ(nlohmann::json::parse(Stats::summaryJson())["frames"], 0);
}
