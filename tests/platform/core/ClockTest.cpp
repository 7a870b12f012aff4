// Delayed work against the game clock: scheduled calls, timed sequences, tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/Registry.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

using namespace vt;

namespace vt::test {

// Records the game time of each call it receives.
class Clocked : public Component {
  VT_COMPONENT(Clocked)
  std::vector<double> pings, steps;
  // Set by the test; the first condition in WaitForGo reads it.
  bool go = false;
  void Ping() { pings.push_back(Time::time()); }
  // Conditions owning their captures (each capture must be freed exactly once).
  Sequence WaitForGo() {
    auto owned = std::make_shared<int>(7);
    // forGo lives in the coroutine's frame, so the condition and its captures last while the
    // sequence is suspended. It holds a plain this, so the sequence must not be resumed after the
    // component is gone.
    WaitUntil forGo{[owned, this] { return go && *owned == 7; }};
    co_await forGo;
    steps.push_back(Time::time());
    WaitUntil already{[owned] { return *owned == 7; }};
    co_await already;  // already true: no wait
    steps.push_back(Time::time());
  }
  // Waits add up: the recorded times are 0, 0.5 and 1.5 s after the start.
  Sequence ThreeSteps() {
    steps.push_back(Time::time());
    co_await WaitSeconds{0.5f};
    steps.push_back(Time::time());
    co_await WaitSeconds{1.0f};
    steps.push_back(Time::time());
  }
};

// Invoke and InvokeRepeating take the method as a string, so Ping has to be registered under that
// name.
VT_REGISTER(Clocked) { t.method("Ping", &Clocked::Ping); }

}  // namespace vt::test

namespace {

using vt::test::Clocked;

struct Clock : ::testing::Test {
  test::TestWorld w{0.01};  // 100 frames per second: times land on whole frames
  Clocked* c = nullptr;
  Entity* e = nullptr;
  void SetUp() override {
    ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "E", "components": [{"type": "Clocked"}]}]})")) << w.log();
    e = w.entity("E");
    c = e->GetComponent<Clocked>();
    // Uses up the entity's first frame, so the tests begin with ordinary ticks.
    w.frames(1);
  }
};

// Each call lands on the first frame at or after its due time. A wait counts from
// the frame the sequence resumed on, so each step may add one frame of lateness.
void expectTimes(const std::vector<double>& got, const std::vector<double>& want, double start) {
  // Stops the helper before the loop can index past the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_GE(got[i] - start, want[i] - 1e-6) << "call " << i;
    // The allowance grows by a little over one 0.01 s frame per call: the third call, wanted at
    // 1.5, may come as late as 1.5303.
    EXPECT_LE(got[i] - start, want[i] + 0.0101 * (i + 1)) << "call " << i;
  }
}

