// The renderer leaves out hidden work, skips blending and filtering where they
// change nothing and batches out of order: the picture must stay the one that
// drawing every quad in order, blended and filtered, gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/internal/Backend.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/internal/BackendState.h"
#include "platform/ui/Text.h"
#include "support/RenderSupport.h"
#include "support/TestWorld.h"

namespace vt {
namespace {

class PlainDrawing {
 public:
  explicit PlainDrawing(bool on) { gfx::setPlainDrawing(on); }
  ~PlainDrawing() { gfx::setPlainDrawing(false); }
};

struct Difference {
  int worst = 0;
  long pixels = 0;  // pixels with a channel off by more than 2
};

Difference compare(const FramePixels& a, const FramePixels& b) {
  Difference d;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    int m = 0;
    for (int k = 0; k < 3; ++k) m = std::max(m, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
    d.worst = std::max(d.worst, m);
    if (m > 2) ++d.pixels;
  }
  return d;
}

// An opaque backdrop over a square it hides; sprites of two pictures piled on
// one spot (their order shows) and spread apart (they may share a batch); a
// turned sprite; a panel with text; a clipped scroll view whose items reach out
// of it; a half-transparent dim over most of it and a button above the dim.
const char* kScene = R"({"entities": [
  {"name": "Main Camera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 4.8, "backgroundColor": [0, 0, 0, 1]}]},
  {"name": "UnderBackdrop", "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "color": [1, 0, 0, 1], "sortingOrder": -20}]},
  {"name": "Backdrop", "position": [0, 0, 5], "scale": [0.5, 0.5, 1],
   "components": [{"type": "SpriteRenderer", "sprite": "ui/bg_green", "sortingOrder": -10}]},
  {"name": "Pile1", "position": [-1, 2.5, 0], "scale": [0.4, 0.4, 1], "components": [{"type": "SpriteRenderer", "sprite": "ui/dot_soft", "sortingOrder": 1}]},
  {"name": "Pile2", "position": [-0.8, 2.6, 0], "scale": [0.4, 0.4, 1], "components": [{"type": "SpriteRenderer", "sprite": "ui/chooser_knife", "sortingOrder": 2}]},
  {"name": "Pile3", "position": [-0.9, 2.4, 0], "scale": [0.4, 0.4, 1], "components": [{"type": "SpriteRenderer", "sprite": "ui/dot_soft", "color": [0.2, 0.4, 1, 0.8], "sortingOrder": 3}]},
  {"name": "Apart1", "position": [-2, -3.5, 0], "scale": [0.2, 0.2, 1], "components": [{"type": "SpriteRenderer", "sprite": "ui/dot_soft", "sortingOrder": 4}]},
  {"name": "Apart2", "position": [0, -3.5, 0], "scale": [0.2, 0.2, 1], "components": [{"type": "SpriteRenderer", "sprite": "ui/chooser_sandbox", "sortingOrder": 5}]},
  {"name": "Apart3", "position": [2, -3.5, 0], "scale": [0.2, 0.2, 1], "components": [{"type": "SpriteRenderer", "sprite": "ui/dot_soft", "sortingOrder": 6}]},
  {"name": "Turned", "position": [1.5, 2.5, 0], "rotation": 33, "scale": [0.6, 0.6, 1],
   "components": [{"type": "SpriteRenderer", "sprite": "ui/chooser_sandbox", "sortingOrder": 7}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "position": [0, -150], "components": [{"type": "RectTransform", "sizeDelta": [700, 500]},
      {"type": "Image", "sprite": "ui/panel", "imageType": "sliced"}], "children": [
      {"name": "Title", "position": [0, 150], "components": [{"type": "RectTransform", "sizeDelta": [600, 100]},
        {"type": "Text", "text": "Pictures in order", "fontSize": 56, "bold": true, "shadowColor": [0, 0, 0, 0.4]}]},
      {"name": "Scroll", "position": [0, -60], "components": [{"type": "RectTransform", "sizeDelta": [560, 220]},
        {"type": "Image", "color": [0.9, 0.9, 0.95, 1]}, {"type": "ScrollRect", "content": "Content", "horizontal": false}],
       "children": [{"name": "Content", "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
           "pivot": [0.5, 1], "sizeDelta": [560, 900]}], "children": [
         {"name": "Row0", "position": [0, 40], "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
             "pivot": [0.5, 1], "sizeDelta": [500, 150]}, {"type": "Image", "sprite": "ui/button_green", "imageType": "sliced"}],
          "children": [{"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
            {"type": "Text", "text": "Row zero", "fontSize": 48, "color": [1, 1, 1, 1]}]}]},
         {"name": "Row1", "position": [0, -160], "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
             "pivot": [0.5, 1], "sizeDelta": [500, 150]}, {"type": "Image", "sprite": "ui/button_blue", "imageType": "sliced"}],
          "children": [{"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
            {"type": "Text", "text": "Row one, cut by the view", "fontSize": 48, "color": [1, 1, 1, 1]}]}]}]}]}]},
    {"name": "Dim", "components": [{"type": "RectTransform", "anchorMin": [0, 0.3], "anchorMax": [1, 1]},
      {"type": "Image", "sprite": "ui/white", "color": [0, 0, 0.1, 0.45]}]},
    {"name": "Button", "position": [0, 500], "components": [{"type": "RectTransform", "sizeDelta": [420, 140]},
      {"type": "Image", "sprite": "ui/button_orange", "imageType": "sliced"}], "children": [
      {"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
        {"type": "Text", "text": "PLAY", "fontSize": 64, "bold": true, "color": [1, 1, 1, 1]}]}]}]}]})";

