/*
 * Keeps the registry of draw sources and forwards outline and pose queries to installed callbacks,
 * all held in the current DrawService. A source joins both lists when built, leaves and rejoins
 * the drawing list as it turns idle or busy, and drops out when destroyed.
 */
#include "platform/core/Draw.h"

#include <algorithm>

namespace vt {

namespace {
std::vector<DrawSource*>& sources() { return DrawService::current().sources; }
OutlineProvider& outlineFn() { return DrawService::current().outline; }
DrawPoseProvider& poseFn() { return DrawService::current().pose; }
}  // namespace

DrawSource::DrawSource() {
  DrawService& d = DrawService::current();
  order_ = d.made++;
  d.sources.push_back(this);
  d.drawing.push_back(this);  // the last made: last in the order
}
DrawSource::~DrawSource() {
  // A source may outlive the service; then there is no list left to leave.
  DrawService* d = DrawService::find();
  if (!d) return;
  auto& s = d->sources;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  if (!idle_) std::erase(d->drawing, this);
}
const std::vector<DrawSource*>& DrawSource::all() { return sources(); }
const std::vector<DrawSource*>& DrawSource::drawing() { return DrawService::current().drawing; }

void DrawSource::setIdle(bool idle) {
  if (idle == idle_) return;
  idle_ = idle;
  auto& v = DrawService::current().drawing;
  if (idle) {
    std::erase(v, this);
    return;
  }
  // Order numbers only grow, so the list stays sorted and a binary search finds the old place:
  // with 0 and 4 drawing, source 2 returns between them.
  auto at = std::lower_bound(v.begin(), v.end(), order_, [](const DrawSource* s, uint64_t o) { return s->order_ < o; });
  v.insert(at, this);
}

void setSpriteOutlineProvider(OutlineProvider f) { outlineFn() = std::move(f); }
std::vector<std::vector<Vec2>> spriteOutline(const std::string& sprite) {
  return outlineFn() ? outlineFn()(sprite) : std::vector<std::vector<Vec2>>{};
}

void setDrawPoseProvider(DrawPoseProvider f) { poseFn() = std::move(f); }
bool drawPose(const Entity& e, float alpha, Vec2& position, float& rotation) {
  return poseFn() ? poseFn()(e, alpha, position, rotation) : false;
}

}  // namespace vt
