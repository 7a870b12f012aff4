/*
 * Keeps a collider's shape in two forms: the editable paths, and convex pieces cached from them.
 * SetPath and Awake change the paths and then run recompute, which rebuilds the whole cache;
 * setSpriteOutline goes through SetPath. The cache has to be current before the base class acts on
 * the shape, so recompute comes ahead of shapeChanged and Collider2D::Awake.
 */
#include "platform/physics/PolygonCollider2D.h"

#include "platform/core/Draw.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/ConvexDecompose.h"
#include "platform/physics/internal/ColliderReflect.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace vt {

VT_REGISTER(PolygonCollider2D) {
  Collider2D::reflectCommon(t);
  t.field("paths", &PolygonCollider2D::paths_).field("spriteOutline", &PolygonCollider2D::spriteOutline_);
}

const std::vector<Vec2>& PolygonCollider2D::GetPath(int i) const {
  static const std::vector<Vec2> none;
  return i >= 0 && i < pathCount() ? paths_[static_cast<size_t>(i)] : none;
}

// On a collider without paths, SetPath(2, ...) leaves paths 0 and 1 empty, and recompute skips
// them.
void PolygonCollider2D::SetPath(int i, std::vector<Vec2> points) {
  if (i < 0) {
    Log::error("PolygonCollider2D on " + entity().path() + ": no path " + std::to_string(i));
    return;
  }
  if (static_cast<size_t>(i) >= paths_.size()) paths_.resize(static_cast<size_t>(i) + 1);
  paths_[static_cast<size_t>(i)] = std::move(points);
  recompute();
  shapeChanged();
}

bool PolygonCollider2D::setSpriteOutline(const std::string& sprite) {
  auto outline = vt::spriteOutline(sprite);
  if (outline.empty() || outline[0].size() < 3) {
    Log::error("PolygonCollider2D on " + entity().path() + ": no outline for sprite \"" + sprite + "\"");
    return false;
  }
  // Stored only once an outline is found, so a failure keeps the old name and path.
  spriteOutline_ = sprite;
  SetPath(0, std::move(outline[0]));
  return true;
}

// A found outline replaces the saved path 0; otherwise the saved paths stay in use.
void PolygonCollider2D::Awake() {
  if (!spriteOutline_.empty()) {
    auto outline = vt::spriteOutline(spriteOutline_);
    if (outline.empty() || outline[0].size() < 3) {
      Log::error("PolygonCollider2D on " + entity().path() + ": no outline for sprite \"" + spriteOutline_ + "\"");
    } else {
      if (paths_.empty()) paths_.resize(1);
      paths_[0] = std::move(outline[0]);
    }
  }
  recompute();
  Collider2D::Awake();
}

void PolygonCollider2D::recompute() {
  convex_.clear();
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (paths_[i].empty()) continue;
    ConvexPieces own;
    PhysicsService* physics = PhysicsService::find();
    // Without a physics service the split is done here, and own keeps that result alive while cp
    // refers to it.
    const ConvexPieces& cp = physics ? physics->world().convexSplit(paths_[i]) : (own = ConvexDecompose(paths_[i], 8));
    if (!cp.simple)
      Log::error("PolygonCollider2D on " + (gameObject() ? entity().path() : std::string("?")) + ": path " +
                 std::to_string(i) + " crosses itself; its convex hull is used");
    else if (cp.pieces.empty())
      Log::error("PolygonCollider2D on " + (gameObject() ? entity().path() : std::string("?")) + ": path " +
                 std::to_string(i) + " has no area");
    for (const auto& p : cp.pieces) convex_.push_back(p);
  }
}

// The offset is added on reading, so the cached pieces don't depend on it.
void PolygonCollider2D::pieces(std::vector<Piece>& out) const {
  const Vec2 o = offset();
  for (const auto& c : convex_) {
    Piece p;
    p.points.reserve(c.size());
    for (Vec2 v : c) p.points.push_back(v + o);
    out.push_back(std::move(p));
  }
}

}  // namespace vt
