// A coin of the coin shower lands on the "Box" floor only: it turns solid and
// starts fading three seconds later. Other surfaces leave it overlap-only.
#include <gtest/gtest.h>

#include "Scripts/Coins.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Animator.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// The floor's top is at -0.5 and the coin's lowest point at -0.4 - 0.2 = -0.6, so the two overlap
// from the start. The tag is pasted into the JSON as it is and must not contain quotes or
// backslashes.
std::string sceneWithFloorTag(const std::string& tag) {
  return R"({"entities": [
    {"name": "Floor", "tag": ")" + tag + R"(", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "size": [10, 1]}]},
    {"name": "Coin", "position": [0, -0.4, 0], "components": [
      {"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.2, "isTrigger": true},
      {"type": "Coins"},
      {"type": "Animator", "parameters": {"play": false}, "clips": []}]}]})";
}

}  // namespace

TEST(Coin, LandsAndFadesOnlyOnTheBoxFloor) {
  struct Case {
    const char* tag;
    bool lands;
  };
  // The near misses show that the tag must match exactly: other capitals or a trailing space do
  // not count as the floor.
  for (Case c : {Case{"Box", true}, Case{"box", false}, Case{"BOX", false}, Case{"Untagged", false}, Case{"Box ", false}}) {
    SCOPED_TRACE(std::string("tag '") + c.tag + "'");
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(sceneWithFloorTag(c.tag))) << w.log();
    Entity* coin = w.entity("Coin");
    auto* collider = coin->GetComponent<Collider2D>();
    auto* anim = coin->GetComponent<Animator>();
    w.seconds(0.5);  // starts touching the floor
    EXPECT_EQ(collider->isTrigger(), !c.lands);
    EXPECT_EQ(coin->GetComponent<Coins>()->IsInvoking("FadeOut"), c.lands);
    // 2.9 s in all, just short of the fade; the next wait brings it to 3.4 s.
    w.seconds(2.4);
    EXPECT_FALSE(anim->GetBool("play")) << "not before three seconds";
    w.seconds(0.5);
    EXPECT_EQ(anim->GetBool("play"), c.lands);
    // At rest the centre would be at -0.5 + 0.2 = -0.3. The looser bound leaves room for sinking
    // in a little, while a coin that fell through would be far below it.
    if (c.lands) { EXPECT_GT(coin->position().y, -0.45f) << "solid now: it rests on the floor"; }
  }
}
