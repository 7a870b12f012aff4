#include "platform/physics/PolygonCollider2D.h"

#include <cstring>

#include "platform/core/Draw.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/ConvexDecompose.h"
#include "platform/physics/internal/ColliderReflect.h"

namespace vt {
namespace {

// The pieces of the paths split lately: the same outline is split again for
// every copy of a prefab (a knife thrown), and the split does not change.
const ConvexPieces& piecesOf(const std::vector<Vec2>& path) {
  constexpr size_t kKept = 16;
  struct Split {
    std::vector<Vec2> path;
    ConvexPieces pieces;
  };
  static std::vector<Split> kept;  // colliders live on the main thread
  static size_t next = 0;
  // Bit for bit (a -0 is not taken for a 0).
  const auto same = [&path](const std::vector<Vec2>& p) {
    return p.size() == path.size() && (p.empty() || std::memcmp(p.data(), path.data(), p.size() * sizeof(Vec2)) == 0);
  };
  for (const Split& s : kept)
    if (same(s.path)) return s.pieces;
  Split s{path, ConvexDecompose(path, 8)};
  if (kept.size() < kKept) {
    kept.push_back(std::move(s));
    return kept.back().pieces;
  }
  Split& slot = kept[next];
  next = (next + 1) % kKept;
  slot = std::move(s);
  return slot.pieces;
}

}  // namespace

VT_REGISTER(PolygonCollider2D) {
  Collider2D::reflectCommon(t);
  t.field("paths", &PolygonCollider2D::paths_).field("spriteOutline", &PolygonCollider2D::spriteOutline_);
}

const std::vector<Vec2>& PolygonCollider2D::GetPath(int i) const {
  static const std::vector<Vec2> none;
  return i >= 0 && i < pathCount() ? paths_[static_cast<size_t>(i)] : none;
}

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
  spriteOutline_ = sprite;
  SetPath(0, std::move(outline[0]));
  return true;
}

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
    const ConvexPieces& cp = piecesOf(paths_[i]);
    if (!cp.simple)
      Log::error("PolygonCollider2D on " + (gameObject() ? entity().path() : std::string("?")) + ": path " +
                 std::to_string(i) + " crosses itself; its convex hull is used");
    else if (cp.pieces.empty())
      Log::error("PolygonCollider2D on " + (gameObject() ? entity().path() : std::string("?")) + ": path " +
                 std::to_string(i) + " has no area");
    for (const auto& p : cp.pieces) convex_.push_back(p);
  }
}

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
