/*
 * Drives the UI as a player would and checks what is hit, selected, called and scrolled. Most
 * pointer tests load the shared scene, queue events in a PointerFeed and run a frame, since queued
 * events are delivered only in that frame's input phase; the outcome is then read from the
 * selection and from the components on "Target". Points are in window pixels while positions in
 * scenes are in canvas units, two to a pixel at 540 x 960. The remaining tests cover errors in
 * widget data, the slider's range and the canvas scale.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Screen.h"
#include "platform/core/Tween.h"
#include "platform/input/InputScript.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "support/RenderSupport.h"
#include "support/TestWorld.h"

namespace vt {
namespace {

// Sets the window size for one scope. The destructor goes back to the reference constants, not to
// the size found before, so guards should not be nested.
class ScreenGuard {
 public:
  explicit ScreenGuard(int w, int h) { Screen::setSize(w, h); }
  ~ScreenGuard() { Screen::setSize(Screen::kReferenceWidth, Screen::kReferenceHeight); }
};

// Turns a miss into an empty name, so that hits and misses can stand in the same table.
std::string nameAt(Vec2 p) {
  Entity* e = EventSystem::RaycastAt(p);
  return e ? e->name : "";
}

TEST(UiHits, TopmostElementTakingHitsAtSeveralScreenSizes) {
  struct Probe {
    Vec2 at;  // at 540 x 960
    const char* want;
  } probes[] = {
      {{270, 230}, "Play"},     // the label on it takes no hits
      {{196, 201}, "Play"},     // just inside its corner
      {{190, 230}, "Panel"},    // just outside it, on the panel
      {{270, 355}, "Off"},
      {{520, 20}, "Corner"},    // anchored to the top right
      {{430, 20}, ""},
      {{20, 940}, ""},          // an image that takes no hits
      {{270, 915}, ""},         // a hidden one
      {{270, 620}, "Item0"},    // inside the scroll view
      {{270, 700}, "Scroll"},
      {{270, 840}, ""},         // an item clipped away by the scroll view
  };
  for (float k : {1.0f, 2.0f, 0.5f}) {
    test::TestWorld w;
    // Made before the scene is loaded and after the world, so the size is in place for the layout
    // and is restored while the world still exists.
    ScreenGuard screen(static_cast<int>(540 * k), static_cast<int>(960 * k));
    ASSERT_TRUE(w.loadScene(test::kUiScene)) << w.log();
    // Points are scaled with the window: at k = 2 the probe (270, 230) becomes (540, 460) and must
    // still find Play.
    for (const Probe& p : probes) EXPECT_EQ(nameAt(p.at * k), p.want) << "at " << p.at.x << "," << p.at.y << " scale " << k;
  }
}

TEST(UiHits, TweenedLocalPositionMovesTheElement) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(test::kUiScene)) << w.log();
  Tween::LocalMoveX(*w.entity("Corner"), -600, 0.5f).SetEase(Ease::Linear);
  // Runs past the tween's 0.5 seconds, so that the element has reached its end position.
  w.seconds(0.6);
  EXPECT_EQ(nameAt({520, 20}), "");
  EXPECT_EQ(nameAt({220, 20}), "Corner");  // 600 canvas units = 300 pixels to the left
}

// One press and release, with the selection and the calls it must lead to. The calls are compared
// as a whole list, so an extra call or a wrong order fails too.
struct Press {
  Vec2 down, up;
  const char* selectedAfter;  // the control holding the selection after the release
  std::vector<std::string> calls;
};

TEST(UiPointer, PressesSelectHoldAndClickAsReleased) {
  const Press cases[] = {
      {{270, 230}, {270, 232}, "Play", {"HitInt 3"}},
      {{270, 230}, {270, 300}, "Play", {}},  // released off the button: no click, still selected
      {{270, 355}, {270, 355}, "", {}},      // not interactable: clears, no click
      {{520, 20}, {520, 20}, "Corner", {"HitText knife", "Hit"}},
      {{100, 300}, {100, 300}, "", {}},      // a panel is no control
      {{20, 600}, {20, 600}, "", {}},        // nothing there
  };
  for (const Press& c : cases) {
    test::TestWorld w;
    test::UiScope ui;
    test::PointerFeed feed;
    ASSERT_TRUE(w.loadScene(test::kUiScene)) << w.log();
    EventSystem::SetSelectedGameObject(w.entity("Item0"));  // a stale selection a press must replace
    feed.down(c.down);
    // The press needs a frame of its own: with both events queued at once, press and release would
    // arrive in the same input phase.
    w.frames(1);
    feed.up(c.up);
    w.frames(1);
    Entity* sel = EventSystem::currentSelectedGameObject();
    EXPECT_EQ(sel ? sel->name : "", c.selectedAfter) << c.down.x << "," << c.down.y;
    EXPECT_EQ(w.entity("Target")->GetComponent<test::ClickLog>()->calls, c.calls) << c.down.x << "," << c.down.y;
    EXPECT_TRUE(w.log().empty()) << w.log();
  }
}

TEST(UiPointer, GameCodeSeesThePressAndTheSelectionOfTheSameFrame) {
  test::TestWorld w;
  test::UiScope ui;
  test::PointerFeed feed;
  ASSERT_TRUE(w.loadScene(test::kUiScene)) << w.log();
  auto* probe = w.entity("Target")->GetComponent<test::PressProbe>();
  struct Step {
    Vec2 at;
    const char* selected;
    bool overUi;
  } steps[] = {
      {{270, 230}, "Play", true},   // on a button: the press is still seen, with the button selected
      {{20, 600}, "", false},       // elsewhere: the same frame already has the selection cleared
      {{100, 300}, "", true},       // on a panel
      {{520, 20}, "Corner", true},
  };
  // World and probe live through all the steps, so the number of presses adds up instead of
  // starting again at zero.
  int n = 0;
  for (const Step& s : steps) {
    feed.down(s.at);
    w.frames(1);
    // Without this release the next step would press a pointer that is still down.
    feed.up(s.at);
    w.frames(1);
    ++n;
    EXPECT_EQ(probe->downs, n);
    EXPECT_EQ(probe->selectedAtDown, s.selected) << s.at.x << "," << s.at.y;
    EXPECT_EQ(probe->overUiAtDown, s.overUi) << s.at.x << "," << s.at.y;
  }
}

TEST(UiPointer, ScriptClicksPressTheFirstShownButtonBoundToTheMethodAndArgument) {
  // With no argument given, any button bound to the method fits, so "HitInt" alone finds Play, the
  // first in the scene. The button is pressed as a whole: asking for "Hit" on Corner also runs its
  // "HitText" binding, which is listed before it.
  struct Case {
    const char* method;
    std::optional<int> arg;
    bool pressed;
    std::vector<std::string> calls;
  } cases[] = {
      {"HitInt", 3, true, {"HitInt 3"}},
      {"HitInt", 12, true, {"HitInt 12"}},  // clicks go to buttons scrolled out of view too
      {"HitInt", std::nullopt, true, {"HitInt 3"}},
      {"HitInt", 4, false, {}},
      {"Hit", std::nullopt, true, {"HitText knife", "Hit"}},  // the disabled "Off" is passed over
      {"Nope", std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    test::UiScope ui;
    ASSERT_TRUE(w.loadScene(test::kUiScene)) << w.log();
    InputScript script;
    InputScript::Event e;
    e.frame = 0;
    e.verb = "click";
    e.text = c.method;
    e.arg = c.arg;
    script.setEvents({e});
    Engine::get().addSystem(&script, 1);
    w.frames(1);
    // The engine holds only a pointer to the script, a local of this pass, so it must be taken out
    // before the script goes out of scope.
    Engine::get().removeSystem(&script);
    EXPECT_EQ(w.entity("Target")->GetComponent<test::ClickLog>()->calls, c.calls) << c.method;
    // The log line about a missing button has to appear exactly when nothing was pressed.
    EXPECT_EQ(w.log().find("no shown button") == std::string::npos, c.pressed) << w.log();
  }
}

TEST(UiPointer, HiddenButtonsAreNotClickedByScripts) {
  test::TestWorld w;
  test::UiScope ui;
  ASSERT_TRUE(w.loadScene(test::kUiScene)) << w.log();
  // Play is hidden only through its parent. The argument 3 below matters: Item0 is bound to the
  // same method with 10 and is still shown.
  w.entity("Panel")->SetActive(false);
  EXPECT_FALSE(EventSystem::ClickBound("HitInt", 3));
  EXPECT_TRUE(w.entity("Target")->GetComponent<test::ClickLog>()->calls.empty());
}

TEST(UiPointer, DraggingAScrollViewScrollsWithinItsContentAndCancelsTheClick) {
  test::TestWorld w;
  test::UiScope ui;
  test::PointerFeed feed;
  ASSERT_TRUE(w.loadScene(test::kUiScene)) << w.log();
  Entity* content = w.entity("Content");
  feed.down({270, 620});  // on Item0
  w.frames(1);
  feed.move({270, 560});
  w.frames(1);
  feed.move({270, 500});  // 120 pixels up: 240 canvas units
  w.frames(1);
  // The canvas scale is 0.5, so 120 pixels of pointer travel are 120 / 0.5 = 240 units of content.
  EXPECT_NEAR(content->localPosition().y, 240, 0.5f);
  feed.up({270, 500});
  w.frames(1);
  EXPECT_TRUE(w.entity("Target")->GetComponent<test::ClickLog>()->calls.empty()) << "a drag is no click";
  // Item2 started at y 805..880, below the view's edge at 780; moved up by 120 pixels it covers
  // 685..760 and so the point at 700.
  EXPECT_EQ(nameAt({270, 700}), "Item2") << "scrolled into view";
  // Far past the end: the content stops with its bottom at the view's bottom (1200 - 400).
  feed.down({270, 700});
  w.frames(1);
  feed.move({270, 100});
  w.frames(1);
  feed.move({270, 0});
  w.frames(1);
  feed.up({270, 0});
  w.frames(1);
  // The second drag covers 700 pixels, or 1400 units, on top of the 240 already scrolled; the
  // limit holds it at 800.
  EXPECT_NEAR(content->localPosition().y, 800, 0.5f);
  EXPECT_TRUE(w.entity("Target")->GetComponent<test::ClickLog>()->calls.empty());
}

TEST(UiPointer, AFlungViewGlidesOnAndTheUiUnderAnIdlePointerIsKnown) {
  test::TestWorld w;
  test::UiScope ui;
  test::PointerFeed feed;
  ASSERT_TRUE(w.loadScene(test::kUiScene)) << w.log();
  auto* view = w.entity("Scroll")->GetComponent<ScrollRect>();
  // The shared scene turns inertia off, so that drags there end at exact offsets; here the glide
  // after the release is what is tested.
  view->inertia = true;
  Entity* content = w.entity("Content");
  feed.down({270, 620});
  w.frames(1);
  feed.move({270, 590});
  w.frames(1);
  feed.move({270, 560});
  w.frames(1);
  feed.up({270, 560});
  w.frames(1);
  // Read after the frame that handled the release, so that movement from here on can't come from
  // the drag.
  const float released = content->localPosition().y;
  w.frames(5);  // no pointer events: the view goes on by itself
  EXPECT_GT(content->localPosition().y, released + 1);
  w.frames(600);
  const float rest = content->localPosition().y;
  w.frames(5);
  EXPECT_EQ(content->localPosition().y, rest) << "and comes to rest";
  // The position can stand still while gliding() is still true, so this waits for the speed itself
  // to run out. The bound turns a view that never stops into a failed check instead of an endless
  // loop.
  for (int i = 0; i < 10000 && view->gliding(); ++i) w.frames(1);
  ASSERT_FALSE(view->gliding()) << "its speed dies away";
  // A pointer that only moves, nothing pressed: let go just above the view, over nothing; then
  // over the view, off the UI again, and over a button.
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
  const Vec2 places[] = {{270, 700}, {20, 600}, {270, 230}};
  const bool over[] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    feed.move(places[i]);
    w.frames(1);
    EXPECT_EQ(EventSystem::IsPointerOverGameObject(), over[i]) << places[i].x << "," << places[i].y;
  }
}

TEST(UiPointer, ABoundMethodThatIsMissingIsOneErrorLine) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "T"}, {"name": "B", "components": [
    {"type": "Button", "onClick": [{"target": "/T", "method": "Launch"}]}]}]})"));
  // Compares the whole log, so there must be this one line and nothing else. It is there after
  // loading alone, without a click or a frame, and the scene still counts as loaded.
  EXPECT_EQ(w.log(), "error Button /B: no component of /T has a method \"Launch\"\n");
}

// Unlike a missing method, each of these mistakes makes the whole scene fail to load. Only the
// telling part of each message is compared.
TEST(UiData, BadButtonAndWidgetDataIsOneClearError) {
  struct Case {
    const char* component;
    const char* error;
  } cases[] = {
      {R"({"type": "Button", "onClick": [{"target": "/Nowhere", "method": "Hit"}]})", "no entity at path \"/Nowhere\""},
      {R"({"type": "Button", "onClick": [{"method": ""}]})", "needs a \"method\" name"},
      {R"({"type": "Button", "onClick": [{"method": "Hit", "arg": 1.5}]})", "an integer or a text"},
      {R"({"type": "Button", "onClick": [{"method": "Hit", "args": 1}]})", "unknown member \"args\""},
      {R"({"type": "Text", "alignment": "sideways"})", "an alignment such as"},
      {R"({"type": "Image", "fillMethod": "radial"})", "\"none\", \"horizontal\" or \"vertical\""},
      {R"({"type": "Image", "imageType": "tiled"})", "\"simple\" or \"sliced\""},
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    EXPECT_FALSE(w.loadScene(std::string(R"({"entities": [{"name": "E", "components": [)") + c.component + "]}]}"));
    EXPECT_NE(w.log().find(c.error), std::string::npos) << c.component << "\n" << w.log();
  }
}

TEST(Slider, ValuesAreClampedToTheRangeAndTheFillFollows) {
  // Covers values inside, below and above the range, a range across zero, rounding to whole
  // numbers (3.6 becomes 4) and NAN, which must end at the minimum instead of spreading into the
  // anchors.
  struct Case {
    float min, max;
    bool whole;
    float set, want;
  } cases[] = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -3, 0}, {0, 1, false, 7, 1},   {0, 100, false, 100.5f, 100},
      {-5, 5, false, 0, 0},        {0, 10, true, 3.6f, 4}, {10, 20, false, 5, 10}, {0, 1, false, NAN, 0},
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [600, 60]},
        {"type": "Slider", "fillRect": "Fill", "handleRect": "Handle"}],
       "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]},
                    {"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [40, 40]}]}]}]}]})"))
        << w.log();
    auto* s = w.entity("Bar")->GetComponent<Slider>();
    s->minValue = c.min;
    s->maxValue = c.max;
    s->wholeNumbers = c.whole;
    // Comes after the range and the whole-number flag are set, because the value is fitted to them
    // at the time of the call.
    s->setValue(c.set);
    EXPECT_FLOAT_EQ(s->value, c.want) << c.set << " in " << c.min << ".." << c.max;
    // The share of the range that is filled: 4 in 0..10 gives 0.4, and 0 in -5..5 gives 0.5. The
    // fill ends at this anchor and the handle sits on it, both already updated by setValue() with
    // no frame run in between.
    float t = (c.want - c.min) / (c.max - c.min);
    EXPECT_FLOAT_EQ(w.entity("Fill")->GetComponent<RectTransform>()->anchorMax.x, t);
    EXPECT_FLOAT_EQ(w.entity("Handle")->GetComponent<RectTransform>()->anchorMin.x, t);
    // A value written straight into the field is clamped by the next frame.
    s->value = c.max + 1;
    w.frames(1);
    EXPECT_FLOAT_EQ(s->value, c.max);
  }
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

TEST(Canvas, ScalesTheReferenceResolutionToTheWindow) {
  // With a reference of 1080 x 1920, match 0 takes the width ratio and match 1 the height ratio:
  // 900 x 700 gives 900 / 1080 = 0.8333 or 700 / 1920 = 0.3646. With expand the smaller ratio is
  // used whatever match says, so 1080 x 2400 gives 1 and not 1.25.
  struct Case {
    int w, h;
    float match;
    bool expand;
    float scale;
  } cases[] = {
      {540, 960, 0.5f, false, 0.5f},  {1080, 1920, 0, false, 1},     {1080, 2400, 0, false, 1},
      {1080, 2400, 1, false, 1.25f},  {900, 700, 1, false, 0.3646f}, {900, 700, 0, false, 0.8333f},
      {900, 700, 0, true, 0.3646f},   {1080, 2400, 1, true, 1},      {2160, 3840, 0.5f, true, 2},
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    ScreenGuard screen(c.w, c.h);
    Entity* e = World::get().createEntity("Canvas");
    auto* canvas = e->AddComponent<Canvas>();
    canvas->match = c.match;
    canvas->expand = c.expand;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-3f) << c.w << "x" << c.h << " match " << c.match << " expand " << c.expand;
    // The canvas size is in its own units, so multiplied by the scale it must give back the
    // window's width, whichever ratio was chosen.
    EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), c.w, 0.01f);
  }
}

}  // namespace
}  // namespace vt