TEST(Drawing, TheFrameIsTheOneDrawingEveryQuadInOrderGives) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(kScene)) << w.log();
  w.frames(3);  // every picture rasterised at its drawn size
  FramePixels plain;
  gfx::FrameCounters plainCounters;
  {
    PlainDrawing on(true);
    w.frames(1);
    plain = r.lastFrame();
    plainCounters = gfx::lastFrameCounters();
  }
  w.frames(1);
  const gfx::FrameCounters c = gfx::lastFrameCounters();
  const Difference d = compare(plain, r.lastFrame());
  EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;
  EXPECT_LE(d.worst, 2);
  EXPECT_NEAR(r.lastFrame().at(270, 480).r, plain.at(270, 480).r, 0.01f);
  // And the work was left out: the clear and the square under the backdrop,
  // blending of the backdrop, the batch per text.
  EXPECT_EQ(c.cleared, 0);
  EXPECT_EQ(c.hidden, 1);
  EXPECT_GE(c.opaquePx, 540.0 * 960.0 - 1);
  EXPECT_LT(c.batches, plainCounters.batches);
  EXPECT_EQ(plainCounters.cleared, 1);
}

// New pictures are rasterised on other threads while the frame is asked for
// and uploaded before it is drawn: in the very first frame the backdrop is
// known to be opaque in time to leave out the clear and what it hides.
TEST(Drawing, PicturesMadeWhileTheFrameIsAskedForAreKnownOpaqueWhenItIsDrawn) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(kScene)) << w.log();
  w.frames(1);
  const gfx::FrameCounters c = gfx::lastFrameCounters();
  EXPECT_EQ(c.cleared, 0);
  EXPECT_EQ(c.hidden, 1);
  EXPECT_GE(c.opaquePx, 540.0 * 960.0 - 1);
}

