// The removal rule: whatever is made under, or moved under, an entity marked for
// removal goes with it at the end of the frame, and once an entity is marked
// nothing new reaches it (scheduled calls, sequences, tweens, first frames).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Recorder.h"
#include "platform/core/Registry.h"
#include "platform/core/Sequence.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

using namespace vt;
using vt::test::calls;
using vt::test::Recorder;

namespace vt::test {

// On its removal, makes a child under its own entity and adds a component to
// it, as game code that spawns pieces or effects from OnDestroy does.
class SpawnOnDestroy : public Component {
  VT_COMPONENT(SpawnOnDestroy)
  void OnDestroy() override {
    Entity* piece = World::get().createEntity("piece", &entity());
    piece->AddComponent<Recorder>()->label = "piece";
    entity().AddComponent<Recorder>()->label = "late";
  }
};

VT_REGISTER(SpawnOnDestroy) {}

}  // namespace vt::test

namespace {

std::vector<std::string> take() {
  auto c = calls();
  calls().clear();
  return c;
}

bool has(const std::vector<std::string>& c, const std::string& s) { return std::find(c.begin(), c.end(), s) != c.end(); }

// Every entity the world holds, counted the slow way, agrees with its live count
// and no live entity has a parent that has gone.
void expectConsistent() {
  size_t live = 0;
  World::get().forEachEntity([&](Entity& e) {
    if (!e.isLive()) return;
    ++live;
    if (e.parent()) {
      const auto& sib = e.parent()->children();
      EXPECT_NE(std::find(sib.begin(), sib.end(), &e), sib.end()) << e.path();
      EXPECT_EQ(e.removalPending(), e.removalPending() || e.parent()->removalPending()) << e.path();
    }
  });
  EXPECT_EQ(live, World::get().entityCount());
}

struct Removal : ::testing::Test {
  test::TestWorld w;
  void SetUp() override { calls().clear(); }
};

struct PlaceCase {
  const char* name;
  // Puts a child with a recorder "c" somewhere relative to the doomed entity
  // (marked just before), its child kid and the survivor.
  std::function<Entity*(Entity* doomed, Entity* kid, Entity* survivor, Entity* tmpl)> place;
};

TEST_F(Removal, AnEntityMadeOrMovedUnderADoomedParentGoesWithIt) {
  const PlaceCase cases[] = {
      {"made under it", [](Entity* d, Entity*, Entity*, Entity*) {
         Entity* c = World::get().createEntity("c", d);
         c->AddComponent<Recorder>()->label = "c";
         return c;
       }},
      {"spawned from a template under it", [](Entity* d, Entity*, Entity*, Entity* t) { return Instantiate(t, d); }},
      {"spawned from a template under its child", [](Entity* d, Entity*, Entity*, Entity* t) {
         return Instantiate(t, World::get().createEntity("mid", d));
       }},
      {"moved under it", [](Entity* d, Entity*, Entity*, Entity*) {
         Entity* c = World::get().createEntity("c");
         c->AddComponent<Recorder>()->label = "c";
         c->SetParent(d);
         return c;
       }},
      {"moved out of it to a live parent", [](Entity*, Entity* kid, Entity* s, Entity*) {
         kid->SetParent(s);
         return kid;
       }},
      {"moved out of it to the top", [](Entity*, Entity* kid, Entity*, Entity*) {
         kid->SetParent(nullptr);
         return kid;
       }},
  };
  for (const auto& pc : cases) {
    SCOPED_TRACE(pc.name);
    test::TestWorld tw;
    calls().clear();
    Entity* doomed = World::get().createEntity("doomed");
    Entity* kid = World::get().createEntity("kid", doomed);
    kid->AddComponent<Recorder>()->label = "c";
    Entity* survivor = World::get().createEntity("survivor");
    Entity* tmpl = World::get().createTemplate("tmpl");
    tmpl->AddComponent<Recorder>()->label = "c";
    tw.frames(1);
    calls().clear();

    Destroy(doomed);
    EntityRef child = pc.place(doomed, kid, survivor, tmpl);
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->removalPending());
    tw.frames(1);
    EXPECT_FALSE(child) << "freed with the doomed entity";
    EXPECT_EQ(survivor->childCount(), 0u);
    EXPECT_TRUE(has(calls(), "c.OnDestroy"));
    EXPECT_FALSE(has(calls(), "c.Start")) << "a doomed entity gets no first frame";
    expectConsistent();
    tw.frames(2);  // nothing left pointing at freed memory
    expectConsistent();
  }
}

