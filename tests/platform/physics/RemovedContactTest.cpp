// Contacts and a removed entity: once a reaction marks an entity for removal it
// hears no later contact, in the same step or in a later step of the same frame.
#include <gtest/gtest.h>

#include <string>

#include "Probe.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

using namespace vt;
using vt::test::countOf;
using vt::test::reactions;

TEST(RemovedContact, NoContactReachesAnEntityAfterItIsMarked) {
  // Four physics steps per frame, the ball touching the ground from the first:
  // the steps after the one whose reaction removed it run before the frame ends.
  test::TestWorld w{0.08};
  reactions().clear();
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "ground", "components": [{"type": "BoxCollider2D", "size": [10, 1]},
      {"type": "ContactProbe", "label": "ground", "removeOther": true}]},
    {"name": "ball", "position": [0, 0.95], "components": [{"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.5}, {"type": "ContactProbe", "label": "ball"}]}]})"))
      << w.log();
  EntityRef ball = w.entity("ball");
  for (int i = 0; i < 20 && ball; ++i) w.frames(1);
  ASSERT_EQ(countOf("ground enter ball"), 1);
  EXPECT_EQ(countOf("ball enter ground"), 1) << "the same contact reaches both sides";
  EXPECT_FALSE(ball);
  EXPECT_EQ(countOf("ball stay ground"), 0);
  EXPECT_EQ(countOf("ground stay ball"), 0);
  reactions().clear();
}