// One step of a scripted change to the scene, by frame: things move, turn,
// change text, come and go, swap places in the order; for a while the backdrop
// is away so the camera's colour shows.
void change(test::TestWorld& w, int frame) {
  w.entity("Pile2")->setLocalPosition({-0.8f + 0.05f * frame, 2.6f, 0});
  w.entity("Turned")->setLocalEulerAngles({0, 0, 33.0f + 7 * frame});
  if (frame % 3 == 0) w.entity("Title")->GetComponent<Text>()->text = "Frame " + std::to_string(frame);
  w.entity("Dim")->SetActive(frame % 8 < 4);
  w.entity("Apart2")->SetActive(frame % 5 != 2);
  w.entity("Pile1")->GetComponent<SpriteRenderer>()->sortingOrder = frame % 6 < 3 ? 1 : 5;
  w.entity("Backdrop")->SetActive(frame < 12 || frame > 17);
  w.entity("Content")->setLocalPosition({0, 10.0f * frame, 0});
}

TEST(Drawing, FramesDrawnOnlyWhereTheyChangedMatchWholeFrames) {
  const int kFrames = 24;
  std::vector<FramePixels> whole;
  int partial = 0;
  // One renderer for the three passes: the warm-up finds out whether its window keeps its pixels.
  test::TestWorld w;
  test::RenderScope r;
  for (int pass = 0; pass < 3; ++pass) {  // warm-up, whole frames, frames drawn where they changed
    World::get().unload(true);
    ASSERT_TRUE(w.loadScene(kScene)) << w.log();
    PlainDrawing plain(pass == 1);
    for (int f = 0; f < (pass == 0 ? 3 * kFrames : kFrames); ++f) {  // the warm-up also finds out whether the window keeps its pixels
      change(w, f % kFrames);
      w.frames(1);
      if (pass == 1) whole.push_back(r.lastFrame());
      if (pass != 2) continue;
      partial += gfx::lastFrameCounters().partial;
      const Difference d = compare(whole[static_cast<size_t>(f)], r.lastFrame());
      EXPECT_EQ(d.pixels, 0) << "frame " << f << ", worst channel difference " << d.worst;
    }
  }
  EXPECT_GT(partial, kFrames / 2) << "offscreen, the window keeps its pixels: most frames draw only what changed";
}

// A square turning about 45 degrees over a backdrop fills half of the box
// around it: what is drawn again is about its outline, not the box (and the
// frame is still the one drawn whole).
TEST(Drawing, ATurningPictureIsDrawnAgainAboutItsOutlineNotItsBox) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 4.8}]},
    {"name": "Backdrop", "position": [0, 0, 5], "scale": [0.5, 0.5, 1],
     "components": [{"type": "SpriteRenderer", "sprite": "ui/bg_green", "sortingOrder": -10}]},
    {"name": "Square", "components": [{"type": "SpriteRenderer", "sprite": "ui/white", "size": [3, 3], "color": [0.9, 0.5, 0.1, 1]}]}]})"))
      << w.log();
  Entity* square = w.entity("Square");
  for (int f = 0; f < 40; ++f) {  // long enough to find out whether the window keeps its pixels
    square->setLocalEulerAngles({0, 0, 44.0f + (f % 2)});
    w.frames(1);
  }
  square->setLocalEulerAngles({0, 0, 46.0f});
  w.frames(1);
  const gfx::FrameCounters c = gfx::lastFrameCounters();
  ASSERT_EQ(c.partial, 1) << "offscreen, the window keeps its pixels";
  const double side = 3 * Camera::main()->pixelsPerUnit(), box = 2 * side * side;  // the box around it at 45 degrees
  EXPECT_LT(c.drawnPx, 0.7 * box);
  EXPECT_GT(c.drawnPx, 0.5 * box);
  const FramePixels partial = r.lastFrame();
  {
    PlainDrawing on(true);
    w.frames(1);
  }
  const Difference d = compare(partial, r.lastFrame());
  EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;
}

