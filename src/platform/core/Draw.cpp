#include "platform/core/Draw.h"

#include <algorithm>

namespace vt {

namespace {
std::vector<DrawSource*>& sources() { return DrawService::current().sources; }
OutlineProvider& outlineFn() { return DrawService::current().outline; }
DrawPoseProvider& poseFn() { return DrawService::current().pose; }
}  // namespace

DrawSource::DrawSource() { sources().push_back(this); }
DrawSource::~DrawSource() {
  DrawService* d = DrawService::find();
  if (!d) return;
  auto& s = d->sources;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}
const std::vector<DrawSource*>& DrawSource::all() { return sources(); }

void setSpriteOutlineProvider(OutlineProvider f) { outlineFn() = std::move(f); }
std::vector<std::vector<Vec2>> spriteOutline(const std::string& sprite) {
  return outlineFn() ? outlineFn()(sprite) : std::vector<std::vector<Vec2>>{};
}

void setDrawPoseProvider(DrawPoseProvider f) { poseFn() = std::move(f); }
bool drawPose(const Entity& e, float alpha, Vec2& position, float& rotation) {
  return poseFn() ? poseFn()(e, alpha, position, rotation) : false;
}

}  // namespace vt
