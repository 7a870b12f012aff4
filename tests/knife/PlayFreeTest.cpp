// The free-play controller: its column is refilled only when empty, every tap
// makes a knife, the log turns counter-clockwise, and restart goes back to the
// game's first scene. Played in the free-play scene itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MyKnife.h"
#include "PlayFixture.h"
#include "Script/mainscript.h"
#include "platform/core/App.h"
#include "platform/core/Scene.h"

using namespace vt;

namespace {

// Hands the scene over as text, since loadScene takes the scene data itself and not a path. A file
// that cannot be opened raises no error here and gives an empty string.
std::string FreeScene() {
  std::ifstream in(Assets::path("scenes/knife_free.json"));
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Knives() {
  int n = 0;
  // Adds 0 or 1 per entity. An entity waiting for removal is left out, so a knife destroyed in
  // this frame no longer counts.
  World::get().forEachEntity([&](Entity& e) { n += e.isLive() && !e.removalPending() && e.GetComponent<kinfe>() != nullptr; });
  return n;
}

TEST(PlayFreeTest, ColumnTurnAndAKnifePerTap) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(FreeScene(), "knife_free.json")) << w.log();
  w.frames(2);
  mainscript* m = mainscript::instance.get();
  ASSERT_NE(m, nullptr);
  Entity* column = m->blcknif.get();
  ASSERT_EQ(column->childCount(), static_cast<size_t>(m->stage[0]));
  // Marks hang downwards from y 0 in steps of 0.3, so the third one stands at -0.6.
  for (size_t i = 0; i < column->childCount(); ++i) {
    EXPECT_NEAR(column->GetChild(i)->position().x, -2.0f, 1e-4f);
    EXPECT_NEAR(column->GetChild(i)->position().y, -0.3f * i, 1e-4f);
  }
  const float turned = m->obstical->localEulerAngles().z;
  w.frames(10);
  EXPECT_NEAR(m->obstical->localEulerAngles().z - turned, 10 * m->speed, 1e-3f);

  test::Presser press;
  for (int taps = 1; taps <= 4; ++taps) {
    press.press();
    // The press is fed in the first of these frames and released in the second; the rest let the
    // knife fly before the count.
    w.frames(40);
    EXPECT_EQ(Knives(), taps) << "a knife for every tap, none removed";
  }
  vt::Destroy(column->GetChild(0));
  w.frames(2);
  EXPECT_EQ(column->childCount(), static_cast<size_t>(m->stage[0] - 1)) << "refilled only when empty";
  // A destroyed mark stays pending until a frame runs, so each pass needs its own frame before the
  // count can fall.
  while (column->childCount()) {
    vt::Destroy(column->GetChild(0));
    w.frames(1);
  }
  // The loop stops on the frame that emptied the column; the controller gets one more to see it
  // empty and refill it.
  w.frames(1);
  EXPECT_EQ(column->childCount(), static_cast<size_t>(m->stage[0]));
}

// With no stage list in the scene data there is no first entry to read, and the controller must
// leave the column empty in each of the three frames.
TEST(PlayFreeTest, NoStageNoColumn) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(R"({"templates": [{"name": "Mark"}], "entities": [
    {"name": "Column"},
    {"name": "Free", "components": [{"type": "mainscript", "blcpre": "@Mark", "blcknif": "/Column"}]}]})"))
      << w.log();
  w.frames(3);
  EXPECT_EQ(w.entity("Column")->childCount(), 0u);
}

TEST(PlayFreeTest, RestartLoadsTheFirstScene) {
  test::TestWorld w;
  // The process id keeps test runs going on side by side from writing each other's file.
  const std::string first = "/tmp/vt_free_first_" + std::to_string(::getpid()) + ".json";
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // scene load reads it.
  std::ofstream(first) << R"({"entities": [{"name": "FirstScene"}]})";
  SceneManager::setList({first});
  ASSERT_TRUE(w.loadScene(FreeScene(), "knife_free.json")) << w.log();
  w.frames(1);
  mainscript::instance->restart();
  w.frames(1);
  EXPECT_NE(w.entity("FirstScene"), nullptr);
  EXPECT_EQ(mainscript::instance.get(), nullptr);
  std::remove(first.c_str());
}

}  // namespace
