/*
 * Keeps the list of canvases held by the current UiService and turns the window size into a scale
 * and a size in canvas units. Both constructors append to that list and the destructor takes the
 * entry out, so a copy is listed in its own right, with a new sequence number. size() divides the
 * window by scaleFactor().
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiService.h"

namespace vt {
namespace {
std::vector<Canvas*>& canvases() { return UiService::current().canvases; }
uint64_t nextSeq() { return ++UiService::current().canvasSeq; }
}  // namespace

VT_REGISTER(Canvas) {
  t.field("sortingOrder", &Canvas::sortingOrder)
      .field("match", &Canvas::match)
      .field("expand", &Canvas::expand)
      .field("referenceResolution", &Canvas::referenceResolution);
}

Canvas::Canvas() : seq_(nextSeq()) { canvases().push_back(this); }
Canvas::Canvas(const Canvas& o)
    : Component(o), sortingOrder(o.sortingOrder), match(o.match), expand(o.expand), referenceResolution(o.referenceResolution),
      seq_(nextSeq()) {
  canvases().push_back(this);
}
Canvas::~Canvas() {
  if (UiService* s = UiService::find()) std::erase(s->canvases, this);
}

const std::vector<Canvas*>& Canvas::all() { return canvases(); }

float Canvas::scaleFactor() const {
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 1080;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 1920;
  if (expand) return std::min(Screen::width() / rw, Screen::height() / rh);
  float m = std::clamp(match, 0.0f, 1.0f);
  // Blends the logarithms, not the ratios: width ratio 2 and height ratio 1 with match 0.5 give
  // sqrt(2), about 1.41, not 1.5.
  float lw = std::log(Screen::width() / rw), lh = std::log(Screen::height() / rh);
  return std::exp(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
  float s = scaleFactor();
  return {Screen::width() / s, Screen::height() / s};
}

}  // namespace vt