// A frame the same as the one on the window (a still scene, or nothing but
// the camera's colour) is neither drawn nor shown; read back, it is drawn
// and is the picture drawing it whole gives.
TEST(Drawing, AnUnchangedFrameIsLeftOnTheWindow) {
  const char* kEmpty = R"({"entities": [{"name": "Main Camera", "position": [0, 0, -10],
      "components": [{"type": "Camera", "orthographicSize": 4.8, "backgroundColor": [0.2, 0.3, 0.4, 1]}]}]})";
  for (const char* scene : {kScene, kEmpty}) {
    SCOPED_TRACE(scene == kScene ? "still scene" : "nothing but the camera");
    test::TestWorld w;
    test::RenderScope r;
    ASSERT_TRUE(w.loadScene(scene)) << w.log();
    w.frames(3);
    FramePixels plain;
    {
      PlainDrawing on(true);
      w.frames(1);
      plain = r.lastFrame();
    }
    r.renderer().setCapture(false);
    const uint64_t shown = gfx::presentedFrames();
    w.frames(3);
    EXPECT_EQ(gfx::presentedFrames(), shown + 3);
    const gfx::FrameCounters c = gfx::lastFrameCounters();
    EXPECT_EQ(c.unchanged, 1);
    EXPECT_EQ(c.drawnPx, 0);
    EXPECT_EQ(c.cleared, 0);
    r.renderer().setCapture(true);
    w.frames(1);
    EXPECT_EQ(gfx::lastFrameCounters().unchanged, 0) << "a frame read back is drawn";
    const Difference d = compare(plain, r.lastFrame());
    EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;
  }
}

// A picture whose drawn size changes frame after frame is not rasterised on
// the frame's thread: the texture it had stands in, drawn scaled, until the
// new size, rasterised elsewhere, is taken a fixed number of frames later.
TEST(Drawing, APictureChangingSizeIsDrawnScaledWhileItsNewSizeIsRasterisedElsewhere) {
  test::TestWorld w;
  test::RenderScope r;
  Sprite s = Sprite::load("sandbox/coin");
  ASSERT_TRUE(s.valid());
  w.frames(1);
  const gfx::Texture* t = nullptr;
  for (int i = 0; i < 3; ++i) {
    t = s.texture(200, 200);
    w.frames(1);
  }
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->w, 200) << "a still picture keeps its exact size";
  // Growing by less than a quarter: the texture it has is drawn scaled, nothing new is made.
  std::vector<int> widths;
  for (int i = 1; i <= 9; ++i) {
    widths.push_back(s.texture(200.0f + 5 * i, 200.0f + 5 * i)->w);
    w.frames(1);
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(widths[static_cast<size_t>(i)], 200) << "frame " << i + 1 << " of the change";
  // Settled at 245: rasterised at that size once it has held 12 frames, taken 8 frames later.
  widths.clear();
  for (int i = 0; i < 24; ++i) {
    widths.push_back(s.texture(245, 245)->w);
    w.frames(1);
  }
  // (the last frame of the growth drew 245 already: one of the 12)
  for (int i = 0; i < 19; ++i) EXPECT_EQ(widths[static_cast<size_t>(i)], 200) << "frame " << i + 1 << " at the settled size";
  EXPECT_EQ(widths.back(), 245) << "the settled size, rasterised meanwhile";
  // A jump far past the nearest texture starts its rasterisation at once.
  widths.clear();
  for (int i = 0; i < 9; ++i) {
    widths.push_back(s.texture(200.0f + 40 * (i + 3), 200.0f + 40 * (i + 3))->w);
    w.frames(1);
  }
  EXPECT_EQ(widths[0], 245) << "the nearest texture stands in";
  EXPECT_GT(widths[8], 245) << "the first far size, rasterised meanwhile";
}

