/*
 * Turns one frame of pointer state into selection, button presses, slider moves and scrolling.
 * handlePointer() builds the layout, finds the topmost node under the pointer, then handles press
 * or hold, then release, then lets released scroll views glide. What must last between frames (the
 * pressed button, the dragged slider, the scroll view, the last position) lives in the Pointer
 * state of the current UiService. Queries may come at other times; IsPointerOverGameObject()
 * builds the layout itself when the last frame skipped it.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiService.h"

namespace vt {
namespace {

using PointerState = UiService::Pointer;
PointerState& ps() { return UiService::current().pointer; }

constexpr float kDragThresholdPx = 10;

// Decides hits by image and text alone: a node with neither, or with raycastTarget off on both,
// lets the pointer through to what lies behind it.
bool takesHits(const UiNode& n) {
  return (n.image && n.image->raycastTarget) || (n.text && n.text->raycastTarget);
}

// Walks backwards because buildUiLayout() lists parents before children and lower canvases before
// higher ones, so the last match is the topmost. The result points into nodes and is good only
// until that list is rebuilt.
const UiNode* hitNode(const std::vector<UiNode>& nodes, Vec2 p) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (takesHits(*it) && it->contains(p)) return &*it;
  return nullptr;
}

const UiNode* nodeOf(const std::vector<UiNode>& nodes, const Entity* e) {
  for (const UiNode& n : nodes)
    if (n.entity == e) return &n;
  return nullptr;
}

// Finds the nearest enabled T at or above e; a disabled one is passed over and the search goes on
// upwards.
template <class T>
T* upward(Entity* e) {
  for (; e; e = e->parent())
    if (T* t = e->GetComponent<T>(); t && t->enabled()) return t;
  return nullptr;
}

// The control a hit belongs to: the nearest Button or Slider at or above it.
Entity* controlOf(Entity* e) {
  // interactable is not looked at here, so a control that is not interactable still ends the
  // search and keeps the press from reaching a control above it.
  for (; e; e = e->parent())
    if ((e->GetComponent<Button>() && e->GetComponent<Button>()->enabled()) ||
        (e->GetComponent<Slider>() && e->GetComponent<Slider>()->enabled()))
      return e;
  return nullptr;
}

void slideTo(Slider& s, Vec2 p, const std::vector<UiNode>& nodes) {
  const UiNode* n = nodeOf(nodes, s.gameObject());
  if (!n || n->rectSize.x <= 0) return;
  // Measured in the slider's own space, so scale and rotation are undone first. With rectMin.x -50
  // and width 100, a local x of 25 gives 75 / 100 = 0.75.
  Vec2 l = n->toScreen.inverse().apply(p);
  s.setNormalizedValue((l.x - n->rectMin.x) / n->rectSize.x);
}

// Moves a scroll view's content by a window-pixel delta, kept inside the view.
void scrollBy(ScrollRect& sr, Vec2 deltaPx, const std::vector<UiNode>& nodes) {
  Entity* content = sr.content.get();
  const UiNode* view = nodeOf(nodes, sr.gameObject());
  const UiNode* cn = content ? nodeOf(nodes, content) : nullptr;
  if (!view || !cn) return;
  if (!sr.horizontal) deltaPx.x = 0;
  if (!sr.vertical) deltaPx.y = 0;
  UiClip v = view->screenBox(), c = cn->screenBox();
  auto clampAxis = [](float d, float c0, float c1, float v0, float v1) {
    float lo, hi;  // allowed movement of the content's near edge
    if (c1 - c0 > v1 - v0) {
      // Content from 0 to 300 in a view from 0 to 100 gives lo = -200 and hi = 0. Content lying
      // outside these bounds is pulled back even by a delta of zero.
      lo = v1 - c1;  // right or bottom edge may come up to the view's edge
      hi = v0 - c0;
    } else {
      lo = hi = v0 - c0;  // smaller than the view: it rests at the near edge
    }
    return std::clamp(d, std::min(lo, hi), std::max(lo, hi));
  };
  deltaPx.x = clampAxis(deltaPx.x, c.x0, c.x1, v.x0, v.x1);
  deltaPx.y = clampAxis(deltaPx.y, c.y0, c.y1, v.y0, v.y1);
  if (deltaPx.x == 0 && deltaPx.y == 0) return;
  // Window pixels to the content's parent space.
  Entity* parent = content->parent();
  const UiNode* pn = parent ? nodeOf(nodes, parent) : nullptr;
  // The local position is in the parent's frame, so the delta goes through the parent's inverse.
  // In an unrotated parent at scale 2, a drag of 20 pixels down the window becomes -10 in y, as
  // canvas y points up.
  Affine inv = pn ? pn->toScreen.inverse() : cn->toScreen.inverse();
  Vec2 d = inv.applyVector(deltaPx);
  Vec3 lp = content->localPosition();
  content->setLocalPosition({lp.x + d.x, lp.y + d.y, lp.z});
}

// Moves released views on by their velocity, which is in canvas units per second and so is
// multiplied by unitsToPixels for scrollBy(). Raising decelerationRate to the power dt makes the
// slowdown independent of the frame rate: at 0.135, a speed of 1000 is about 367 after half a
// second, however many frames that took.
void glide(const std::vector<UiNode>& nodes) {
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0) return;
  for (const UiNode& n : nodes) {
    ScrollRect* sr = n.scroll;
    if (!sr || sr->dragging() || !sr->inertia) continue;
    if (!sr->gliding()) {
      // Once both axes are below the limit in gliding(), the remainder is dropped so that it
      // cannot add to a later movement.
      sr->velocity = {};
      continue;
    }
    scrollBy(*sr, sr->velocity * n.unitsToPixels * dt, nodes);
    sr->velocity = sr->velocity * std::pow(std::clamp(sr->decelerationRate, 0.0f, 1.0f), dt);
  }
}

}  // namespace

Entity* EventSystem::currentSelectedGameObject() { return ps().selected.get(); }
void EventSystem::SetSelectedGameObject(Entity* e) { ps().selected = e; }
bool EventSystem::IsPointerOverGameObject() {
  PointerState& s = ps();
  // A frame without pointer activity only clears overKnown. The first question after it pays for a
  // layout, and later ones reuse the answer until handlePointer() runs again.
  if (!s.overKnown) {
    buildUiLayout(s.nodes);
    s.over = hitNode(s.nodes, s.last) != nullptr;
    s.overKnown = true;
  }
  return s.over;
}

Entity* EventSystem::RaycastAt(Vec2 screen) {
  // A list of its own leaves the shared nodes of the pointer state untouched.
  std::vector<UiNode> nodes;
  buildUiLayout(nodes);
  const UiNode* n = hitNode(nodes, screen);
  return n ? n->entity : nullptr;
}

bool EventSystem::ClickBound(const std::string& method, std::optional<int> arg) {
  std::vector<Button*> all = Button::all();
  for (Button* b : all) {
    Entity* e = b->gameObject();
    if (!e || !e->isLive() || e->removalPending() || !e->activeInHierarchy() || !b->enabled() || !b->interactable)
      continue;
    if (!b->boundTo(method, arg)) continue;
    // Selected before the click, as a real press would do, so a handler asking for the selection
    // finds this button.
    ps().selected = e;
    b->Click();
    return true;
  }
  return false;
}

void EventSystem::reset() {
  PointerState& s = ps();
  // Must come before the state is replaced, since afterwards nothing here knows which button to
  // release.
  if (Button* b = s.pressedButton.get()) b->setPressed(false);
  s = PointerState{};
}

void EventSystem::handlePointer(const Pointer& pointer) {
  PointerState& s = ps();
  // With nothing pressed, held or let go and no view gliding, nothing here
  // needs the layout: whether the pointer is over the UI is found when asked.
  if (!pointer.down && !pointer.held && !pointer.up &&
      std::none_of(ScrollRect::all().begin(), ScrollRect::all().end(), [](const ScrollRect* sr) { return sr->gliding(); })) {
    s.last = pointer.position;
    s.overKnown = false;
    return;
  }
  buildUiLayout(s.nodes);
  const std::vector<UiNode>& nodes = s.nodes;
  const Vec2 p = pointer.position;
  const UiNode* hit = hitNode(nodes, p);
  s.over = hit != nullptr;
  s.overKnown = true;

  if (pointer.down) {
    // A press can arrive while an earlier one was never released; that button must not stay
    // pressed.
    if (Button* b = s.pressedButton.get()) b->setPressed(false);
    s.pressedButton = nullptr;
    s.draggedSlider = nullptr;
    s.scroll = nullptr;
    s.scrolling = false;
    s.pressAt = s.last = p;
    Entity* control = hit ? controlOf(hit->entity) : nullptr;
    // Cleared first, so a press on empty space or on a control that is not interactable ends with
    // no selection.
    s.selected = nullptr;
    if (control) {
      Button* b = control->GetComponent<Button>();
      Slider* sl = control->GetComponent<Slider>();
      if (b && b->enabled() && b->interactable) {
        s.selected = control;
        s.pressedButton = b;
        b->setPressed(true);
      } else if (sl && sl->enabled() && sl->interactable) {
        s.selected = control;
        s.draggedSlider = sl;
        slideTo(*sl, p, nodes);
      }
    }
    // Looked up whether or not a control was hit: a press on a button inside a scroll view holds
    // both, and the distance dragged decides between them. Zeroing the velocity makes a touch stop
    // a gliding view.
    if (hit)
      if (ScrollRect* sr = upward<ScrollRect>(hit->entity)) {
        s.scroll = sr;
        sr->velocity = {};
      }
  } else if (pointer.held) {
    Vec2 d = p - s.last;
    if (Slider* sl = s.draggedSlider.get()) slideTo(*sl, p, nodes);
    if (ScrollRect* sr = s.scroll.get(); sr && !s.draggedSlider) {
      if (!s.scrolling && (p - s.pressAt).length() >= kDragThresholdPx) {
        s.scrolling = true;
        sr->dragging_ = true;
        // Counts from the press so the content catches up with the pointer: pressed at 100 and
        // seen at 106, then 112, it moves by 12 in this frame, not by 6.
        d = p - s.pressAt;
        if (Button* b = s.pressedButton.get()) b->setPressed(false);  // a drag is no click
        s.pressedButton = nullptr;
      }
      if (s.scrolling) {
        scrollBy(*sr, d, nodes);
        float dt = Time::unscaledDeltaTime();
        if (dt > 0) {
          const UiNode* vn = nodeOf(nodes, sr->gameObject());
          float ups = vn ? vn->unitsToPixels : 1;
          // Twelve pixels in 0.02 s at scale 2 are 300 canvas units per second. Averaging with the
          // old velocity smooths jitter, and halves the speed in each frame the pointer rests
          // before release.
          Vec2 v = d / (ups * dt);
          sr->velocity = sr->velocity * 0.5f + v * 0.5f;
        }
      }
    }
    // A held button looks pressed only while the pointer stays on it.
    if (Button* b = s.pressedButton.get()) b->setPressed(hit && controlOf(hit->entity) == b->gameObject());
  }
  // Set after the held branch, which needs the previous position for its delta.
  s.last = p;

  if (pointer.up) {
    // The press is cleared before Click() runs, so the handler finds it finished. This is no else
    // branch of the press above, so a press and release within one frame still click.
    Button* b = s.pressedButton.get();
    s.pressedButton = nullptr;
    s.draggedSlider = nullptr;
    if (ScrollRect* sr = s.scroll.get()) {
      sr->dragging_ = false;
      // Without a real drag the view must not start to glide.
      if (!s.scrolling) sr->velocity = {};
    }
    s.scroll = nullptr;
    s.scrolling = false;
    if (b) {
      b->setPressed(false);
      if (hit && controlOf(hit->entity) == b->gameObject() && b->interactable) b->Click();
    }
  }
  glide(nodes);
}

}  // namespace vt
