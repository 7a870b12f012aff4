#include "platform/physics/ConvexDecompose.h"

#include <algorithm>
#include <cmath>

namespace vt {
namespace {

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Drops repeated corners and corners on a straight line; tol is a length.
std::vector<Vec2> clean(std::vector<Vec2> p, float tol) {
  if (p.size() > 1 && (p.front() - p.back()).length() <= tol) p.pop_back();
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      size_t n = p.size();
      Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      float base = (c - a).length();
      bool dup = (b - a).length() <= tol;
      // Distance of b from the line a-c, or from a when a and c coincide.
      float off = base > tol ? std::fabs(cross(a, b, c)) / base : (b - a).length();
      if (dup || off <= tol) {
        p.erase(p.begin() + static_cast<long>(i));
        changed = true;
        --i;
      }
    }
  }
  if (p.size() < 3) p.clear();
  return p;
}

// Whether two edges that share no corner cross or touch.
bool segmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto on = [](Vec2 p, Vec2 q, Vec2 r, float side) {  // r on segment p-q
    return side == 0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  return on(c, d, a, d1) || on(c, d, b, d2) || on(a, b, c, d3) || on(a, b, d, d4);
}

bool selfCrossing(const std::vector<Vec2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (segmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
    }
  return false;
}

bool convex(const std::vector<Vec2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  return true;
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Counter-clockwise triangle; points on an edge count as inside.
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon; false when no ear is
// found (the outline crosses itself).
bool triangulate(const std::vector<Vec2>& p, std::vector<std::vector<int>>& tris) {
  std::vector<int> idx(p.size());
  for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<int>(i);
  while (idx.size() > 3) {
    size_t n = idx.size();
    bool clipped = false;
    for (size_t i = 0; i < n; ++i) {
      int ia = idx[(i + n - 1) % n], ib = idx[i], ic = idx[(i + 1) % n];
      Vec2 a = p[ia], b = p[ib], c = p[ic];
      if (cross(a, b, c) <= 0) continue;
      bool ear = true;
      for (int j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        Vec2 q = p[j];
        if (q == a || q == b || q == c) continue;
        if (insideTriangle(q, a, b, c)) { ear = false; break; }
      }
      if (!ear) continue;
      tris.push_back({ia, ib, ic});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) return false;
  }
  if (cross(p[idx[0]], p[idx[1]], p[idx[2]]) <= 0) return false;
  tris.push_back(idx);
  return true;
}

// Merges pieces across shared edges while the union stays convex and small.
void merge(const std::vector<Vec2>& pts, std::vector<std::vector<int>>& polys, size_t maxV, float tol) {
  auto toPoints = [&](const std::vector<int>& ids) {
    std::vector<Vec2> out;
    for (int i : ids) out.push_back(pts[i]);
    return out;
  };
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < polys.size() && !changed; ++i) {
      for (size_t j = i + 1; j < polys.size() && !changed; ++j) {
        const auto& P = polys[i];
        const auto& Q = polys[j];
        for (size_t k = 0; k < P.size() && !changed; ++k) {
          int a = P[k], b = P[(k + 1) % P.size()];
          auto it = std::find(Q.begin(), Q.end(), b);
          if (it == Q.end()) continue;
          size_t m = static_cast<size_t>(it - Q.begin());
          if (Q[(m + 1) % Q.size()] != a) continue;
          std::vector<int> merged;
          for (size_t s = 0; s < P.size(); ++s) merged.push_back(P[(k + 1 + s) % P.size()]);  // b ... a
          for (size_t s = 2; s < Q.size(); ++s) merged.push_back(Q[(m + s) % Q.size()]);      // after a, before b
          // Drop corners that became straight.
          std::vector<int> slim;
          size_t n = merged.size();
          for (size_t s = 0; s < n; ++s) {
            Vec2 u = pts[merged[(s + n - 1) % n]], v = pts[merged[s]], w = pts[merged[(s + 1) % n]];
            float base = (w - u).length();
            if (base > tol && std::fabs(cross(u, v, w)) / base <= tol) continue;
            slim.push_back(merged[s]);
          }
          if (slim.size() < 3 || slim.size() > maxV || !convex(toPoints(slim))) continue;
          polys[i] = slim;
          polys.erase(polys.begin() + static_cast<long>(j));
          changed = true;
        }
      }
    }
  }
}

// Fan split of a convex counter-clockwise polygon (its corners, or their
// indices) into pieces of <= maxV corners.
template <class Corner>
void fan(const std::vector<Corner>& h, size_t maxV, std::vector<std::vector<Corner>>& out) {
  if (h.size() <= maxV) {
    out.push_back(h);
    return;
  }
  for (size_t start = 1; start + 1 < h.size();) {
    size_t end = std::min(start + maxV - 2, h.size() - 1);
    std::vector<Corner> piece{h[0]};
    for (size_t i = start; i <= end; ++i) piece.push_back(h[i]);
    out.push_back(piece);
    start = end;
  }
}

// Whether the segment from corner i to corner j of polygon ids (counter-
// clockwise, indices into pts) runs inside it without touching another edge.
bool diagonal(const std::vector<Vec2>& pts, const std::vector<int>& ids, size_t i, size_t j) {
  const size_t n = ids.size();
  auto inCone = [&](size_t v, size_t to) {
    Vec2 a = pts[ids[v]], b = pts[ids[to]];
    Vec2 prev = pts[ids[(v + n - 1) % n]], next = pts[ids[(v + 1) % n]];
    if (cross(prev, a, next) >= 0) return cross(a, b, prev) > 0 && cross(b, a, next) > 0;
    return !(cross(a, b, next) >= 0 && cross(b, a, prev) >= 0);
  };
  if (!inCone(i, j) || !inCone(j, i)) return false;
  Vec2 a = pts[ids[i]], b = pts[ids[j]];
  for (size_t k = 0; k < n; ++k) {
    size_t k1 = (k + 1) % n;
    if (k == i || k == j || k1 == i || k1 == j) continue;
    if (segmentsMeet(a, b, pts[ids[k]], pts[ids[k1]])) return false;
  }
  return true;
}