TEST_F(Removal, WhatARemovalReactionMakesUnderTheDoomedTreeGoesInTheSameRemoval) {
  Entity* log = World::get().createEntity("log");
  log->AddComponent<test::SpawnOnDestroy>();
  EntityRef ref = log;
  w.frames(1);
  Destroy(log);
  w.frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.entity("piece"), nullptr);
  // Created (their labels are set after Awake), then removed with the log: no
  // OnEnable, Start or Update in between.
  EXPECT_EQ(take(), (std::vector<std::string>{"r.Awake", "r.Awake", "late.OnDestroy", "piece.OnDestroy"}));
  expectConsistent();
  w.frames(2);
  EXPECT_TRUE(take().empty());
}

TEST_F(Removal, NothingNewReachesAComponentOfAMarkedEntity) {
  Entity* e = World::get().createEntity("e");
  auto* r = e->AddComponent<Recorder>();
  r->label = "e";
  w.frames(1);
  bool tweenDone = false, lateTweenDone = false;
  Tween::MoveTo(*e, {5, 0, 0}, 0).OnComplete([&] { tweenDone = true; });
  take();

  Destroy(e);
  // Asked for after the mark, in the same frame: none of it happens.
  r->Invoke("Ping", 0);
  r->InvokeRepeating("Ping", 0, 0.01f);
  r->StartSequence([]() -> Sequence {
    calls().push_back("e.sequence");
    co_return;
  }());
  Tween::MoveTo(*e, {7, 0, 0}, 0).OnComplete([&] { lateTweenDone = true; });
  e->AddComponent<Recorder>()->label = "added";
  e->SetActive(false);
  e->SetActive(true);  // hidden, then shown again: not enabled again
  w.frames(1);
  auto c = take();
  EXPECT_FALSE(has(c, "e.Ping"));
  EXPECT_FALSE(has(c, "e.sequence"));
  EXPECT_FALSE(has(c, "added.OnEnable"));
  EXPECT_TRUE(has(c, "e.OnDisable"));
  EXPECT_FALSE(has(c, "e.OnEnable"));
  EXPECT_FALSE(has(c, "added.Start"));
  EXPECT_TRUE(has(c, "added.OnDestroy"));
  EXPECT_FALSE(tweenDone);
  EXPECT_FALSE(lateTweenDone);
  // The frame the mark was made in still runs its ticks while shown; e was shown again.
  EXPECT_TRUE(has(c, "e.Update"));
  EXPECT_TRUE(has(c, "e.OnDestroy"));
}

}  // namespace

namespace vt {
namespace {

// A reference kept past its runtime (a game's static one, say) finds nothing in
// the next runtime, even where that runtime's objects take the same places.
TEST(References, AReferenceFromAnEarlierRuntimeFindsNothingInALaterOne) {
  Ref<Entity> kept;
  Handle old;
  {
    test::TestWorld w;
    Entity* e = World::get().createEntity("camera", nullptr);
    kept = e;
    old = kept.handle();
    ASSERT_EQ(kept.get(), e);
  }
  test::TestWorld w;
  std::vector<Entity*> made;
  for (int i = 0; i < 64; ++i) made.push_back(World::get().createEntity("e" + std::to_string(i), nullptr));
  const bool sameSlot =
      std::any_of(made.begin(), made.end(), [&](Entity* e) { return e->handle().index == old.index; });
  EXPECT_TRUE(sameSlot) << "the later runtime puts an object in the same slot";
  EXPECT_EQ(kept.get(), nullptr);
}

}  // namespace
}  // namespace vt
