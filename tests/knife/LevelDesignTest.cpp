// The level templates the game lists: all of them build and lay out, and the
// design rises in difficulty with a harder level at every fifth.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "Script/Apple.h"
#include "Script/BossLog.h"
#include "Script/KnifeFx.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;

namespace {

// The "levals" list of the level manager in the game's scene.
nlohmann::json GameScene() {
  std::ifstream in(Assets::path("scenes/knife.json"));
  return nlohmann::json::parse(in);
}

std::vector<std::string> GameLevels() {
  const nlohmann::json doc = GameScene();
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
  int bonus = -1;            // the boss bonus, -1 on an ordinary level
  std::string logSprite;
  bool effects = false;      // the level carries its feedback effects
  Vec2 centre;               // the log's centre in play
  float rim = 0;             // its collider's radius
  float obstacleReach = 0;   // farthest point of an obstacle's picture from the centre
  int knives() const { return std::accumulate(stage.begin(), stage.end(), 0); }
  int largest() const { return *std::max_element(stage.begin(), stage.end()); }
};

// The farthest corner of what e draws from a point.
float Reach(const Entity& e, Vec2 from) {
  const auto* r = e.GetComponent<SpriteRenderer>();
  if (!r) return 0;
  const Vec2 half = r->drawnSize() * 0.5f;
  const Vec3 k = e.lossyScale();
  float far = 0;
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) {
      const Vec2 corner = e.position().xy() + e.right() * (sx * half.x * k.x) + e.up() * (sy * half.y * k.y);
      far = std::max(far, (corner - from).length());
    }
  return far;
}