// The pictures of a changing size come and go (a sprite keeps a few): their
// rooms are reused, so a long tween does not take page after page.
TEST(Drawing, APictureThatKeepsChangingSizeReusesTheRoomOfItsOldPictures) {
  test::TestWorld w;
  test::RenderScope r;
  Sprite s = Sprite::load("sandbox/coin");
  ASSERT_TRUE(s.valid());
  for (int i = 0; i < 3; ++i) {
    s.texture(120, 120);
    w.frames(1);
  }
  auto ease = [&] {  // an ease settling: each pixel size held a few frames (rasterised exactly)
    for (int i = 0; i < 600; ++i) {
      const float side = 130.0f + float(i / 3 % 110);
      ASSERT_NE(s.texture(side, side), nullptr);
      w.frames(1);
    }
  };
  const auto& tp = gfx::detail::pages();
  ease();
  const size_t pages = tp.pages.size() + tp.reusable.size();
  EXPECT_LE(pages, 6u);
  ease();
  EXPECT_EQ(tp.pages.size() + tp.reusable.size(), pages) << "the second ease takes no more pages";
}

TEST(Drawing, TextThatKeepsChangingReusesTheRoomOfItsOldPictures) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [900, 300]},
                                     {"type": "Text", "text": "0", "fontSize": 60, "color": [1, 1, 1, 1]}]}]}]})"))
      << w.log();
  Text* label = w.entity("Label")->GetComponent<Text>();
  std::mt19937 rng(7);
  w.frames(1);
  const size_t pages = gfx::sharedPageCount();
  for (int i = 0; i < 300; ++i) {  // far more than one page holds at once
    label->text = std::string(1 + rng() % 20, char('a' + rng() % 26));
    label->fontSize = 30 + static_cast<int>(rng() % 90);
    w.frames(1);
  }
  EXPECT_EQ(gfx::sharedPageCount(), pages);
  label->text = "";
  w.frames(1);
  FramePixels empty = r.lastFrame();
  label->text = "W";
  label->fontSize = 200;
  w.frames(1);
  EXPECT_GT(compare(empty, r.lastFrame()).pixels, 500) << "the last text is drawn";
}

// A template's pictures made ahead (for what appears mid-play): its first
// frame uploads and waits for nothing, and looks as it would have without.
TEST(Drawing, PicturesMadeAheadAreTheOnesTheFirstDrawWouldMake) {
  test::TestWorld w;
  test::RenderScope r;
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 4.8}]},
    {"name": "Pieces", "active": false, "scale": [1.5, 1.5, 1], "children": [
      {"name": "Big", "position": [-1, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "knife/log_piece1"}]},
      {"name": "Small", "position": [1.5, 0, 0], "scale": [0.5, 0.5, 1], "components": [{"type": "SpriteRenderer", "sprite": "sandbox/coin"}]}]}]})"))
      << w.log();
  Entity* pieces = w.entity("Pieces");
  w.frames(1);
  const size_t cached = spriteTextureCount();
  SpriteRenderer::prepare(*pieces);
  for (int i = 0; i < 50; ++i) {  // the pixels come from other threads: a few frames to upload them
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    w.frames(1);
  }
  EXPECT_EQ(spriteTextureCount(), cached) << "made ahead, kept out of the cache until drawn";
  pieces->SetActive(true);
  const Entity* big = w.entity("Big");
  const SpriteRenderer* sr = big->GetComponent<SpriteRenderer>();
  const Vec2 px = sr->drawnSize() * 1.5f * Camera::main()->pixelsPerUnit();
  const gfx::Texture* t = sr->sprite.texture(px.x, px.y);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->w, static_cast<int>(std::lround(px.x))) << "the exact size a first draw makes";
  EXPECT_TRUE(gfx::detail::pages().uploads.empty()) << "nothing left to upload with the first frame";
  w.frames(1);
  const FramePixels ahead = r.lastFrame();
  dropSpriteTextures();
  w.frames(1);  // made as the frame asks for it
  const Difference d = compare(ahead, r.lastFrame());
  EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;
}

