/*
 * Loads small scenes into a test world, runs frames and compares single pixels of the last frame
 * with expected colours. The probes are fixed pixel positions, so they hold only for a 540 x 960
 * frame and the camera that squaresScene() writes: the world origin is pixel (270, 480), x grows
 * to the right by 100 pixels per unit and y grows upwards. The render tests make the world before
 * the RenderScope, so the scope is torn down first. The last two tests start the built program as
 * a child process instead and judge it by its exit status, its log and the files it leaves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <cmath>

#include "platform/core/App.h"
#include "platform/core/Draw.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "support/RenderSupport.h"
#include "support/TestWorld.h"

namespace vt {
namespace {

// Alpha is not compared. The default tolerance is about 15 steps of 255 per channel, enough for
// rounding and blending but far too small to confuse the pure colours used here.
bool near(Color a, Color b, float tol = 0.06f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

// A black view of size 4.8 (100 px per unit at 540 x 960) and white squares.
std::string squaresScene(const std::string& squares) {
  // The squares are pasted straight after the camera entry, so a text that isn't empty must begin
  // with a comma; an empty one leaves a scene with only the camera. The camera sees 4.8 units up
  // and 4.8 down, 9.6 units over 960 pixels.
  return R"({"entities": [
    {"name": "Main Camera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 4.8, "backgroundColor": [0, 0, 0, 1]}]})" +
         squares + "]}";
}

TEST(Render, SpritesLandWhereTheCameraSeesThemInSortingOrder) {
  test::TestWorld w;
  test::RenderScope r;
  // Red and Blue share one place and differ in sortingOrder; Red is listed first, so plain scene
  // order would put Blue on top. Near and Far share a place and an order and differ only in z,
  // with the camera at z -10 looking from the near side.
  ASSERT_TRUE(w.loadScene(squaresScene(R"(,
    {"name": "Red", "position": [-1, 1, 0], "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [1, 0, 0, 1], "sortingOrder": 2}]},
    {"name": "Blue", "position": [-1, 1, 0], "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [0, 0, 1, 1], "sortingOrder": 1}]},
    {"name": "Near", "position": [1.5, -1, 0], "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [0, 1, 0, 1]}]},
    {"name": "Far", "position": [1.5, -1, 5], "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [1, 1, 0, 1]}]},
    {"name": "Faded", "position": [0, -3, 0], "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [1, 1, 1, 0.5]}]},
    {"name": "Hidden", "active": false, "position": [0, 3, 0], "components": [{"type": "SpriteRenderer", "sprite": "ui/white"}]})")))
      << w.log();
  w.frames(1);
  const FramePixels& f = r.lastFrame();
  ASSERT_EQ(f.width, 540);
  ASSERT_EQ(f.height, 960);
  // Pixels follow from the positions: Red at (-1, 1) is centred on x 270 - 100 = 170 and y 480 -
  // 100 = 380. It is 100 pixels wide, so it ends at x 220 and the probe at 226 must be black.
  // Faded is white at alpha 0.5 over black, which gives 0.5 in each channel.
  struct Probe {
    const char* what;
    int x, y;
    Color want;
  } probes[] = {
      {"higher sortingOrder on top", 170, 380, {1, 0, 0, 1}},
      {"same order: larger z behind", 420, 580, {0, 1, 0, 1}},
      {"half transparent over black", 270, 780, {0.5f, 0.5f, 0.5f, 1}},
      {"hidden draws nothing", 270, 180, {0, 0, 0, 1}},
      {"outside every square", 30, 30, {0, 0, 0, 1}},
      {"just right of the red square", 226, 380, {0, 0, 0, 1}},
  };
  for (const Probe& p : probes) {
    Color got = f.at(p.x, p.y);
    EXPECT_TRUE(near(got, p.want)) << p.what << ": " << got.r << " " << got.g << " " << got.b;
  }
}

TEST(Render, QuadsOfOtherDrawSourcesAreDrawnWithTheSprites) {
  struct Particles : DrawSource {
    void collect(std::vector<DrawQuad>& out, float) override {
      DrawQuad q;
      q.center = {0, 0};
      q.size = {0.5f, 0.5f};
      q.color = {0, 1, 1, 1};
      out.push_back(q);
    }
  };
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(squaresScene("")));
  // Nothing else hands the source to the renderer: the object's existence is enough for collect()
  // to be asked. It is declared last, so it goes away before the scope and the world do.
  Particles p;
  w.frames(1);
  EXPECT_TRUE(near(r.lastFrame().at(270, 480), {0, 1, 1, 1}));
  // Half a unit is 50 pixels, so a point 60 pixels above the quad's middle must still show the
  // background.
  EXPECT_TRUE(near(r.lastFrame().at(270, 420), {0, 0, 0, 1}));
}

// The frame looks only at sprites enabled on active entities: shown and
// hidden again as their entity, a parent or the component itself turns.
TEST(Render, ASpriteComesAndGoesWithItsEntityAndItsComponent) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(squaresScene(R"(, {"name": "Group", "active": false, "children": [
    {"name": "Sq", "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [1, 0, 0, 1]}]}]})")))
      << w.log();
  // Taken once, before a frame has run, and read after each step: the test relies on lastFrame()
  // giving the same object, refilled by later frames.
  const FramePixels& f = r.lastFrame();
  // Found while the parent is still hidden, and used through all the steps: hiding an entity or
  // disabling a component must not destroy it.
  auto* sr = w.entity("Sq")->GetComponent<SpriteRenderer>();
  // The steps build on each other, so their order matters. Each undoes the one before or flips one
  // more switch, so that a single cause explains each change of colour.
  struct Step {
    const char* what;
    std::function<void()> act;
    Color want;
  } steps[] = {
      {"under a hidden parent", [] {}, {0, 0, 0, 1}},
      {"the parent shown", [&] { w.entity("Group")->SetActive(true); }, {1, 0, 0, 1}},
      {"the component off", [&] { sr->setEnabled(false); }, {0, 0, 0, 1}},
      {"the component on", [&] { sr->setEnabled(true); }, {1, 0, 0, 1}},
      {"the entity hidden", [&] { w.entity("Sq")->SetActive(false); }, {0, 0, 0, 1}},
      {"the entity shown", [&] { w.entity("Sq")->SetActive(true); }, {1, 0, 0, 1}},
      {"the parent hidden", [&] { w.entity("Group")->SetActive(false); }, {0, 0, 0, 1}},
  };
  for (const Step& s : steps) {
    s.act();
    w.frames(1);
    EXPECT_TRUE(near(f.at(270, 480), s.want)) << s.what;
  }
}

// Emitters at rest are not asked for quads; one that emits again is drawn
// again, in the order the emitters were made, each with its own picture.
TEST(Render, ParticlesAreDrawnInTheOrderTheirEmittersWereMadeEachWithItsSprite) {
  // Emission on its own is switched off, so particles come only from Emit(). Zero speed and a
  // point shape keep a particle at its emitter, the long lifetime outlasts the test, and equal
  // start and end colours keep age from changing the pixel. The text starts with a comma, as
  // squaresScene() needs.
  auto emitter = [](const char* name, float x, const char* sprite, const char* color) {
    return std::string(R"(, {"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "components": [{"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 0,
           "startLifetime": 100, "startSpeed": 0, "shape": "point", "startSize": 1, "sortingOrder": 1, "sprite": ")" +
           sprite + R"(", "startColor": )" + color + R"(, "endColor": )" + color + "}]}";
  };
  test::TestWorld w;
  test::RenderScope r;
  // A and B lie on the same spot, pixel (170, 480), with the same sortingOrder, so only the order
  // they were made in decides which is seen. C stands apart at x 270 + 150 = 420.
  ASSERT_TRUE(w.loadScene(squaresScene(emitter("A", -1, "ui/white", "[1, 0, 0, 1]") +
                                       emitter("B", -1, "ui/white", "[0, 1, 0, 1]") +
                                       emitter("C", 1.5f, "ui/dot_soft", "[1, 1, 1, 1]"))))
      << w.log();
  auto ps = [&](const char* name) { return w.entity(name)->GetComponent<ParticleSystem>(); };
  const FramePixels& f = r.lastFrame();
  w.frames(1);
  EXPECT_TRUE(near(f.at(170, 480), {0, 0, 0, 1})) << "nothing out yet";
  ps("B")->Emit(1);
  w.frames(1);
  EXPECT_TRUE(near(f.at(170, 480), {0, 1, 0, 1}));
  ps("A")->Emit(1);
  ps("C")->Emit(1);
  w.frames(1);
  EXPECT_TRUE(near(f.at(170, 480), {0, 1, 0, 1})) << "the later emitter's particle on top, whichever emitted first";
  EXPECT_GT(f.at(420, 480).r, 0.5f) << "the soft dot's middle";
  // This point is 40 pixels left of and 40 above the middle of C, inside its 100 pixel square but
  // about 57 from the middle, beyond a dot of radius 50.
  EXPECT_TRUE(near(f.at(380, 440), {0, 0, 0, 1})) << "the soft dot's clear corner, not a white square";
  // With B's particle gone, A's must show: it was there all along, covered.
  ps("B")->Clear();
  w.frames(1);
  EXPECT_TRUE(near(f.at(170, 480), {1, 0, 0, 1}));
  ps("A")->Clear();
  w.frames(1);
  EXPECT_TRUE(near(f.at(170, 480), {0, 0, 0, 1}));
  ps("B")->Emit(1);
  w.frames(1);
  EXPECT_TRUE(near(f.at(170, 480), {0, 1, 0, 1})) << "drawn again once it emits again";
  EXPECT_TRUE(w.log().empty()) << w.log();
}

TEST(Render, TheChooserDrawsARealFrame) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(SceneLoader::loadFile(Assets::path("scenes/chooser.json"))) << w.log();
  w.frames(2);
  EXPECT_GT(r.lastFrame().distinctColors(), 200u) << "a drawn frame, not one flat colour";
  EXPECT_TRUE(w.log().empty()) << w.log();
}

TEST(Render, TextIsRenderedAgainOnlyWhenItChanges) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [600, 200]},
                                     {"type": "Text", "text": "Hello", "fontSize": 80, "color": [1, 1, 1, 1]}]}]}]})"))
      << w.log();
  w.frames(1);
  // The count is a running total, so it is compared with its value after the first frame, when the
  // label has already been rendered once.
  const size_t first = textRenderCount();
  w.frames(5);
  EXPECT_EQ(textRenderCount(), first);
  // Written straight into the field with no call to announce it; the change has to be noticed by
  // the frames themselves, and three frames may cost just one rendering.
  w.entity("Label")->GetComponent<Text>()->text = "Hello!";
  w.frames(3);
  EXPECT_EQ(textRenderCount(), first + 1);
  // Hard-edged white text on a flat background would give two colours; the shades between them
  // come from smoothed edges.
  EXPECT_GT(r.lastFrame().distinctColors(), 3u) << "anti-aliased white text on the background";
}

TEST(Render, TexturesHandedOutDuringAFrameStayAlivePastTheCacheSize) {
  // Particles of one sprite in many sizes ask for many textures in one frame; every one
  // handed out must still exist when the frame's quads are drawn.
  test::TestWorld w;
  test::RenderScope r;
  w.frames(1);
  Sprite s = Sprite::load("sandbox/fx/smoke");
  ASSERT_TRUE(s.valid());
  // Taken before this sprite is asked for a texture, so the growth below is due to the sizes in
  // the list.
  const size_t before = spriteTextureCount();
  const float sizes[] = {8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256};
  // The loop asks for this size again, so twelve calls make only eleven textures; the repeated one
  // must come from the cache with the same pointer.
  const void* first = s.texture(sizes[0], sizes[0]);
  for (float px : sizes) s.texture(px, px);
  EXPECT_EQ(spriteTextureCount(), before + std::size(sizes)) << "nothing asked for in this frame was dropped";
  EXPECT_EQ(s.texture(sizes[0], sizes[0]), first);
  // Starts a new frame, so the textures above are no longer protected. Two new sizes come in and
  // the count stays the same, which means two old ones were dropped.
  w.frames(1);
  s.texture(300, 300);
  s.texture(400, 400);
  EXPECT_EQ(spriteTextureCount(), before + std::size(sizes)) << "in a later frame unused ones make room again";
}

// The real program, headless.
int run(const std::string& args) { return std::system((std::string(VT_BINARY) + " " + args).c_str()) ; }

TEST(Program, WritesScreenshotsOfTheAskedFramesHeadless) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  auto dir = std::filesystem::temp_directory_path() / ("vt_render_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string a = (dir / "a.png").string(), b = (dir / "b.png").string(), log = (dir / "log.txt").string();
  // Six frames are numbered 0 to 5, so the first two screenshots are of the first and last frame,
  // while frame 9 never comes. That one must be reported in the log, yet the exit status stays 0.
  // The paths pass through the shell unquoted and so must hold no spaces.
  ASSERT_EQ(run("--headless --frames 6 --screenshot 0:" + a + " --screenshot 5:" + b + " --screenshot 9:" + (dir / "c.png").string() +
                " --prefs " + (dir / "p.sqlite").string() + " --log " + log),
            0);
  for (const std::string& f : {a, b}) {
    std::ifstream in(f, std::ios::binary);
    char sig[8] = {};
    // A PNG file starts with one non-text byte and then the letters PNG, hence the offset of 1
    // below. If the file is missing the array stays zero and the comparison fails.
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG") << f;
  }
  std::ifstream l(log);
  std::string text((std::istreambuf_iterator<char>(l)), {});
  EXPECT_NE(text.find("error Screenshot " + (dir / "c.png").string() + " was not written"), std::string::npos) << text;
  std::filesystem::remove_all(dir);
}

TEST(Program, WithoutADisplayAndWithoutHeadlessSaysHowToRun) {
  auto dir = std::filesystem::temp_directory_path() / ("vt_nodisplay_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string log = (dir / "log.txt").string();
  // The variables are removed for the child only; the test's own environment is untouched.
  // SDL_VIDEODRIVER goes too, because it could select a driver that needs no display and let the
  // program start.
  int rc = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(VT_BINARY) +
                        " --frames 3 --prefs " + (dir / "p.sqlite").string() + " --log " + log)
                           .c_str());
  EXPECT_NE(rc, 0);
  std::ifstream l(log);
  std::string text((std::istreambuf_iterator<char>(l)), {});
  EXPECT_NE(text.find("error "), std::string::npos);
  EXPECT_NE(text.find("--headless"), std::string::npos) << text;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vt
