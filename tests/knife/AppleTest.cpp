// Apples on the log: a knife passing through one counts it once in "apple",
// hides the whole apple and frees its two halves, which fall into the catch
// zone; a failed knife cuts too, and the count stays after the game over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "Script/Apple.h"
#include "platform/core/Prefs.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Text.h"

using namespace vt;
using vt::test::Play;

namespace {

// Plays short stages through the Play fixture with apples hung on the log, then reads the result
// from the stored "apple" count and the entities left alive. FirstApple looks for a live apple
// that is not waiting for removal, so a null answer means that none is left. The first test throws
// real knives, while the other two call OnTriggerEnter2D themselves with the collider of a knife
// or of the log.
Apple* FirstApple() {
  Apple* found = nullptr;
  World::get().forEachEntity([&](Entity& e) {
    if (!found && e.isLive() && !e.removalPending())
      if (Apple* a = e.GetComponent<Apple>()) found = a;
  });
  return found;
}

TEST(AppleTest, KnifeCutsTheAppleItPassesThrough) {
  struct Case {
    const char* name;
    std::string logChildren;
    Play::Outcome outcome;
  };
  const std::vector<Case> cases = {
      {"a knife that lands", R"({"use": "AppleSpot", "rotation": 0})", Play::Landed},
      // The obstacle at the bottom fails the knife; the apple hangs where it tumbles.
      {"a failed knife on its way down",
       R"({"use": "ObstacleKnife", "rotation": 0}, {"use": "AppleSpot", "position": [0.33, -2.75, 0]})", Play::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    // Starting at 4 shows that a cut adds to the stored count: 4 + 1 gives the 5 expected below in
    // both the store and the label.
    Prefs::SetInt("apple", 4);
    Play p(w, {.stage = "[3]", .logChildren = c.logChildren});
    ASSERT_TRUE(p.ok) << w.log();
    Apple* apple = FirstApple();
    ASSERT_NE(apple, nullptr);
    // The references are taken while the apple is whole, because the cut detaches the halves and
    // removes their parent. An EntityRef turns false once its entity is gone, but the plain Apple
    // pointer must not be used after the throw.
    EntityRef appleRef = apple->gameObject();
    EntityRef halves[2] = {apple->entity().GetChild(1), apple->entity().GetChild(2)};
    ParticleSystem* juice = apple->particle.get();
    ASSERT_TRUE(p.WaitForKnife());
    EXPECT_EQ(p.Throw(), c.outcome);
    // Stops as soon as the apple is gone, and after 120 frames at the latest, so an apple that
    // stays fails the next check and does not hang the test.
    for (int i = 0; i < 120 && appleRef; ++i) w.frames(1);
    EXPECT_FALSE(appleRef) << "the apple is removed by its first cut";
    EXPECT_EQ(Prefs::GetInt("apple"), 5);
    EXPECT_EQ(w.entity("Apples")->GetComponent<Text>()->text, "5");
    EXPECT_TRUE(juice->isPlaying() || juice->particleCount() > 0);
    for (auto& h : halves) {
      ASSERT_TRUE(h);
      EXPECT_EQ(h->parent(), nullptr) << "the halves belong to no level";
      EXPECT_FALSE(h->GetComponent<Rigidbody2D>()->isKinematic());
    }
    const float x0 = halves[0]->position().x, x1 = halves[1]->position().x;
    w.seconds(0.3);
    EXPECT_LT(halves[0]->position().x, x0 - 0.1f) << "child 1 pushed left";
    EXPECT_GT(halves[1]->position().x, x1 + 0.1f) << "child 2 pushed right";
    w.seconds(4);
    EXPECT_FALSE(halves[0]) << "the catch zone took them";
    EXPECT_FALSE(halves[1]);
    EXPECT_EQ(Prefs::GetInt("apple"), 5) << "counted for good, won or lost";
  }
}

TEST(AppleTest, AnAppleCountsOnceEvenWhenTwoKnivesReachItInOneFrame) {
  test::TestWorld w;
  Play p(w, {.stage = "[3]", .logChildren = R"({"use": "AppleSpot", "rotation": 0})"});
  ASSERT_TRUE(p.ok) << w.log();
  Apple* apple = FirstApple();
  ASSERT_TRUE(p.WaitForKnife());
  Collider2D* knife = p.knife()->entity().GetComponent<Collider2D>();
  apple->OnTriggerEnter2D(*knife);
  apple->OnTriggerEnter2D(*knife);  // a later physics step of the same frame
  // Removal is still pending at the second call, so the apple itself has to ignore it; otherwise
  // the count would be 2.
  EXPECT_EQ(Prefs::GetInt("apple"), 1);
  w.frames(1);
  EXPECT_EQ(FirstApple(), nullptr);
}

TEST(AppleTest, OnlyKnivesCut) {
  test::TestWorld w;
  Play p(w, {.stage = "[3]", .logChildren = R"({"use": "AppleSpot", "rotation": 0})"});
  ASSERT_TRUE(p.ok) << w.log();
  Apple* apple = FirstApple();
  Collider2D* log = p.log().GetComponent<Collider2D>();
  apple->OnTriggerEnter2D(*log);
  w.frames(1);
  // FirstApple skips entities waiting for removal, so getting the same pointer back shows that the
  // log did not even start a removal.
  EXPECT_EQ(FirstApple(), apple);
  EXPECT_EQ(Prefs::GetInt("apple"), 0);
}

}  // namespace
