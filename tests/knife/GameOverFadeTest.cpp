// The knife scene's game-over panel fades in over a third of a second when
// shown, its buttons answering from the first frame.
#include <gtest/gtest.h>

#include <vector>

#include "Script/LevelScript.h"
#include "Script/Level_Maneger.h"
#include "Script/PanelFadeIn.h"
#include "Script/Ui_Maneger.h"
#include "platform/core/App.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "support/RenderSupport.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Presses and lets go of the pointer at one point over the next two frames' input phases.
class Tapper : public EngineSystem {
 public:
  // Registered by address, so the destructor has to take it out again before the object goes away.
  Tapper() { Engine::get().addSystem(this, 1); }
  ~Tapper() override { Engine::get().removeSystem(this); }
  void tap(Vec2 p) { at_ = p, step_ = 1; }
  void input() override {
    // Release is tested before press so that one call does just one of them; the other way round,
    // the press would set step_ to 2 and the release would follow in the same frame.
    if (step_ == 2) Input::pointerUp(at_), step_ = 0;
    if (step_ == 1) Input::pointerDown(at_), step_ = 2;
  }

 private:
  Vec2 at_{};
  // 0 is idle, 1 means a press is due, 2 means a release is due.
  int step_ = 0;
};

// The entity must carry an Image or a Text; with both, the Image's alpha counts.
float Alpha(Entity* e) {
  if (auto* img = e->GetComponent<Image>()) return img->color.a;
  return e->GetComponent<Text>()->color.a;
}

// Lays the UI out afresh on each call. An entity absent from the layout fails the test and yields
// the origin.
Vec2 Centre(Entity* e) {
  std::vector<UiNode> nodes;
  buildUiLayout(nodes);
  for (const UiNode& n : nodes)
    if (n.entity == e) {
      const UiClip box = n.screenBox();
      return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    }
  ADD_FAILURE() << "not laid out: " << e->path();
  return {};
}

struct Fixture {
  test::TestWorld w;
  Entity *over = nullptr, *dim = nullptr, *panel = nullptr, *title = nullptr, *restart = nullptr;
  // Must succeed before gameOver() or any of the pointers is used.
  bool load() {
    if (!SceneLoader::loadFile(Assets::path("scenes/knife.json"))) return false;
    w.frames(2);
    over = Ui_Maneger::Instance ? Ui_Maneger::Instance->GameOverPanel.get() : nullptr;
    if (!over) return false;
    dim = over->Find("Dim");
    panel = over->Find("Panel");
    title = over->Find("Panel/Title");
    restart = over->Find("Panel/RestartButton");
    return dim && panel && title && restart;
  }
  void gameOver() {
    Ui_Maneger::Instance->StartGame();
    w.frames(2);
    Level_Maneger::instance->GameOver();
  }
};

TEST(GameOverFadeTest, PanelFadesInToItsOwnColours) {
  Fixture f;
  ASSERT_TRUE(f.load()) << f.w.log();
  // Read before the first showing, while the fade has not yet touched the colour.
  const float dimAlpha = Alpha(f.dim);
  ASSERT_LT(dimAlpha, 1.0f) << "the dim is see-through of its own";
  for (int round = 0; round < 2; ++round) {  // shown a second time, it fades again
    SCOPED_TRACE(round);
    f.gameOver();
    ASSERT_TRUE(f.over->activeInHierarchy());
    EXPECT_LT(Alpha(f.panel), 0.05f) << "clear when shown";
    float last = Alpha(f.panel);
    // Samples at about 0.05 to 0.25 s, all short of the third of a second, so the panel must still
    // be rising and below 1.
    for (double t = 0.05; t < 0.3; t += 0.05) {
      f.w.seconds(0.05);
      EXPECT_GT(Alpha(f.panel), last) << "at " << t;
      EXPECT_LT(Alpha(f.panel), 1.0f) << "at " << t;
      EXPECT_LT(Alpha(f.dim), dimAlpha);
      last = Alpha(f.panel);
    }
    // Brings the total to about 0.35 s, just past the fade's end.
    f.w.seconds(0.1);
    EXPECT_FLOAT_EQ(Alpha(f.panel), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(f.title), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(f.restart), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(f.dim), dimAlpha) << "the dim keeps its own see-through colour";
    Ui_Maneger::Instance->Home();
    f.w.frames(2);
  }
}

TEST(GameOverFadeTest, RestartAnswersDuringTheFade) {
  Fixture f;
  ASSERT_TRUE(f.load()) << f.w.log();
  f.gameOver();
  f.w.frames(1);
  test::UiScope ui;
  Tapper tapper;
  const Vec2 at = Centre(f.restart);
  // Proves nothing covers the button, so a failure further down is not a missed tap.
  ASSERT_EQ(EventSystem::RaycastAt(at), f.restart);
  tapper.tap(at);
  // Delivers the press alone; the release waits for the next frame, so the fade can still be
  // measured here.
  f.w.frames(1);
  EXPECT_LT(Alpha(f.panel), 0.5f) << "pressed early in the fade";
  EXPECT_LT(f.over->GetComponent<PanelFadeIn>()->progress(), 0.5f);
  f.w.frames(2);
  EXPECT_FALSE(f.over->activeSelf()) << "the press restarted the level";
  // Game over removes the level, so a live instance here means the restart built a new one.
  EXPECT_NE(LevelScript::instance.get(), nullptr);
  // Hidden mid-fade, the panel has its colours back.
  EXPECT_FLOAT_EQ(Alpha(f.panel), 1.0f);
}

}  // namespace
