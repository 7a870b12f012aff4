/*
 * Flattens the shown canvases into one list of nodes, each with its rectangle, its transform to
 * window pixels, its clip and its UI components. buildUiLayout() syncs the sliders, sorts the
 * canvases and adds a root node for each; layoutEntity() and layoutChildren() then call each other
 * down the tree, handing on the frame, rectangle and clip. Parents come before their children and
 * lower canvases before higher ones, an order that hit testing relies on when it searches from the
 * end.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Entity.h"
#include "platform/core/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace vt {
namespace {

// The UI parts an entity has, the first component of each kind in its list
// (as GetComponent finds them), in one walk of the list. Which kinds a
// component is (it may be more than one) is worked out once per class.
struct UiParts {
  RectTransform* rect = nullptr;
  Button* button = nullptr;
  Image* image = nullptr;
  Text* text = nullptr;
  Slider* slider = nullptr;
  ScrollRect* scroll = nullptr;
};
enum : uint8_t { kRect = 1, kButton = 2, kImage = 4, kText = 8, kSlider = 16, kScroll = 32 };

// Returns the bits of every kind c can be cast to. The answer depends on the class alone, so the
// casts run once per class and later calls are lookups.
uint8_t kindsOf(Component* c) {
  // The classes met lately, by where their type information lies (a few
  // classes make up a whole UI), before the table of every class met.
  struct Recent {
    const std::type_info* type = nullptr;
    uint8_t kinds = 0;
  };
  static Recent recent[32];
  static std::unordered_map<const std::type_info*, uint8_t> known;
  const std::type_info* t = &typeid(*c);
  // The shift drops low address bits, which alignment leaves mostly alike. Two classes sharing a
  // slot only overwrite each other there; the stored type is compared and the map still has both.
  Recent& r = recent[(reinterpret_cast<uintptr_t>(t) >> 4) % std::size(recent)];
  if (r.type == t) return r.kinds;
  auto it = known.find(t);
  if (it != known.end()) {
    r = {t, it->second};
    return it->second;
  }
  const uint8_t k = (dynamic_cast<RectTransform*>(c) ? kRect : 0) | (dynamic_cast<Button*>(c) ? kButton : 0) |
                    (dynamic_cast<Image*>(c) ? kImage : 0) | (dynamic_cast<Text*>(c) ? kText : 0) |
                    (dynamic_cast<Slider*>(c) ? kSlider : 0) | (dynamic_cast<ScrollRect*>(c) ? kScroll : 0);
  known.emplace(t, k);
  r = {t, k};
  return k;
}

template <class T>
void take(T*& slot, Component* c, uint8_t kinds, uint8_t kind) {
  // A filled slot is left alone, which keeps the first component of each kind. The bit test spares
  // the cast for classes that cannot match.
  if (!slot && (kinds & kind)) slot = dynamic_cast<T*>(c);
}

UiParts partsOf(const Entity& e) {
  UiParts p;
  for (const auto& comp : e.components()) {
    Component* c = comp.get();
    const uint8_t k = kindsOf(c);
    if (!k) continue;
    take(p.rect, c, k, kRect);
    take(p.button, c, k, kButton);
    take(p.image, c, k, kImage);
    take(p.text, c, k, kText);
    take(p.slider, c, k, kSlider);
    take(p.scroll, c, k, kScroll);
  }
  return p;
}

void layoutChildren(const Entity* parent, const Affine& parentFrame, Vec2 pMin, Vec2 pSize, float ups, UiClip clip,
                    std::vector<UiNode>& out);

void layoutEntity(Entity* e, const Affine& parentFrame, Vec2 pMin, Vec2 pSize, float ups, const UiClip& clip,
                  std::vector<UiNode>& out) {
  // Returning here leaves out the whole subtree, not just this entity.
  if (!e->activeSelf()) return;
  UiNode n;
  n.entity = e;
  n.unitsToPixels = ups;
  n.clip = clip;
  Vec3 lp = e->localPosition();
  Vec3 ls = e->localScale();
  float rot = e->localEulerAngles().z;
  const UiParts parts = partsOf(*e);
  if (auto* rt = parts.rect) {
    // The anchored span plus sizeDelta: in a parent 1000 wide, anchors 0 and 1 with sizeDelta -40
    // give 960. With equal anchors the span is 0 and sizeDelta is the whole size.
    Vec2 size{pSize.x * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x,
              pSize.y * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y};
    // The pivot picks the point within the anchored span: anchors 0.2 and 0.6 with pivot 0.5 in a
    // parent from 0 to 1000 give 400.
    Vec2 anchor{pMin.x + pSize.x * (rt->anchorMin.x + (rt->anchorMax.x - rt->anchorMin.x) * rt->pivot.x),
                pMin.y + pSize.y * (rt->anchorMin.y + (rt->anchorMax.y - rt->anchorMin.y) * rt->pivot.y)};
    n.toScreen = parentFrame * Affine::TRS(anchor + lp.xy(), rot, {ls.x, ls.y});
    // The pivot is the origin of the node's space, so rotation and scale turn about it. A width of
    // 100 with pivot 0.25 runs from -25 to 75.
    n.rectMin = {-rt->pivot.x * size.x, -rt->pivot.y * size.y};
    n.rectSize = size;
  } else {
    // A plain entity groups its children over the parent's whole rectangle.
    n.toScreen = parentFrame * Affine::TRS(lp.xy(), rot, {ls.x, ls.y});
    n.rectMin = pMin;
    n.rectSize = pSize;
  }
  n.button = parts.button;
  // Multiplied on the right, so the button shrinks or grows about its own pivot, and its children
  // follow because they inherit this frame.
  if (n.button && n.button->isPressed() && n.button->pressedScale != 1)
    n.toScreen = n.toScreen * Affine::TRS({0, 0}, 0, {n.button->pressedScale, n.button->pressedScale});
  n.image = parts.image;
  n.text = parts.text;
  n.slider = parts.slider;
  n.scroll = parts.scroll;
  // A disabled image or text is neither a hit target nor a part of the node, and a disabled scroll
  // view stops clipping and gliding. Button and slider stay set, so code using them has to check
  // enabled() itself.
  if (n.image && !n.image->enabled()) n.image = nullptr;
  if (n.text && !n.text->enabled()) n.text = nullptr;
  if (n.scroll && !n.scroll->enabled()) n.scroll = nullptr;
  out.push_back(n);
  UiClip inner = clip;
  // Only what lies below the view gets the narrower clip; the view's own node, already added,
  // keeps the outer one. Nested views intersect. screenBox() is aligned to the window, so a
  // rotated view clips to its bounding box.
  if (n.scroll) {
    UiClip b = n.screenBox();
    inner = {std::max(clip.x0, b.x0), std::max(clip.y0, b.y0), std::min(clip.x1, b.x1), std::min(clip.y1, b.y1)};
  }
  Affine frame = n.toScreen;
  Vec2 rmin = n.rectMin, rsize = n.rectSize;
  layoutChildren(e, frame, rmin, rsize, ups, inner, out);
}

void layoutChildren(const Entity* parent, const Affine& parentFrame, Vec2 pMin, Vec2 pSize, float ups, UiClip clip,
                    std::vector<UiNode>& out) {
  for (Entity* c : parent->children()) layoutEntity(c, parentFrame, pMin, pSize, ups, clip, out);
}

// A canvas below another enabled one is no root: it is laid out as an ordinary entity of the outer
// tree, and listing it again would add its nodes twice.
bool underAnotherCanvas(const Entity* e) {
  for (const Entity* p = e->parent(); p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return true;
  return false;
}

}  // namespace

bool UiNode::contains(Vec2 screen) const {
  // The clip is in window pixels, so it is tested before the point is taken into the node's space.
  // There the rectangle is upright even when the node is rotated, and its edges count as inside.
  if (!clip.contains(screen)) return false;
  Vec2 l = toScreen.inverse().apply(screen);
  return l.x >= rectMin.x && l.x <= rectMin.x + rectSize.x && l.y >= rectMin.y && l.y <= rectMin.y + rectSize.y;
}

UiClip UiNode::screenBox() const {
  // Starts inside out, so the first corner sets all four sides. All corners are needed because
  // rotation or the flipped y axis can make any of them the outermost.
  UiClip b{1e9f, 1e9f, -1e9f, -1e9f};
  for (Vec2 c : {rectMin, rectMin + Vec2{rectSize.x, 0}, rectMin + rectSize, rectMin + Vec2{0, rectSize.y}}) {
    Vec2 p = toScreen.apply(c);
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

void buildUiLayout(std::vector<UiNode>& out) {
  out.clear();
  // Must come before the walk, which reads the anchors that sync() writes to fills and handles.
  for (Slider* s : Slider::all())
    if (s->gameObject() && s->gameObject()->isLive()) s->sync();
  std::vector<Canvas*> shown;
  for (Canvas* c : Canvas::all()) {
    Entity* e = c->gameObject();
    if (!e || !e->isLive() || e->removalPending() || !c->isActiveAndEnabled() || underAnotherCanvas(e)) continue;
    shown.push_back(c);
  }
  // Equal sortingOrder falls back to creation order, so a newer canvas lies on top of an older
  // one.
  std::stable_sort(shown.begin(), shown.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->sequence() < b->sequence();
  });
  for (Canvas* c : shown) {
    float s = c->scaleFactor();
    Vec2 size = c->size();
    // Canvas space: origin at the bottom left, y up, in canvas units.
    Affine toScreen{s, 0, 0, -s, 0, float(Screen::height())};
    UiNode root;
    // The canvas entity's own position, rotation and scale are not read; its frame comes from the
    // window alone.
    root.entity = c->gameObject();
    root.toScreen = toScreen;
    root.rectMin = {0, 0};
    root.rectSize = size;
    root.unitsToPixels = s;
    root.image = root.entity->GetComponent<Image>();
    root.text = root.entity->GetComponent<Text>();
    out.push_back(root);
    layoutChildren(root.entity, toScreen, {0, 0}, size, s, UiClip{}, out);
  }
}

}  // namespace vt