// Splits polygon ids along diagonals that each take away one or two reflex
// corners, the one that takes away most (then the shortest) first; convex
// results are fanned to at most maxV corners. False when some reflex corner
// has no diagonal (not a simple polygon).
bool splitReflex(const std::vector<Vec2>& pts, std::vector<int> ids, size_t maxV, std::vector<std::vector<int>>& out) {
  const size_t n = ids.size();
  auto reflex = [&](size_t v) { return cross(pts[ids[(v + n - 1) % n]], pts[ids[v]], pts[ids[(v + 1) % n]]) < 0; };
  // Whether a diagonal from corner v to point b leaves both parts of v's angle convex.
  auto resolves = [&](size_t v, Vec2 b) {
    Vec2 a = pts[ids[v]];
    return cross(pts[ids[(v + n - 1) % n]], a, b) >= 0 && cross(b, a, pts[ids[(v + 1) % n]]) >= 0;
  };
  int bestScore = -1;
  float bestLength = 0;
  size_t bi = 0, bj = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!reflex(i)) continue;
    for (size_t j = 0; j < n; ++j) {
      if (j == i || j == (i + 1) % n || (j + 1) % n == i || !diagonal(pts, ids, i, j)) continue;
      Vec2 a = pts[ids[i]], b = pts[ids[j]];
      int score = (resolves(i, b) ? 2 : 0) + (reflex(j) && resolves(j, a) ? 2 : 0) + (reflex(j) ? 1 : 0);
      float length = (b - a).length();
      if (score > bestScore || (score == bestScore && length < bestLength)) {
        bestScore = score, bestLength = length, bi = i, bj = j;
      }
    }
  }
  if (bestScore < 0) {
    for (size_t i = 0; i < n; ++i)
      if (reflex(i)) return false;
    fan(ids, maxV, out);
    return true;
  }
  if (bi > bj) std::swap(bi, bj);
  std::vector<int> first(ids.begin() + static_cast<long>(bi), ids.begin() + static_cast<long>(bj) + 1);
  std::vector<int> second(ids.begin() + static_cast<long>(bj), ids.end());
  second.insert(second.end(), ids.begin(), ids.begin() + static_cast<long>(bi) + 1);
  return splitReflex(pts, std::move(first), maxV, out) && splitReflex(pts, std::move(second), maxV, out);
}

std::vector<Vec2> hull(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  std::vector<Vec2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

}  // namespace

float SignedArea2(const std::vector<Vec2>& poly) {
  float a = 0;
  for (size_t i = 0, n = poly.size(); i < n; ++i) {
    Vec2 p = poly[i], q = poly[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

ConvexPieces ConvexDecompose(const std::vector<Vec2>& path, int maxVertices) {
  ConvexPieces r;
  const size_t maxV = static_cast<size_t>(std::max(3, maxVertices));
  if (path.size() < 3) return r;
  float minX = path[0].x, maxX = minX, minY = path[0].y, maxY = minY;
  for (Vec2 p : path) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      r.simple = false;
      return r;
    }
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const float extent = std::max(maxX - minX, maxY - minY);
  if (extent <= 0) return r;
  const float tol = extent * 1e-5f;
  std::vector<Vec2> p = clean(path, tol);
  if (p.size() < 3) return r;
  if (selfCrossing(p)) {
    r.simple = false;
    std::vector<Vec2> h = hull(p);
    if (h.size() >= 3 && SignedArea2(h) > tol * extent) fan(h, maxV, r.pieces);
    return r;
  }
  if (SignedArea2(p) < 0) std::reverse(p.begin(), p.end());
  if (std::fabs(SignedArea2(p)) <= tol * extent) return {};

  if (convex(p)) {
    fan(p, maxV, r.pieces);
    return r;
  }
  std::vector<std::vector<int>> polys;
  if (!triangulate(p, polys)) {
    r.simple = false;
    std::vector<Vec2> h = hull(p);
    if (h.size() >= 3) fan(h, maxV, r.pieces);
    return r;
  }
  merge(p, polys, maxV, tol);
  // Cutting at the reflex corners usually needs fewer pieces than merging
  // triangles back together; the fewer pieces win (each is a shape the
  // physics engine tests against every shape near it). The search tries every
  // diagonal at each cut (the cube of the corners, times the cuts), so longer
  // outlines keep the merged triangles.
  constexpr size_t kMostCornersCut = 64;
  if (p.size() <= kMostCornersCut) {
    std::vector<int> all(p.size());
    for (size_t i = 0; i < p.size(); ++i) all[i] = static_cast<int>(i);
    std::vector<std::vector<int>> cut;
    if (splitReflex(p, all, maxV, cut)) {
      merge(p, cut, maxV, tol);
      if (cut.size() < polys.size()) polys = std::move(cut);
    }
  }
  for (auto& ids : polys) {
    std::vector<Vec2> piece;
    for (int i : ids) piece.push_back(p[i]);
    r.pieces.push_back(std::move(piece));
  }
  return r;
}

}  // namespace vt
