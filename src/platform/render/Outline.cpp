/*
 * Turns an alpha mask into simplified polygons. Each side between an inside and an outside pixel
 * becomes a directed edge, the edges are chained into loops, and the sign of a loop's area tells
 * outer boundaries from holes. The loops that remain are thinned by simplifyClosed, which cuts a
 * loop into two open runs for simplifyOpen, and then sorted by area.
 */
#include "platform/render/Outline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vt {
namespace {

// Distance to the infinite line through a and b, as cross product over length: p (2,3) against
// (0,0)-(4,0) gives 12 / 4 = 3. When a and b coincide there is no line, so the distance to a is
// used.
float pointLineDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len = ab.length();
  if (len < 1e-9f) return (p - a).length();
  return std::fabs(ab.x * (a.y - p.y) - ab.y * (a.x - p.x)) / len;
}

// Marks in keep the points between first and last that must stay; the caller marks the two ends
// itself. The farthest point from the chord is kept only if it lies more than tol away, and then
// each half is treated alike.
void simplifyOpen(const std::vector<Vec2>& pts, size_t first, size_t last, float tol, std::vector<char>& keep) {
  if (last <= first + 1) return;
  float best = -1;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    float d = pointLineDistance(pts[i], pts[first], pts[last]);
    if (d > best) {
      best = d;
      at = i;
    }
  }
  if (best > tol) {
    keep[at] = 1;
    simplifyOpen(pts, first, at, tol, keep);
    simplifyOpen(pts, at, last, tol, keep);
  }
}

}  // namespace

// Shoelace sum, closing the path from the last point to the first. The square (0,0), (2,0), (2,2),
// (0,2) sums to 8 and gives 4; an empty path gives 0.
float signedArea(const std::vector<Vec2>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2& a = p[i];
    const Vec2& b = p[(i + 1) % p.size()];
    s += double(a.x) * b.y - double(b.x) * a.y;
  }
  return static_cast<float>(s / 2);
}

std::vector<Vec2> simplifyClosed(const std::vector<Vec2>& path, float tolerance) {
  if (path.size() <= 3) return path;
  // Split the loop at the point farthest from the first one, simplify both halves.
  size_t far = 0;
  // Starting below zero makes the first candidate win even at distance 0, so far is at least 1.
  float best = -1;
  for (size_t i = 1; i < path.size(); ++i) {
    float d = (path[i] - path[0]).length();
    if (d > best) {
      best = d;
      far = i;
    }
  }
  std::vector<Vec2> pts(path.begin(), path.end());
  // The repeated first point gives the second half an end to run to; the output loop stops short
  // of it.
  pts.push_back(path[0]);
  std::vector<char> keep(pts.size(), 0);
  keep[0] = keep[far] = keep[pts.size() - 1] = 1;
  simplifyOpen(pts, 0, far, tolerance, keep);
  simplifyOpen(pts, far, pts.size() - 1, tolerance, keep);
  std::vector<Vec2> out;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (keep[i]) out.push_back(pts[i]);
  return out;
}

std::vector<std::vector<Vec2>> traceOutline(const std::vector<uint8_t>& alpha, int w, int h, uint8_t threshold,
                                            float tolerance, float minArea) {
  auto inside = [&](int x, int y) {
    // Pixels beyond the image count as outside, so a shape touching the border still gets a closed
    // boundary.
    return x >= 0 && y >= 0 && x < w && y < h && alpha[static_cast<size_t>(y) * w + x] >= threshold;
  };
  // There is one more corner than pixels in a row. For w = 4, corner (4,0) is 4 and (0,1) is 5; a
  // stride of w would make them the same vertex.
  const int vw = w + 1;
  auto vid = [vw](int x, int y) { return y * vw + x; };
  // Directed boundary edges, the shape on the right when walking (y down): outer
  // boundaries run clockwise on screen, holes the other way.
  struct Edge {
    int from, to;
    int dir;  // 0 right, 1 down, 2 left, 3 up
    bool used = false;
  };
  std::vector<Edge> edges;
  std::unordered_map<int, std::vector<int>> out;
  auto add = [&](int x0, int y0, int x1, int y1, int dir) {
    out[vid(x0, y0)].push_back(static_cast<int>(edges.size()));
    edges.push_back({vid(x0, y0), vid(x1, y1), dir});
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      if (!inside(x, y - 1)) add(x, y, x + 1, y, 0);
      if (!inside(x + 1, y)) add(x + 1, y, x + 1, y + 1, 1);
      if (!inside(x, y + 1)) add(x + 1, y + 1, x, y + 1, 2);
      if (!inside(x - 1, y)) add(x, y + 1, x, y, 3);
    }
  std::vector<std::vector<Vec2>> loops;
  for (size_t start = 0; start < edges.size(); ++start) {
    if (edges[start].used) continue;
    std::vector<Vec2> loop;
    int e = static_cast<int>(start);
    int prevDir = -1;
    while (e >= 0 && !edges[e].used) {
      Edge& ed = edges[e];
      ed.used = true;
      // Only the start of a straight run is stored, so a strip of three pixels yields four points.
      if (ed.dir != prevDir) loop.push_back({float(ed.from % vw), float(ed.from / vw)});
      prevDir = ed.dir;
      // At a vertex touched by two diagonal pixels take the right turn, so the
      // two pixels stay apart.
      const auto& cand = out[ed.to];
      int next = -1;
      // Turns are added to the direction modulo 4: 1 is right, 0 straight on, 3 left. When no
      // unused edge leaves the vertex, next stays -1 and the loop is done.
      for (int turn : {1, 0, 3}) {
        for (int c : cand)
          if (!edges[c].used && edges[c].dir == (ed.dir + turn) % 4) {
            next = c;
            break;
          }
        if (next >= 0) break;
      }
      e = next;
    }
    // The walk may end on the start point with the first segment continued.
    if (loop.size() >= 3) loops.push_back(std::move(loop));
  }
  std::vector<std::vector<Vec2>> result;
  for (auto& l : loops) {
    float area = signedArea(l);
    if (area < minArea) continue;  // holes and specks
    auto s = simplifyClosed(l, tolerance);
    // Simplifying can leave just two points or flatten the area to nothing, so both are checked
    // again.
    if (s.size() >= 3 && signedArea(s) > 0) result.push_back(std::move(s));
  }
  std::stable_sort(result.begin(), result.end(),
            [](const std::vector<Vec2>& a, const std::vector<Vec2>& b) { return signedArea(a) > signedArea(b); });
  return result;
}

}  // namespace vt
