// The level templates the game lists: all of them build and lay out, and the
// design rises in difficulty with a harder level at every fifth.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "Script/Apple.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/physics/Collider2D.h"

using namespace vt;

namespace {

// The "levals" list of the level manager in the game's scene.
std::vector<std::string> GameLevels() {
  std::ifstream in(Assets::path("scenes/knife.json"));
  const nlohmann::json doc = nlohmann::json::parse(in);
  std::vector<std::string> out;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& e) {
    for (auto& c : e.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "Level_Maneger")
        for (auto& l : c["levals"]) out.push_back(l.get<std::string>());
    for (auto& ch : e.value("children", nlohmann::json::array())) walk(ch);
  };
  for (auto& e : doc["entities"]) walk(e);
  return out;
}

struct Design {
  std::vector<int> stage;
  float speed = 0;
  bool left = false, right = false;
  int obstacles = 0, apples = 0;
  int knives() const { return std::accumulate(stage.begin(), stage.end(), 0); }
  int largest() const { return *std::max_element(stage.begin(), stage.end()); }
};

void CountOnLog(const Entity& e, Design& d) {
  for (Entity* c : e.children()) {
    if (c->tag == "kin2" && c->GetComponent<Collider2D>()) ++d.obstacles;
    if (c->GetComponent<Apple>()) ++d.apples;
    CountOnLog(*c, d);
  }
}

std::vector<Design> BuildEveryLevel(const std::vector<std::string>& levels) {
  std::string list = "[";
  for (size_t i = 0; i < levels.size(); ++i) list += (i ? ", \"" : "\"") + levels[i] + "\"";
  list += "]";
  test::TestWorld w;
  std::vector<Design> out;
  if (!w.loadScene(test::PlayScene({.levals = list}))) {
    ADD_FAILURE() << w.log();
    return out;
  }
  w.frames(1);
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i]);
    Prefs::SetInt("level", static_cast<int>(i));
    Level_Maneger::instance->CreateLeval();
    w.frames(2);
    LevelScript* l = LevelScript::instance.get();
    if (!l) {
      ADD_FAILURE() << "no stage controller";
      continue;
    }
    Design d{l->stage, l->speed, l->left, l->right};
    CountOnLog(*l->obstical, d);
    EXPECT_FALSE(d.stage.empty());
    for (int n : d.stage) EXPECT_GE(n, 1) << "a stage of no knives never ends";
    EXPECT_NE(d.left, d.right) << "one direction";
    EXPECT_GT(d.speed, 0);
    EXPECT_EQ(l->CreatedKnife.size(), static_cast<size_t>(d.stage[0] - 1)) << "laid out, first knife in hand";
    EXPECT_NE(kinfe::Instance.get(), nullptr);
    out.push_back(d);
    Level_Maneger::instance->Live_Level_Destroy();
    w.frames(1);
  }
  EXPECT_EQ(w.log().find("error"), std::string::npos) << w.log();
  return out;
}

TEST(LevelDesignTest, ThirtyLevelsRiseInDifficulty) {
  const std::vector<std::string> levels = GameLevels();
  ASSERT_GE(levels.size(), 30u);
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(levels[i], "@Level" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1));
  const std::vector<Design> d = BuildEveryLevel(levels);
  ASSERT_EQ(d.size(), levels.size());
  for (size_t i = 0; i < d.size(); ++i) {
    SCOPED_TRACE(levels[i]);
    EXPECT_GE(d[i].apples, 1) << "apples to cut on every level";
    EXPECT_LE(d[i].largest() + d[i].obstacles, 18) << "room round the rim";
    if (i + 5 < d.size()) {
      EXPECT_GT(d[i + 5].speed, d[i].speed) << "faster five levels on";
      EXPECT_GE(d[i + 5].knives(), d[i].knives()) << "and no fewer knives";
    }
    if ((i + 1) % 5 == 0) {  // every fifth level: harder than both neighbours
      for (size_t n : {i - 1, i + 1}) {
        if (n >= d.size()) continue;
        EXPECT_GT(d[i].stage.size(), d[n].stage.size()) << "more stages than " << levels[n];
        EXPECT_GT(d[i].speed, d[n].speed) << "faster than " << levels[n];
        EXPECT_GE(d[i].obstacles, d[n].obstacles) << "as many obstacles as " << levels[n];
      }
    }
    if (i % 5 == 4) {  // both directions in every five levels
      bool left = false, right = false;
      for (size_t k = i - 4; k <= i; ++k) (d[k].left ? left : right) = true;
      EXPECT_TRUE(left && right);
    }
  }
  EXPECT_EQ(d[0].obstacles, 0) << "the first level starts gently";
}

}  // namespace