void CountOnLog(const Entity& e, Design& d) {
  for (Entity* c : e.children()) {
    if (c->tag == "kin2" && c->GetComponent<Collider2D>()) {
      ++d.obstacles;
      d.obstacleReach = std::max(d.obstacleReach, Reach(*c, d.centre));
    }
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
    Design d;
    d.stage = l->stage;
    d.speed = l->speed;
    d.left = l->left;
    d.right = l->right;
    d.centre = l->obstical->position().xy();
    if (auto* circle = l->obstical->GetComponent<CircleCollider2D>()) d.rim = circle->radius();
    if (auto* r = l->obstical->GetComponent<SpriteRenderer>()) d.logSprite = r->sprite.name();
    if (BossLog* b = BossLog::instance.get()) d.bonus = b->bonus;
    d.effects = KnifeFx::instance.get() != nullptr;
    CountOnLog(*l->obstical, d);
    d.obstacleReach /= l->obstical->lossyScale().x;  // as at the log's own size: it may be appearing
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

// Every fifth level is a boss level with its own log and a bonus that grows;
// every level carries its effects; and the apples on offer let a player who
// wins every level buy a new knife every few levels at the store's prices.
TEST(LevelDesignTest, BossLevelsAndAnEconomyThatBuysAKnifeEveryFewLevels) {
  const nlohmann::json scene = GameScene();
  const std::vector<std::string> levels = GameLevels();
  const std::vector<Design> d = BuildEveryLevel(levels);
  ASSERT_GE(d.size(), 30u);
  std::vector<int> prices;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& e) {
    for (auto& c : e.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "StoreManage") prices = c["KnifePriceList"].get<std::vector<int>>();
    for (auto& ch : e.value("children", nlohmann::json::array())) walk(ch);
  };
  for (auto& e : scene["entities"]) walk(e);
  ASSERT_EQ(prices.size(), 16u);
  EXPECT_EQ(std::accumulate(prices.begin(), prices.end(), 0), 4875) << "the prices stay";

  int lastBonus = 0;
  for (size_t i = 0; i < 30; ++i) {
    SCOPED_TRACE(levels[i]);
    EXPECT_TRUE(d[i].effects);
    if ((i + 1) % 5 == 0) {
      EXPECT_GT(d[i].bonus, lastBonus) << "a boss level, its bonus above the last one";
      EXPECT_EQ(d[i].logSprite, "knife/log_boss");
      for (size_t n : {i - 1, i + 1})
        if (n < 30) { EXPECT_GT(d[i].apples, d[n].apples) << "more apples than " << levels[n]; }
      lastBonus = d[i].bonus;
    } else {
      EXPECT_EQ(d[i].bonus, -1) << "an ordinary level";
      EXPECT_EQ(d[i].logSprite, "knife/log");
    }
  }
  // A player who cuts half the apples of each level (the bot cuts more) and
  // buys the cheapest knife left whenever the count allows: a new knife at
  // least every five levels, from the first boss on.
  std::vector<int> left(prices.begin() + 1, prices.end());
  std::sort(left.begin(), left.end());
  double apples = 0;
  int lastBuy = 0, bought = 0;
  for (int level = 1; level <= 30; ++level) {
    const Design& x = d[level - 1];
    apples += x.apples / 2.0 + std::max(x.bonus, 0);
    while (!left.empty() && apples >= left.front()) {
      apples -= left.front();
      left.erase(left.begin());
      ++bought;
      lastBuy = level;
    }
    if (level >= 5) { EXPECT_LE(level - lastBuy, 5) << "level " << level << ": no knife since level " << lastBuy; }
  }
  EXPECT_GE(bought, 8) << "knives bought in 30 levels";
}

// What turns with the log stays clear of the screen's fixtures: obstacle knives
// (at the log's appear animation's largest size, 1.1) never reach the
// knives-left column, and a thrown knife stuck at 12 o'clock (with the log's
// hit bump) stays below the level caption.
TEST(LevelDesignTest, LogsKeepClearOfTheColumnAndTheCaption) {
  const nlohmann::json scene = GameScene();
  const std::vector<std::string> levels = GameLevels();
  const std::vector<Design> d = BuildEveryLevel(levels);
  ASSERT_GE(d.size(), 30u);

  // The column: marks at x = -2, 0.3 apart from y = 0 down, drawn at the mark template's size.
  test::TestWorld w;
  test::Play p(w);
  ASSERT_TRUE(p.ok) << w.log();
  ASSERT_NE(LevelScript::instance.get(), nullptr);
  const Entity& mark = *LevelScript::instance->blcpre;
  const auto* markLook = mark.GetComponent<SpriteRenderer>();
  ASSERT_NE(markLook, nullptr);
  const Vec2 markHalf = markLook->drawnSize() * (0.5f * mark.localScale().x);  // turned a quarter: length across
  const float columnRight = -2 + markHalf.y, columnTop = markHalf.x;
  const Entity& knife = *LevelScript::instance->kinfepre;
  const float knifeLength = knife.GetComponent<SpriteRenderer>()->drawnSize().y * 0.9f;  // at rest

  // The caption, in world units: the canvas is 1920 high and the camera shows 2 x 4.8.
  float captionBottom = 0, top = 0;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& e) {
    if (e.value("name", "") == "LevelCaption")
      for (auto& c : e["components"])
        if (c.value("type", "") == "RectTransform")
          captionBottom = -e["position"][1].get<float>() + c["sizeDelta"][1].get<float>() / 2;
    if (e.value("name", "") == "Main Camera") top = e["components"][0]["orthographicSize"].get<float>();
    for (auto& ch : e.value("children", nlohmann::json::array())) walk(ch);
  };
  for (auto& e : scene["entities"]) walk(e);
  ASSERT_GT(captionBottom, 0);
  ASSERT_GT(top, 0);
  const float captionWorld = top - captionBottom * (2 * top / 1920);

  for (size_t i = 0; i < 30; ++i) {
    SCOPED_TRACE(levels[i]);
    // Nearest point of the column's box to the log's centre.
    const int marks = d[i].largest();
    const float bottom = -0.3f * (marks - 1) - markHalf.x;
    const Vec2 nearest{std::min(d[i].centre.x, columnRight), std::clamp(d[i].centre.y, bottom, columnTop)};
    EXPECT_LT(d[i].obstacleReach * 1.1f, (nearest - d[i].centre).length()) << "obstacles clear of the column";
    const float knifeTop = d[i].centre.y + 0.15f + d[i].rim + knifeLength;
    EXPECT_LT(knifeTop, captionWorld) << "a knife at 12 o'clock clear of the caption";
  }
}

}  // namespace
