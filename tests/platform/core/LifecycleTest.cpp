// Call order of the engine: creation, first frame, frame ticks, hidden entities,
// removal at the end of the frame, scheduled calls of removed components.
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

using namespace vt;
using vt::test::calls;
using vt::test::Recorder;

namespace {

std::vector<std::string> take() {
  auto c = calls();
  calls().clear();
  return c;
}

struct Fixture : ::testing::Test {
  test::TestWorld w;
  void SetUp() override { calls().clear(); }
};

const char* kTwo = R"({"entities": [
  {"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
  {"name": "B", "components": [{"type": "Recorder", "label": "b"}]},
  {"name": "H", "active": false, "components": [{"type": "Recorder", "label": "h"}]}
]})";

}  // namespace

TEST_F(Fixture, CreationThenFirstFramesThenTicks) {
  ASSERT_TRUE(w.loadScene(kTwo)) << w.log();
  // Creation runs at load, for hidden entities too; shown ones are enabled.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "h.Awake"}));
  w.frames(1);
  // Every first frame of the batch runs before any tick; the hidden one gets neither.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
  w.entity("H")->SetActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"h.OnEnable"}));
  w.frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"h.Start", "a.Update", "b.Update", "h.Update"}));
}

TEST_F(Fixture, RemovalTakesEffectAtFrameEnd) {
  ASSERT_TRUE(w.loadScene(kTwo));
  w.frames(1);
  take();
  Entity* a = w.entity("A");
  EntityRef ref = a;
  Destroy(a);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  w.frames(1);
  EXPECT_FALSE(ref) << "a reference to a removed entity reads as empty";
  auto c = take();
  EXPECT_EQ(c, (std::vector<std::string>{"a.Update", "b.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Fixture, ScheduledCallsOfRemovedComponentsNeverRun) {
  ASSERT_TRUE(w.loadScene(kTwo));
  w.frames(1);
  auto* a = w.entity("A")->GetComponent<Recorder>();
  auto* b = w.entity("B")->GetComponent<Recorder>();
  a->Invoke("Ping", 0.1f);
  b->Invoke("Ping", 0.1f);
  Destroy(a->gameObject());
  take();
  w.seconds(0.5);
  auto c = take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "a.Ping"), 0);
  EXPECT_EQ(std::count(c.begin(), c.end(), "b.Ping"), 1);
}

TEST_F(Fixture, TimeScaleZeroStopsTheClockButNotTicks) {
  ASSERT_TRUE(w.loadScene(kTwo));
  w.frames(1);
  auto* a = w.entity("A")->GetComponent<Recorder>();
  a->Invoke("Ping", 0.05f);
  Time::setTimeScale(0);
  take();
  w.frames(60);
  auto c = take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "a.Ping"), 0);
  EXPECT_EQ(std::count(c.begin(), c.end(), "a.Update"), 60);
  Time::setTimeScale(1);
  w.seconds(0.1);
  c = take();
  EXPECT_EQ(std::count(c.begin(), c.end(), "a.Ping"), 1);
}