TEST_F(Clock, ScheduledCallsFollowTheClock) {
  struct Case {
    const char* what;
    float first, period;  // period < 0: a single call
    double run;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"once", 0.5f, -1, 2.0, {0.5}},
      {"once, not yet due", 0.5f, -1, 0.4, {}},
      {"repeating", 0.2f, 0.5f, 1.5, {0.2, 0.7, 1.2}},
      {"repeating from zero", 0.0f, 1.0f, 2.5, {0.0, 1.0, 2.0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A repeating call, or one not yet due, outlives its case and would otherwise add pings to the
    // next.
    c->CancelInvoke();
    c->pings.clear();
    // The clock runs on from case to case, so times are taken relative to this moment.
    const double start = Time::time();
    if (k.period < 0) c->Invoke("Ping", k.first);
    else c->InvokeRepeating("Ping", k.first, k.period);
    w.seconds(k.run);
    expectTimes(c->pings, k.want, start);
  }
}

TEST_F(Clock, CancelRemovesAllOfAComponentsCalls) {
  c->Invoke("Ping", 0.3f);
  c->InvokeRepeating("Ping", 0.1f, 0.1f);
  EXPECT_TRUE(c->IsInvoking("Ping"));
  // Long enough for the repeating call to fire but short of the single call's 0.3 s, so the cancel
  // has one of both kinds to remove.
  w.seconds(0.25);
  const size_t before = c->pings.size();
  c->CancelInvoke();
  EXPECT_FALSE(c->IsInvoking("Ping"));
  w.seconds(1.0);
  EXPECT_EQ(c->pings.size(), before);
}

TEST_F(Clock, SequenceWaitsInGameSecondsAndHoldsWhilePaused) {
  const double start = Time::time();
  c->StartSequence(c->ThreeSteps());
  ASSERT_EQ(c->steps.size(), 1u) << "a sequence runs to its first wait at once";
  w.seconds(0.3);
  Time::setTimeScale(0);
  w.frames(200);  // two seconds of frames with the clock stopped
  EXPECT_EQ(c->steps.size(), 1u);
  Time::setTimeScale(1);
  w.seconds(2.0);
  // The clock stood still during the pause, so the expected game times are the same as without
  // one.
  expectTimes(c->steps, {0.0, 0.5, 1.5}, start);
}

TEST_F(Clock, WaitUntilHoldsUntilItsConditionAndRunsOnWhenItAlreadyHolds) {
  c->StartSequence(c->WaitForGo());
  w.frames(20);
  EXPECT_TRUE(c->steps.empty());
  c->go = true;
  w.frames(2);
  ASSERT_EQ(c->steps.size(), 2u);
  EXPECT_DOUBLE_EQ(c->steps[0], c->steps[1]) << "a condition that already holds does not wait";
}

TEST_F(Clock, SequenceStopsWhenItsEntityIsRemoved) {
  c->StartSequence(c->ThreeSteps());
  Destroy(e);
  // Destroy takes effect at the end of a frame. The 2 s that follow cover both waits left in
  // ThreeSteps, 0.5 and 1.0 s, so a sequence that was still alive would resume.
  w.frames(1);
  w.seconds(2.0);  // the component is gone: resuming it would touch freed memory
  SUCCEED();
}

TEST_F(Clock, TweensReachTheirEndValuesAndCompleteOnce) {
  struct Case {
    const char* what;
    std::function<Tween(Entity&)> start;
    std::function<float(Entity&)> read;
    float want;
  };
  // A case reads back a single float, so "move to" sums x and y: 3 - 2 = 1. The rotation must read
  // 720, not wrapped round to 0.
  const Case cases[] = {
      {"move to", [](Entity& x) { return Tween::MoveTo(x, {3, -2, 0}, 0.5f); },
       [](Entity& x) { return x.position().x + x.position().y; }, 1.0f},
      {"move y", [](Entity& x) { return Tween::MoveY(x, 4, 0.5f).SetEase(Ease::OutSine); },
       [](Entity& x) { return x.position().y; }, 4.0f},
      {"local move x", [](Entity& x) { return Tween::LocalMoveX(x, -1160, 0.3f).SetEase(Ease::Linear); },
       [](Entity& x) { return x.localPosition().x; }, -1160.0f},
      {"rotate beyond a whole turn", [](Entity& x) { return Tween::RotateTo(x, {0, 0, 720}, 1.0f); },
       [](Entity& x) { return x.localEulerAngles().z; }, 720.0f},
      {"scale to", [](Entity& x) { return Tween::ScaleTo(x, {2, 2, 1}, 0.2f); },
       [](Entity& x) { return x.localScale().x; }, 2.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases share one entity, so the last tween's result is cleared first.
    e->setLocalPosition({});
    e->setLocalEulerAngles({});
    e->setLocalScale({1, 1, 1});
    int done = 0;
    Tween t = k.start(*e);
    t.OnComplete([&] { ++done; });
    // Longer than the slowest tween, which takes 1 s; the extra time would show a second
    // completion.
    w.seconds(1.5);
    EXPECT_FLOAT_EQ(k.read(*e), k.want);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.active());
  }
}

TEST_F(Clock, RotationBeyondAWholeTurnPassesThroughTheMiddle) {
  Tween::RotateTo(*e, {0, 0, 720}, 1.0f).SetEase(Ease::Linear);
  w.seconds(0.5);
  // Half of 720 is 360. The tween turns 7.2 degrees per frame, so 8 allows for about one frame
  // either way.
  EXPECT_NEAR(e->localEulerAngles().z, 360, 8);
}

TEST_F(Clock, TweenDiesWithItsTarget) {
  int done = 0;
  Tween t = Tween::MoveTo(*e, {5, 5, 0}, 1.0f);
  t.OnComplete([&] { ++done; });
  w.seconds(0.2);
  Destroy(e);
  // The tween would have finished 0.8 s into this stretch, so a count of 0 means it was dropped
  // and not merely unfinished.
  w.seconds(2.0);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(t.active());
}

}  // namespace