TEST(Drawing, LargeStillPicturesAreRasterisedTexelForPixel) {
  test::TestWorld w;
  test::RenderScope r;
  Sprite bg = Sprite::load("ui/bg_green");
  ASSERT_TRUE(bg.valid());
  const gfx::Texture* t = nullptr;
  for (int i = 0; i < 3; ++i) t = bg.texture(540, 960);  // drawn at one size, frame after frame
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->w, 540);
  EXPECT_EQ(t->h, 960);
  gfx::flush();  // a new picture's pixels (and so its opacity) arrive when the frame is drawn
  EXPECT_TRUE(t->opaque);
  // A size that changes every frame keeps to the size steps instead.
  for (int i = 0; i < 5; ++i) t = bg.texture(300.0f + 7 * i, 533.0f + 13 * i);
  EXPECT_GE(t->w, 328);
  EXPECT_NE(t->w, 328);
}

// A picture of one plain colour (one rectangle over the whole of it) is drawn
// from one small texture at every size, and looks as the colour drawn plain.
TEST(Drawing, APlainColourPictureIsOneSmallTextureDrawnAsThePlainColour) {
  struct Case {
    const char* what;
    const char* svg;
    bool plain;
  };
  const Case cases[] = {
      {"one rectangle over the whole", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <rect width="100" height="100" fill="#ffffff"/>
</svg>
)", true},
      {"with an XML declaration and x, y", R"(<?xml version="1.0"?><svg width="20" height="10"><rect x="0" y="0" width="20" height="10" fill="#0a0"/></svg>)", true},
      {"smaller than the picture", R"(<svg width="100" height="100"><rect width="90" height="100" fill="#fff"/></svg>)", false},
      {"moved", R"(<svg width="100" height="100"><rect x="5" width="100" height="100" fill="#fff"/></svg>)", false},
      {"see-through", R"(<svg width="100" height="100"><rect width="100" height="100" fill="#fff" opacity="0.5"/></svg>)", false},
      {"a gradient", R"x(<svg width="100" height="100"><rect width="100" height="100" fill="url(#g)"/></svg>)x", false},
      {"a second shape", R"(<svg width="100" height="100"><rect width="100" height="100" fill="#fff"/><circle r="5" fill="#000"/></svg>)", false},
      {"a shifted view", R"(<svg width="100" height="100" viewBox="10 0 100 100"><rect width="100" height="100" fill="#fff"/></svg>)", false},
      {"a stroke", R"(<svg width="100" height="100"><rect width="100" height="100" fill="#fff" stroke="#000"/></svg>)", false},
  };
  for (const Case& c : cases) {
    const bool wide = std::string(c.what).find("XML") != std::string::npos;
    EXPECT_EQ(detail::plainPicture(c.svg, wide ? 20 : 100, wide ? 10 : 100), c.plain) << c.what;
  }

  const char* kShade = R"({"entities": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 4.8, "backgroundColor": [0.2, 0.3, 0.4, 1]}]},
    {"name": "Back", "components": [{"type": "SpriteRenderer", "sprite": "ui/bg_green"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}],
     "children": [{"name": "Shade", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-200, -300]},
       {"type": "Image", SPRITE"color": [0.05, 0.1, 0.3, 0.6]}]}]}]})";
  std::vector<FramePixels> frames;
  for (const char* sprite : {R"("sprite": "ui/white", )", ""}) {  // the picture, or the colour drawn plain
    std::string scene = kShade;
    scene.replace(scene.find("SPRITE"), 6, sprite);
    test::TestWorld w;
    test::RenderScope r;
    ASSERT_TRUE(w.loadScene(scene)) << w.log();
    w.frames(3);
    frames.push_back(r.lastFrame());
  }
  const Difference d = compare(frames[0], frames[1]);
  EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;

  test::TestWorld w;
  test::RenderScope r;
  const Sprite white = Sprite::load("ui/white"), panel = Sprite::load("ui/panel");
  ASSERT_TRUE(white.valid() && panel.valid());
  const gfx::Texture* big = white.texture(1080, 1920);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(white.texture(37, 12), big) << "one texture for every size";
  EXPECT_LE(big->w * big->h, 16);
  EXPECT_NE(panel.texture(400, 300), panel.texture(40, 30)) << "a detailed picture is rasterised per size";
}

}  // namespace
}  // namespace vt
