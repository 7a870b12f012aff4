// The feel of play: the throw, apple and break sounds through the sound gate,
// the "+1" of a cut apple, the stuck knives flying off a broken log as debris
// that takes no part in the game, the clash's sparks and shake, the tumble that
// outlasts the level into the game-over panel, and a boss level's bonus.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "Script/BossLog.h"
#include "Script/KnifeDebris.h"
#include "Script/KnifeFx.h"
#include "Script/ScorePop.h"
#include "platform/core/Prefs.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using vt::test::Play;

namespace {

// Plays stages with the effects entity added to the level and checks what the player hears and
// sees at a throw, a cut, a broken log, a clash and a boss win. Short-lived effects are found
// through Live, which lists the root entities carrying a given component, so a test can count
// them, follow their movement and see them disappear. Timing matters throughout: each check comes
// a set time after the throw, while the effect runs or after it has ended.
const std::string kFx = R"(, {"name": "Fx", "use": "LevelFx"})";
const std::string kCamera =
    R"(, {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 4.8}]})";
// An apple right under the log, where the first knife passes.
const std::string kAppleBelow = R"({"use": "AppleSpot", "rotation": 0})";

// Looks at root entities only, so a component on a child is not counted, and leaves out those
// waiting for removal. The pointers are plain ones and must not be used once the entity may have
// been removed.
template <class T>
std::vector<Entity*> Live() {
  std::vector<Entity*> out;
  for (Entity* e : World::get().roots())
    if (e->GetComponent<T>() && !e->removalPending()) out.push_back(e);
  return out;
}

// Debris takes no part in the game: pictures only.
void ExpectPicturesOnly(const Entity& e) {
  // Without a collider or body, debris cannot stop a later knife or be moved by the physics.
  EXPECT_EQ(e.GetComponentInChildren<Collider2D>(true), nullptr) << e.name;
  EXPECT_EQ(e.GetComponentInChildren<Rigidbody2D>(true), nullptr) << e.name;
  EXPECT_NE(e.GetComponent<SpriteRenderer>(), nullptr) << e.name;
}

TEST(FeedbackTest, ThrowSliceAndBreakSoundThroughTheGateAndKnivesFlyOff) {
  for (int sound : {1, 0}) {
    SCOPED_TRACE("sound " + std::to_string(sound));
    test::TestWorld w;
    Play p(w, {.stage = "[2, 1]", .logChildren = kAppleBelow, .levelChildren = kFx});
    ASSERT_TRUE(p.ok) << w.log();
    Prefs::SetInt("sound", sound);
    ASSERT_TRUE(p.WaitForKnife());
    // Silences whatever is still playing, so the counts below belong to this throw alone.
    SoundManager::Instance->audiosource->Stop();
    ASSERT_TRUE(p.ThrowKnife());
    const int heard = sound == 1 ? 1 : 0;
    EXPECT_EQ(Play::Count(Play::Sounds(), "knife/throw_whoosh"), heard);
    EXPECT_EQ(Play::Count(Play::Sounds(), "knife/apple_slice"), heard) << "the knife passed through the apple";
    EXPECT_EQ(Prefs::GetInt("apple"), 1);
    ASSERT_EQ(Live<ScorePop>().size(), 1u) << "a +1 where the apple was";
    EXPECT_EQ(Live<ScorePop>()[0]->childCount(), 2u) << "\"+\" and \"1\"";

    // The stage's last knife: both stuck knives are removed by the log and fly off as copies.
    ASSERT_TRUE(p.WaitForKnife());
    // The first knife is stuck where the next one would land, so the log has to turn half way
    // round before the throw; otherwise the two would clash.
    ASSERT_TRUE(p.ThrowAfterTurn(180));
    std::vector<Entity*> debris = Live<KnifeDebris>();
    // The first stage takes two knives, and each leaves one piece of debris.
    ASSERT_EQ(debris.size(), 2u);
    const Vec3 from = debris[0]->position();
    for (Entity* d : debris) ExpectPicturesOnly(*d);
    w.seconds(0.1);
    EXPECT_EQ(Play::Count(Play::Sounds(), "knife/log_crunch"), heard) << "as the broken log flies apart";
    EXPECT_NE(debris[0]->position().xy(), from.xy()) << "flying";
    w.seconds(1.5);
    EXPECT_TRUE(Live<KnifeDebris>().empty()) << "debris removes itself";
    EXPECT_TRUE(Live<ScorePop>().empty()) << "so does the pop";
  }
}

TEST(FeedbackTest, AfterTheLastStageEverythingStuckFliesOffWithThePieces) {
  test::TestWorld w;
  // A single stage of one knife makes the first hit the last of the level. The obstacle sits at
  // 180, away from the landing point, so the knife can land.
  Play p(w, {.stage = "[1]", .logChildren = R"({"use": "ObstacleKnife", "rotation": 180})", .levelChildren = kFx});
  ASSERT_TRUE(p.ok) << w.log();
  ASSERT_TRUE(p.WaitForKnife());
  ASSERT_TRUE(p.ThrowKnife());
  EXPECT_TRUE(Live<KnifeDebris>().empty()) << "the knives stay on the log until it breaks";
  w.seconds(0.1);
  EXPECT_FALSE(p.log().activeInHierarchy());
  const std::vector<Entity*> debris = Live<KnifeDebris>();
  EXPECT_EQ(debris.size(), 2u) << "the knife and the obstacle";
  for (Entity* d : debris) ExpectPicturesOnly(*d);
}

TEST(FeedbackTest, ClashShakesTheCameraAndTheTumbleOutlastsTheLevel) {
  test::TestWorld w;
  Play p(w, {.stage = "[3]",
             .logChildren = R"({"use": "ObstacleKnife", "rotation": 0})",
             .levelChildren = kFx,
             .entities = kCamera});
  ASSERT_TRUE(p.ok) << w.log();
  Entity& camera = Camera::main()->entity();
  // Taken before the throw, because the shake has to bring the camera back to exactly this
  // position.
  const Vec3 home = camera.position();
  ASSERT_TRUE(p.WaitForKnife());
  kinfe* k = p.knife();
  ASSERT_EQ(p.Throw(), Play::Failed);
  // Lets the later wait end 0.52 seconds after the clash, however much time the steps in between
  // have used.
  const double struck = Time::time();
  EXPECT_TRUE(KnifeFx::instance->ClashSparks->isPlaying());
  w.frames(2);
  EXPECT_TRUE(KnifeFx::Shaking());
  EXPECT_NE(camera.position(), home) << "shaken";
  const Vec3 tumbling = k->entity().position();
  EXPECT_LT(tumbling.y, -0.5f) << "the tumble started at once";
  w.seconds(0.35);
  EXPECT_FALSE(KnifeFx::Shaking());
  EXPECT_EQ(camera.position(), home) << "back where it was";

  // The game over removes the level; a copy of the failed knife goes on tumbling in view.
  w.seconds(struck + 0.52 - Time::time());
  ASSERT_TRUE(w.entity("Over")->activeSelf());
  EXPECT_EQ(LevelScript::instance.get(), nullptr);
  std::vector<Entity*> tumble = Live<KnifeDebris>();
  // An assertion and not an expectation, since the lines below use the first element.
  ASSERT_EQ(tumble.size(), 1u);
  ExpectPicturesOnly(*tumble[0]);
  const Vec3 at = tumble[0]->position();
  w.seconds(0.3);
  ASSERT_EQ(Live<KnifeDebris>().size(), 1u) << "still there while the panel comes up";
  // Lower than before but above -4.8, the bottom edge of a camera at height 0 with an orthographic
  // size of 4.8.
  EXPECT_LT(tumble[0]->position().y, at.y);
  EXPECT_GT(tumble[0]->position().y, -4.8f) << "and still on screen";
  w.seconds(1.5);
  EXPECT_TRUE(Live<KnifeDebris>().empty());
}

TEST(FeedbackTest, BossBonusIsPaidOnceWhenTheLastStageIsCleared) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* name;
    int before, bonus, after;
  };
  // In the second case kMax - 10 + 60 does not fit in an int, so the sum has to stop at kMax and
  // not wrap to a negative count.
  const std::vector<Case> cases = {
      {"a bonus", 5, 60, 65},
      {"the count stops at its largest value", kMax - 10, 60, kMax},
      {"no bonus", 5, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    Play p(w, {.stage = "[1, 1]",
               .levelComponents = R"(, {"type": "BossLog", "bonus": )" + std::to_string(c.bonus) + "}",
               .levelChildren = kFx});
    ASSERT_TRUE(p.ok) << w.log();
    Prefs::SetInt("apple", c.before);
    ASSERT_NE(BossLog::instance.get(), nullptr);
    ASSERT_TRUE(p.WaitForKnife());
    ASSERT_TRUE(p.ThrowKnife());
    w.frames(2);
    // The level has two stages of one knife each, so this first hit clears a stage but not the
    // level.
    EXPECT_EQ(Prefs::GetInt("apple"), c.before) << "not for a stage";
    ASSERT_TRUE(p.WaitForKnife());
    ASSERT_TRUE(p.ThrowAfterTurn(180));
    w.frames(2);
    EXPECT_EQ(Prefs::GetInt("apple"), c.after);
    EXPECT_EQ(Live<ScorePop>().size(), c.bonus > 0 ? 1u : 0u) << "a +N pop for the bonus";
    // Half a second more gives a second payment the time to show up.
    w.seconds(0.5);
    EXPECT_EQ(Prefs::GetInt("apple"), c.after) << "once";
  }
}

}  // namespace
