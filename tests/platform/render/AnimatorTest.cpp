/*
 * Plays small JSON scenes through an Animator in a stepped test world and checks the values that
 * end up on the entity, its child, a SpriteRenderer or an Image. The first test walks one world
 * through a fixed sequence, so what it expects depends on the time already run. The second feeds
 * in clip data that loading must refuse and looks for the reason in the world's log. The last
 * blends a colour track.
 */
#include <gtest/gtest.h>

#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "support/TestWorld.h"

namespace vt {
namespace {

// A coin-like fade chosen by "play", a default pulse, and a spin of a child.
const char* kScene = R"({"entities": [{"name": "Coin",
  "components": [{"type": "SpriteRenderer", "sprite": "ui/white"},
    {"type": "Animator", "parameters": {"play": false}, "clips": [
      {"name": "fade", "when": "play", "destroyAtEnd": true,
       "tracks": [{"property": "alpha", "keys": [[0, 1], [1, 0]]}]},
      {"name": "pulse", "loop": true,
       "tracks": [{"property": "scale", "keys": [[0, 1], [1, 2], [2, 1]]},
                  {"target": "Arm", "property": "rotation", "keys": [[0, 0], [2, 360]]}]}]}],
  "children": [{"name": "Arm"}]}]})";

TEST(Animator, ParametersChooseTheClipAndKeysDriveTheProperties) {
  test::TestWorld w(1.0 / 128);  // whole frames in every step
  ASSERT_TRUE(w.loadScene(kScene)) << w.log();
  Entity* coin = w.entity("Coin");
  auto* anim = coin->GetComponent<Animator>();
  auto* sr = coin->GetComponent<SpriteRenderer>();
  struct Step {
    // Times add up over the rows: 0.5, 1.5, 2.5. The pulse lasts 2 s, so 2.5 wraps to 0.5 and
    // gives scale 1.5 and angle 360 * 0.5 / 2 = 90 again.
    double seconds;      // run this long, then check
    const char* clip;
    float scale, armAngle, alpha;
  } steps[] = {
      {0.5, "pulse", 1.5f, 90, 1},
      {1.0, "pulse", 1.5f, 270, 1},   // t = 1.5, going back down
      {1.0, "pulse", 1.5f, 90, 1},    // t = 2.5: looped
  };
  for (const Step& s : steps) {
    w.seconds(s.seconds);
    EXPECT_EQ(anim->currentClip(), s.clip);
    EXPECT_NEAR(coin->localScale().x, s.scale, 0.03f) << "after " << s.seconds;
    // One frame turns the arm by 180 / 128, about 1.4 degrees, so 4 allows an offset of under
    // three frames.
    EXPECT_NEAR(coin->Find("Arm")->localEulerAngles().z, s.armAngle, 4.0f);
    EXPECT_NEAR(sr->color.a, s.alpha, 0.02f);
  }
  anim->SetBool("play", true);
  EXPECT_TRUE(anim->GetBool("play"));
  w.seconds(0.5);
  EXPECT_EQ(anim->currentClip(), "fade");
  EXPECT_NEAR(sr->color.a, 0.5f, 0.03f) << "the chosen clip starts from its beginning";
  anim->setEnabled(false);
  w.seconds(0.3);
  EXPECT_NEAR(sr->color.a, 0.5f, 0.03f) << "a disabled animator holds its pose";
  anim->setEnabled(true);
  // 0.5 s before the pause and 0.6 s after it make 1.1 s, past the fade's end at 1 s. A clip
  // restarted on enabling would be at 0.6 s and the coin would still be there.
  w.seconds(0.6);
  EXPECT_EQ(w.entity("Coin"), nullptr) << "removed at the end of a clip that asks for it";
}

TEST(Animator, BadClipDataIsOneClearError) {
  struct Case {
    const char* clips;
    const char* error;
  } cases[] = {
      {R"([{"tracks": [{"property": "wobble", "keys": [[0, 1]]}]}])", "\"position\", \"scale\""},
      {R"([{"tracks": [{"property": "alpha", "keys": [[0]]}]}])", "a key [time, value]"},
      {R"([{"tracks": [{"property": "alpha", "keys": [[-1, 1]]}]}])", "must not be negative"},
      {R"([{"lopp": true}])", "unknown field \"lopp\""},
  };
  for (const Case& c : cases) {
    // A fresh world for each case, so that an earlier case's log cannot satisfy this one.
    test::TestWorld w;
    EXPECT_FALSE(w.loadScene(std::string(R"({"entities": [{"name": "A", "components": [{"type": "Animator", "clips": )") +
                             c.clips + "}]}]}"));
    EXPECT_NE(w.log().find(c.error), std::string::npos) << w.log();
  }
}

TEST(Animator, ImageAlphaAndColourTracks) {
  test::TestWorld w(0.01);
  ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "I", "components": [{"type": "Image"},
    {"type": "Animator", "clips": [{"tracks": [{"property": "color", "keys": [[0, [1, 0, 0]], [1, [0, 0, 1]]]}]}]}]}]})"))
      << w.log();
  // Halfway from red to blue, so both channels meet at 0.5.
  w.seconds(0.5);
  Color c = w.entity("I")->GetComponent<Image>()->color;
  EXPECT_NEAR(c.r, 0.5f, 0.03f);
  EXPECT_NEAR(c.b, 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(c.a, 1) << "three numbers keep the alpha";
}

}  // namespace
}  // namespace vt
