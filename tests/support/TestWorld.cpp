/*
 * Builds a repeatable engine for one test and drives it frame by frame. The constructor makes the
 * runtime first, since the seed, options, preferences and log capture that follow act on its
 * services. Tests then load a scene, advance frames and look entities up by name.
 */
#include "support/TestWorld.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"

namespace vt::test {

TestWorld::TestWorld(double fixedDt) : runtime_(std::make_unique<Runtime>()) {
  Random::seed(1);
  Engine::Options o;
  o.fixedDt = fixedDt;
  runtime_->engine.configure(o);
  Prefs::open(":memory:");
  Log::capture(true);
}

TestWorld::~TestWorld() = default;

bool TestWorld::loadScene(const std::string& json, const std::string& name) {
  return SceneLoader::loadText(json, name);
}

void TestWorld::frames(int n) {
  for (int i = 0; i < n; ++i) Engine::get().frame();
}

void TestWorld::seconds(double s) {
  // The small margin absorbs rounding in the summed clock, so 0.2 s at 1/300 takes 60 frames, not
  // 61.
  const double end = Time::time() + s - 1e-9;
  // The guard ends the loop if the clock stops advancing.
  for (int guard = 0; Time::time() < end && guard < 10000000; ++guard) Engine::get().frame();
}

Entity* TestWorld::entity(const std::string& name) const {
  Entity* found = nullptr;
  World::get().forEachEntity([&](Entity& e) {
    if (!found && e.name == name && e.isLive() && !e.removalPending()) found = &e;
  });
  return found;
}

std::string TestWorld::log() const {
  std::string s;
  for (auto& l : Log::captured()) s += l + "\n";
  return s;
}

}  // namespace vt::test
