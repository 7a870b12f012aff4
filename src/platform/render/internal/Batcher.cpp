// The batcher: the quads of a frame kept until its end, what is hidden or off
// the window left out, the rest batched by texture and drawn, and the
// rectangles where the frame differs from the last one tracked.
#include "platform/render/internal/Batcher.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstring>

#include "platform/render/internal/BackendState.h"

namespace vt::gfx {
namespace detail {
namespace {

// This thread's processor time: what the GL driver does on it while a frame
// is shown, and what recording the frame for the benchmarks takes.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Quads at least this large (pixels) are worth a batch of their own to skip
// blending or filtering; smaller ones stay in the batch of their texture.
constexpr float kBigQuadPx = 16384;
// The check whether the window keeps its pixels reads two frames back: not
// during the start, when the first frames are on the way to the screen.
constexpr int kProbeAfterFrames = 30;
// How many batches back a quad may move to join one of its texture.
constexpr size_t kLookBack = 16;

Uint8 byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Whether the quad (convex, corners in order) holds the point.
bool holds(const SDL_Vertex v[4], float x, float y) {
  int pos = 0, neg = 0;
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint a = v[i].position, b = v[(i + 1) % 4].position;
    const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    if (cross > 0) ++pos;
    else if (cross < 0) ++neg;
    else return false;
  }
  return pos == 0 || neg == 0;
}

// Drawn texel for pixel: an upright rectangle on whole pixels whose sides span
// as many texels as pixels, from texel edges.
bool texelForPixel(const SDL_Vertex v[4], SDL_Texture* tex) {
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  auto whole = [](float f) { return std::fabs(f - std::round(f)) < 0.01f; };
  for (int i = 0; i < 4; ++i) {
    const SDL_Vertex& a = v[i];
    const SDL_Vertex& b = v[(i + 1) % 4];
    if (!whole(a.position.x) || !whole(a.position.y) || !whole(a.tex_coord.x * tw) || !whole(a.tex_coord.y * th))
      return false;
    const float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
    const float du = (b.tex_coord.x - a.tex_coord.x) * tw, dv = (b.tex_coord.y - a.tex_coord.y) * th;
    if (dx != 0 && dy != 0) return false;  // not upright
    // Along the side, pixels and texels advance alike on one axis each, x with u and y with v.
    if (std::fabs(std::fabs(dx) - std::fabs(du)) > 0.01f || std::fabs(std::fabs(dy) - std::fabs(dv)) > 0.01f)
      return false;
  }
  return true;
}

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

// What a quad puts on the window: its picture, corners, colour and clip.
uint64_t quadHash(const Batcher& s, const Pending& q) {
  uint64_t h = mix(0xcbf29ce484222325ull, q.serial);
  for (const SDL_Vertex& v : q.v) {
    uint32_t w[5];
    std::memcpy(&w[0], &v.position.x, 4);
    std::memcpy(&w[1], &v.position.y, 4);
    std::memcpy(&w[2], &v.tex_coord.x, 4);
    std::memcpy(&w[3], &v.tex_coord.y, 4);
    std::memcpy(&w[4], &v.color, 4);
    h = mix(h, (uint64_t(w[0]) << 32) | w[1]);
    h = mix(h, (uint64_t(w[2]) << 32) | w[3]);
    h = mix(h, w[4]);
  }
  if (q.clip >= 0) {
    const SDL_Rect& r = s.clips[static_cast<size_t>(q.clip)];
    h = mix(h, (uint64_t(uint32_t(r.x)) << 32) | uint32_t(r.y));
    h = mix(h, (uint64_t(uint32_t(r.w)) << 32) | uint32_t(r.h));
  }
  return h;
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A cheap fingerprint of the whole frame and whether it has more than one colour.
uint64_t frameFingerprint(Batcher& s, bool& varied) {
  int w = 0, h = 0;
  outputSize(w, h);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  varied = false;
  if (px.empty() || SDL_RenderReadPixels(device().renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) return 0;
  uint64_t f = 0;
  for (uint32_t p : px) {
    f = mix(f, p);
    varied = varied || p != px[0];
  }
  return f;
}

// Draws the visible quads that reach into the pass rectangle (all of them
// without one), clipped to it.
void drawPass(const SDL_Rect* pass) {
  Batcher& s = batcher();
  FrameCounters& fc = s.counters;
  // Batches: a quad joins the latest batch of its kind unless it overlaps a
  // batch drawn after that one (then the order would show).
  s.batchCount = 0;
  auto overlapsBatch = [&](const Batch& bt, const Pending& q) {
    if (!bt.box.overlaps(q.box)) return false;
    if (bt.items.size() > 16) return true;
    for (uint32_t k : bt.items)
      if (s.pending[k].box.overlaps(q.box)) return true;
    return false;
  };
  const Box passBox = pass ? Box{float(pass->x), float(pass->y), float(pass->x + pass->w), float(pass->y + pass->h)}
                           : Box{0, 0, float(s.outW), float(s.outH)};
  for (uint32_t i : s.visible) {
    const Pending& q = s.pending[i];
    if (pass && !q.box.overlaps(passBox)) continue;
    const bool big = !s.plain && q.area >= kBigQuadPx;
    const BatchKey key{q.tex, q.clip, big && q.opaque, big && q.nearest};
    Batch* into = nullptr;
    for (size_t b = s.batchCount; b-- > 0;) {
      Batch& bt = s.batches[b];
      if (bt.key == key) {
        into = &bt;
        break;
      }
      if (s.plain || s.batchCount - b >= kLookBack || overlapsBatch(bt, q)) break;
    }
    if (!into) {
      if (s.batchCount == s.batches.size()) s.batches.emplace_back();
      into = &s.batches[s.batchCount++];
      into->key = key;
      into->box = q.box;
      into->items.clear();
    } else {
      into->box.add(q.box);
    }
    into->items.push_back(i);
    double px = q.area;
    if (pass) {  // the part inside the pass, as a share of its box
      const float bw = q.box.x1 - q.box.x0, bh = q.box.y1 - q.box.y0;
      const float iw = std::min(q.box.x1, passBox.x1) - std::max(q.box.x0, passBox.x0);
      const float ih = std::min(q.box.y1, passBox.y1) - std::max(q.box.y0, passBox.y0);
      px = bw > 0 && bh > 0 ? q.area * std::max(0.0f, iw) * std::max(0.0f, ih) / (bw * bh) : 0;
    }
    (key.opaque ? fc.opaquePx : fc.blendedPx) += px;
  }

  int clip = -2;
  for (size_t b = 0; b < s.batchCount; ++b) {
    const Batch& bt = s.batches[b];
    if (bt.key.clip != clip || clip == -2) {
      clip = bt.key.clip;
      if (clip < 0 && !pass) {
        SDL_RenderSetClipRect(device().renderer, nullptr);
      } else {
        SDL_Rect r = clip < 0 ? *pass : s.clips[static_cast<size_t>(clip)];
        if (pass) r = intersect(r, *pass);
        SDL_RenderSetClipRect(device().renderer, &r);
      }
    }
    // Texture state is read when SDL draws: draw what is queued before changing it.
    SDL_BlendMode blend{};
    SDL_GetTextureBlendMode(bt.key.tex, &blend);
    const SDL_BlendMode wantBlend = bt.key.opaque ? SDL_BLENDMODE_NONE : device().premultiplied;
    SDL_ScaleMode scale{};
    SDL_GetTextureScaleMode(bt.key.tex, &scale);
    const SDL_ScaleMode wantScale = bt.key.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (blend != wantBlend || scale != wantScale) {
      SDL_RenderFlush(device().renderer);
      if (blend != wantBlend) SDL_SetTextureBlendMode(bt.key.tex, wantBlend);
      if (scale != wantScale) SDL_SetTextureScaleMode(bt.key.tex, wantScale);
    }
    s.verts.clear();
    s.indices.clear();
    for (uint32_t k : bt.items) {
      const int base = static_cast<int>(s.verts.size());
      s.verts.insert(s.verts.end(), s.pending[k].v, s.pending[k].v + 4);
      for (int i : {0, 1, 2, 0, 2, 3}) s.indices.push_back(base + i);
    }
    SDL_RenderGeometry(device().renderer, bt.key.tex, s.verts.data(), static_cast<int>(s.verts.size()), s.indices.data(),
                       static_cast<int>(s.indices.size()));
    ++fc.batches;
  }
  SDL_RenderSetClipRect(device().renderer, nullptr);
}

// The columns of a band of rows [ya, yb] that a quad (convex, corners in
// order) reaches into, inside its box: false when it reaches none. A pixel is
// drawn when its centre is inside the quad, so whole pixels around the
// quad's outline hold every pixel it draws. Its edges are taken apart once,
// for all the bands it crosses.
struct QuadEdges {
  struct Edge {
    float ylo, yhi, xlo, xhi, slope;  // its ends, lower one first; columns per row
    bool flat;                        // along a row (xlo, xhi then its columns)
  };
  Edge e[4];
  float ymin, ymax, xmin, xmax;
  explicit QuadEdges(const SDL_FPoint p[4]) {
    ymin = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), ymax = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    xmin = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), xmax = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    for (int i = 0; i < 4; ++i) {
      SDL_FPoint a = p[i], b = p[(i + 1) % 4];
      Edge& d = e[i];
      d.flat = a.y == b.y;
      if (d.flat) {
        d = {a.y, a.y, std::min(a.x, b.x), std::max(a.x, b.x), 0, true};
        continue;
      }
      if (b.y < a.y) std::swap(a, b);
      d = {a.y, b.y, a.x, b.x, (b.x - a.x) / (b.y - a.y), false};
    }
  }
  bool span(const Box& box, float ya, float yb, float& x0, float& x1) const {
    if (ymin >= ya && ymax <= yb) {  // all of it in the band (a small picture)
      x0 = std::max(xmin, box.x0), x1 = std::min(xmax, box.x1);
      return x0 < x1;
    }
    x0 = 1e30f, x1 = -1e30f;
    for (const Edge& d : e) {
      if (d.yhi < ya || d.ylo > yb) continue;
      if (d.flat) {
        x0 = std::min(x0, d.xlo), x1 = std::max(x1, d.xhi);
        continue;
      }
      const float ca = std::max(ya, d.ylo), cb = std::min(yb, d.yhi);
      const float xa = ca == d.ylo ? d.xlo : d.xlo + (ca - d.ylo) * d.slope;
      const float xb = cb == d.yhi ? d.xhi : d.xlo + (cb - d.ylo) * d.slope;
      x0 = std::min({x0, xa, xb}), x1 = std::max({x1, xa, xb});
    }
    x0 = std::max(x0, box.x0), x1 = std::min(x1, box.x1);
    return x0 < x1;
  }
};

// The rectangles of the window where this frame differs from the last one
// drawn: quads that came, went, changed or changed places in the order. Each
// such quad's outline (not the box around it: a turned picture fills little
// of its box) is cut into bands of kBandRows rows, the columns it reaches in
// each band, and bands are gathered into the rectangles that draw the fewest
// pixels, a rectangle counting as kWastePx more (each is a pass of its own,
// with a draw call per picture in it). At most kMaxDamage rectangles,
// none overlapping another (a pixel drawn twice would blend twice). False
// when the whole window is to be drawn.
constexpr size_t kMaxDamage = 8;
constexpr int kBandRows = 16;
constexpr double kWastePx = 6000;
bool findDamage(std::vector<SDL_Rect>& out) {
  Batcher& s = batcher();
  out.clear();
  const int w = s.outW, h = s.outH;
  std::vector<Batcher::Outline>& outlines = s.damageOutlines;
  outlines.clear();
  // The last frame's quads by what they put on the window: a table of their
  // hashes, each with its quads oldest first; a quad matches the oldest one of
  // its hash not matched yet.
  constexpr uint32_t kNone = ~uint32_t(0);
  const size_t n = s.prev.size();
  size_t cap = 16;
  while (cap < 2 * n) cap <<= 1;
  auto slotOf = [&](uint64_t hash) {
    size_t i = static_cast<size_t>(hash ^ (hash >> 29)) & (cap - 1);
    while (s.prevSlots[i].taken && s.prevSlots[i].hash != hash) i = (i + 1) & (cap - 1);
    return i;
  };
  s.prevSlots.assign(cap, {});
  s.prevNext.assign(n, kNone);
  for (size_t k = n; k-- > 0;) {  // newest first: each list then runs oldest first
    Batcher::HashSlot& slot = s.prevSlots[slotOf(s.prev[k].hash)];
    if (!slot.taken) slot = {s.prev[k].hash, kNone, true};
    s.prevNext[k] = slot.head;
    slot.head = static_cast<uint32_t>(k);
  }
  std::vector<char>& used = s.prevUsed;
  used.assign(n, 0);
  long highest = -1;
  for (uint32_t i : s.visible) {
    const Pending& q = s.pending[i];
    Batcher::HashSlot& slot = s.prevSlots[slotOf(q.hash)];
    long old = -1;
    if (slot.taken && slot.head != kNone) {
      old = slot.head;
      slot.head = s.prevNext[slot.head];
      used[static_cast<size_t>(old)] = 1;
    }
    if (old < 0 || old < highest)  // new, changed or moved down the order
      outlines.push_back({{q.v[0].position, q.v[1].position, q.v[2].position, q.v[3].position}, q.box});
    highest = std::max(highest, old);
  }
  for (uint32_t k = 0; k < s.prev.size(); ++k)
    if (!used[k]) outlines.push_back({{s.prev[k].p[0], s.prev[k].p[1], s.prev[k].p[2], s.prev[k].p[3]}, s.prev[k].box});  // gone or changed
  // The columns each outline reaches, band by band, joined within a band as
  // they come: spans of a band a little apart are drawn as one (a pass costs
  // more than the gap), so a band holds a few joined spans, kept by left edge.
  // (What is joined does not depend on the order the spans come in.)
  const int bands = std::max(0, (h - 1) / kBandRows) + 1;
  std::vector<std::vector<Batcher::Span>>& byBand = s.bandSpans;
  if (byBand.size() < static_cast<size_t>(bands)) byBand.resize(static_cast<size_t>(bands));
  for (int b = 0; b < bands; ++b) byBand[static_cast<size_t>(b)].clear();
  auto near = [](const Batcher::Span& a, int x0, int x1) {  // within the gap worth drawing over, either side
    return double(x0 - a.x1) * kBandRows < kWastePx && double(a.x0 - x1) * kBandRows < kWastePx;
  };
  for (const Batcher::Outline& o : outlines) {
    if (o.box.x1 <= o.box.x0 || o.box.y1 <= o.box.y0) continue;
    const int b0 = std::max(0, static_cast<int>(std::floor(o.box.y0)) / kBandRows);
    const int b1 = std::min((h - 1) / kBandRows, static_cast<int>(std::ceil(o.box.y1) - 1) / kBandRows);
    const QuadEdges edges(o.p);
    for (int b = b0; b <= b1; ++b) {
      const float ya = std::max(o.box.y0, float(b * kBandRows)), yb = std::min(o.box.y1, float((b + 1) * kBandRows));
      float x0 = 0, x1 = 0;
      if (ya >= yb || !edges.span(o.box, ya, yb, x0, x1)) continue;
      const int px0 = std::max(0, static_cast<int>(std::floor(x0))), px1 = std::min(w, static_cast<int>(std::ceil(x1)));
      const int py0 = std::max(0, static_cast<int>(std::floor(ya))), py1 = std::min(h, static_cast<int>(std::ceil(yb)));
      if (px0 >= px1 || py0 >= py1) continue;
      std::vector<Batcher::Span>& in = byBand[static_cast<size_t>(b)];
      Batcher::Span sp{b, px0, px1, py0, py1};
      // Joined with every span it comes near; what it grew to may come near more.
      size_t at = 0;
      while (at < in.size() && in[at].x1 <= sp.x0 && !near(in[at], sp.x0, sp.x1)) ++at;
      size_t last = at;
      while (last < in.size() && near(in[last], sp.x0, sp.x1)) {
        const Batcher::Span& j = in[last++];
        sp.x0 = std::min(sp.x0, j.x0), sp.x1 = std::max(sp.x1, j.x1);
        sp.y0 = std::min(sp.y0, j.y0), sp.y1 = std::max(sp.y1, j.y1);
      }
      if (last > at) {
        in[at] = sp;
        in.erase(in.begin() + static_cast<long>(at + 1), in.begin() + static_cast<long>(last));
      } else {
        in.insert(in.begin() + static_cast<long>(at), sp);
      }
    }
  }
  std::vector<Batcher::Span>& spans = s.damageSpans;
  spans.clear();
  for (int b = 0; b < bands; ++b) spans.insert(spans.end(), byBand[static_cast<size_t>(b)].begin(), byBand[static_cast<size_t>(b)].end());
  // Spans in bands one under the other that touch make a column; each
  // column is cut into rectangles of whole runs of its bands, the cut that
  // draws the fewest pixels counting kWastePx for each rectangle.
  auto areaOf = [](const SDL_Rect& r) { return double(r.w) * r.h; };
  std::vector<SDL_Rect>& rects = s.damageRects;
  rects.clear();
  std::vector<size_t>& column = s.damageColumn;  // the column of each span
  std::vector<size_t>& tail = s.damageTail;      // each column's last span so far
  column.assign(spans.size(), 0);
  tail.clear();
  for (size_t i = 0; i < spans.size(); ++i) {
    const Batcher::Span& sp = spans[i];
    size_t into = tail.size();
    for (size_t c = 0; c < tail.size() && into == tail.size(); ++c) {
      const Batcher::Span& t = spans[tail[c]];
      if (t.band == sp.band - 1 && t.y1 == sp.y0 && t.x0 < sp.x1 && sp.x0 < t.x1) into = c;
    }
    if (into == tail.size()) tail.push_back(i);
    tail[into] = i;
    column[i] = into;
  }
  std::vector<size_t>& run = s.damageRun;     // one column's spans, top down
  std::vector<double>& best = s.damageBest;   // the least cost of the first k spans
  std::vector<size_t>& from = s.damageFrom;   // where the last rectangle of that cut begins
  for (size_t c = 0; c < tail.size(); ++c) {
    run.clear();
    for (size_t i = 0; i < spans.size(); ++i)
      if (column[i] == c) run.push_back(i);
    const size_t n = run.size();
    best.assign(n + 1, 0);
    from.assign(n + 1, 0);
    for (size_t j = 1; j <= n; ++j) {
      best[j] = 1e300;
      int x0 = spans[run[j - 1]].x0, x1 = spans[run[j - 1]].x1;
      for (size_t i = j; i-- > 0;) {  // the last rectangle holds spans i .. j-1
        x0 = std::min(x0, spans[run[i]].x0), x1 = std::max(x1, spans[run[i]].x1);
        const double cost = best[i] + double(x1 - x0) * (spans[run[j - 1]].y1 - spans[run[i]].y0) + kWastePx;
        if (cost < best[j]) best[j] = cost, from[j] = i;
      }
    }
    for (size_t j = n; j > 0; j = from[j]) {
      const size_t i = from[j];
      int x0 = spans[run[i]].x0, x1 = spans[run[i]].x1;
      for (size_t k = i; k < j; ++k) x0 = std::min(x0, spans[run[k]].x0), x1 = std::max(x1, spans[run[k]].x1);
      rects.push_back({x0, spans[run[i]].y0, x1 - x0, spans[run[j - 1]].y1 - spans[run[i]].y0});
    }
  }
  // None overlapping another, and no more than kMaxDamage: the pairs whose
  // union adds least are joined.
  auto overlap = [](const SDL_Rect& a, const SDL_Rect& b) {
    const SDL_Rect i = intersect(a, b);
    return i.w > 0 && i.h > 0;
  };
  for (;;) {
    size_t ba = 0, bb = 0;
    bool found = false;
    for (size_t a = 0; a < rects.size() && !found; ++a)
      for (size_t b = a + 1; b < rects.size() && !found; ++b)
        if (overlap(rects[a], rects[b])) ba = a, bb = b, found = true;
    if (!found && rects.size() > kMaxDamage) {
      double least = 1e300;
      for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b) {
          SDL_Rect u;
          SDL_UnionRect(&rects[a], &rects[b], &u);
          const double g = areaOf(u) - areaOf(rects[a]) - areaOf(rects[b]);
          if (g < least) least = g, ba = a, bb = b, found = true;
        }
    }
    if (!found) break;
    SDL_Rect u;
    SDL_UnionRect(&rects[ba], &rects[bb], &u);
    rects[ba] = u;
    rects.erase(rects.begin() + static_cast<long>(bb));
  }
  double area = 0;
  for (const SDL_Rect& r : rects) area += areaOf(r);
  if (area > 0.6 * double(w) * h) return false;  // nearly all of it: one pass is cheaper
  out = rects;
  return true;
}

// The frame is complete: its counters become the last frame's.
void endFrame() {
  Batcher& s = batcher();
  s.last = s.counters;
  s.counters = {};
}

}  // namespace

void submit() {
  Batcher& s = batcher();
  FrameCounters& fc = s.counters;
  if (!device().renderer) return;
  const size_t n = s.pending.size();
  // Pictures whose pixels were being made meanwhile are uploaded; now their opacity is known.
  if (uploadPlaced())
    for (Pending& q : s.pending) {
      if (!q.later) continue;
      q.later = false;
      for (const auto& [tex, opaque] : pages().uploadedOpaque)
        if (tex == q.tex) q.opaque = opaque && q.v[0].color.a == 255;
      q.covers = q.opaque && q.coversIfOpaque;
    }
  if (recorder().recording) {  // for the benchmarks: its time is theirs, counted apart
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadCpuMs();
    recordPending();
    fc.recordCpuMs += threadCpuMs() - c0;
    fc.recordMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  if (n > 0 || s.clearAsked) {
    if (n == 0) outputSize(s.outW, s.outH);
    fc.quads += static_cast<int>(n);
    // Everything under the last quad that hides the whole window is left out.
    size_t first = 0;
    bool clearIt = s.clearAsked;
    if (!s.plain)
      for (size_t i = n; i-- > 0;)
        if (s.pending[i].covers) {
          first = i;
          clearIt = false;
          fc.hidden += static_cast<int>(i);
          break;
        }
    s.visible.clear();
    for (size_t i = first; i < n; ++i) {
      Pending& q = s.pending[i];
      if (!s.plain && (q.box.x1 <= q.box.x0 || q.box.y1 <= q.box.y0)) {
        ++fc.culled;
        continue;
      }
      q.hash = quadHash(s, q);
      s.visible.push_back(static_cast<uint32_t>(i));
    }
    const uint32_t clearKey = clearIt ? (uint32_t(s.clearColor.r) << 16 | uint32_t(s.clearColor.g) << 8 | s.clearColor.b) | (1u << 24) : 0;
    // A frame the same as the one on the window is neither drawn nor shown
    // (unless it is read back: a window that does not keep its pixels holds
    // nothing worth reading then).
    if (!s.plain && !s.whole && !s.readBack && s.prevValid && s.retains != Retains::Probing && s.prevW == s.outW &&
        s.prevH == s.outH && s.prevClear == clearKey && s.prev.size() == s.visible.size()) {
      bool same = true;
      for (size_t k = 0; k < s.visible.size() && same; ++k) same = s.pending[s.visible[k]].hash == s.prev[k].hash;
      if (same) {
        fc.unchanged = 1;
        s.unshown = true;
        s.clearAsked = false;
        s.pending.clear();
        s.clips.clear();
        s.clip = -1;
        releaseFreed();
        return;
      }
    }
    s.unshown = false;
    // Whether the window still holds the last frame as it was drawn, checked
    // once: a frame's pixels before it was shown against the next one's.
    if (s.retains == Retains::Probing) {
      bool varied = false;
      const uint64_t f = frameFingerprint(s, varied);
      s.retains = f == s.probe ? Retains::Yes : Retains::No;
    }
    bool partial = !s.plain && !s.whole && s.retains == Retains::Yes && s.prevValid && s.prevW == s.outW && s.prevH == s.outH &&
                   s.prevClear == clearKey;
    if (partial) partial = findDamage(s.damage);
    if (!partial) {
      if (clearIt) {
        SDL_RenderSetClipRect(device().renderer, nullptr);
        SDL_SetRenderDrawColor(device().renderer, s.clearColor.r, s.clearColor.g, s.clearColor.b, 255);
        SDL_RenderClear(device().renderer);
        fc.cleared = 1;
      }
      drawPass(nullptr);
      fc.drawnPx += double(s.outW) * s.outH;
    } else {
      for (const SDL_Rect& r : s.damage) {
        if (clearIt) {  // what lies under everything in the rectangle
          SDL_RenderSetClipRect(device().renderer, nullptr);
          SDL_SetRenderDrawBlendMode(device().renderer, SDL_BLENDMODE_NONE);
          SDL_SetRenderDrawColor(device().renderer, s.clearColor.r, s.clearColor.g, s.clearColor.b, 255);
          SDL_RenderFillRect(device().renderer, &r);
          fc.cleared = 1;
        }
        drawPass(&r);
        fc.drawnPx += double(r.w) * r.h;
      }
      fc.partial = 1;
    }
    // Remember what is on the window now.
    s.prev.clear();
    for (uint32_t i : s.visible) {
      const Pending& q = s.pending[i];
      s.prev.push_back({q.hash, q.box, {q.v[0].position, q.v[1].position, q.v[2].position, q.v[3].position}});
    }
    s.prevValid = !s.plain;
    s.prevW = s.outW, s.prevH = s.outH;
    s.prevClear = clearKey;
    if (s.retains == Retains::Unknown && !s.plain && !s.visible.empty() && ++s.framesBeforeProbe > kProbeAfterFrames) {
      bool varied = false;
      s.probe = frameFingerprint(s, varied);
      if (varied) s.retains = Retains::Probing;
    }
  }
  s.clearAsked = false;
  s.pending.clear();
  s.clips.clear();
  s.clip = -1;
  releaseFreed();
}

void startFrames() {
  Batcher& s = batcher();
  s.prevValid = false;
#if defined(__EMSCRIPTEN__)
  s.retains = Retains::No;  // a page's canvas is handed over whole each frame (and a read-back stalls it)
#else
  s.retains = Retains::Unknown;
#endif
  s.framesBeforeProbe = 0;
}

void dropFrame() {
  Batcher& s = batcher();
  s.pending.clear();
  s.clips.clear();
  s.clip = -1;
  s.frameClip = -1;
  s.clearAsked = false;
  s.verts.clear();
  s.indices.clear();
}

bool frameInProgress() { return !batcher().pending.empty(); }

}  // namespace detail

using namespace detail;

void setPlainDrawing(bool on) {
  if (batcher().plain != on) batcher().prevValid = false;  // the next frame is drawn whole
  batcher().plain = on;
}
bool plainDrawing() { return batcher().plain; }
void setWholeFrames(bool on) { batcher().whole = on; }
FrameCounters lastFrameCounters() { return batcher().last; }

void clear(Color c) {
  Batcher& s = batcher();
  if (!device().renderer) return;
  // What was asked before is painted over.
  s.pending.clear();
  s.clearAsked = true;
  s.clearColor = {byte(c.r), byte(c.g), byte(c.b), 255};
}


void quad(const Texture* t, const Vec2 p[4], const Vec2 uv[4], Color c) {
  Batcher& s = batcher();
  if (!device().renderer || !t || !t->tex) return;
  if (c.a <= 0.0f) return;
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  SDL_Color col{byte(c.r * a), byte(c.g * a), byte(c.b * a), byte(a)};  // premultiplied, like the texture
  Pending q;
  q.tex = t->tex;
  q.serial = t->serial;
  q.clip = s.clip;
  Vec2 moved[4];
  if (s.framed) {
    for (int i = 0; i < 4; ++i) moved[i] = {p[i].x + s.frame.x, p[i].y + s.frame.y};
    p = moved;
    if (q.clip < 0) {
      if (s.frameClip < 0) {
        s.clips.push_back(s.frame);
        s.frameClip = static_cast<int>(s.clips.size()) - 1;
      }
      q.clip = s.frameClip;
    }
  }
  const float du = t->u1 - t->u0, dv = t->v1 - t->v0;
  Box b{p[0].x, p[0].y, p[0].x, p[0].y};
  float area2 = 0;
  for (int i = 0; i < 4; ++i) {
    q.v[i] = SDL_Vertex{{p[i].x, p[i].y}, col, {t->u0 + uv[i].x * du, t->v0 + uv[i].y * dv}};
    b.add({p[i].x, p[i].y, p[i].x, p[i].y});
    const Vec2 n = p[(i + 1) % 4];
    area2 += p[i].x * n.y - n.x * p[i].y;
  }
  if (s.pending.empty()) outputSize(s.outW, s.outH);
  const int ow = s.outW, oh = s.outH;
  Box window{0, 0, float(ow), float(oh)};
  if (q.clip >= 0) {
    const SDL_Rect& r = s.clips[static_cast<size_t>(q.clip)];
    window = {std::max(0.0f, float(r.x)), std::max(0.0f, float(r.y)), std::min(float(ow), float(r.x + r.w)),
              std::min(float(oh), float(r.y + r.h))};
  }
  const float full = (b.x1 - b.x0) * (b.y1 - b.y0);
  q.box = {std::max(b.x0, window.x0), std::max(b.y0, window.y0), std::min(b.x1, window.x1), std::min(b.y1, window.y1)};
  const float shown = std::max(0.0f, q.box.x1 - q.box.x0) * std::max(0.0f, q.box.y1 - q.box.y0);
  q.area = full > 0 ? std::fabs(area2) / 2 * (shown / full) : 0;
  q.later = !pages().uploads.empty() && placedLater(*t);
  q.opaque = !q.later && t->opaque && col.a == 255;
  q.nearest = q.area >= kBigQuadPx && texelForPixel(q.v, t->tex);
  const bool unclipped = q.clip < 0 || (window.x0 <= 0 && window.y0 <= 0 && window.x1 >= ow && window.y1 >= oh);
  q.coversIfOpaque = (q.opaque || (q.later && col.a == 255)) && unclipped && holds(q.v, 0.5f, 0.5f) &&
                     holds(q.v, ow - 0.5f, 0.5f) && holds(q.v, ow - 0.5f, oh - 0.5f) && holds(q.v, 0.5f, oh - 0.5f);
  q.covers = q.opaque && q.coversIfOpaque;
  s.pending.push_back(q);
}

void setClip(int x, int y, int w, int h) {
  Batcher& s = batcher();
  SDL_Rect r{x, y, std::max(0, w), std::max(0, h)};
  if (s.framed) {
    r.x += s.frame.x;
    r.y += s.frame.y;
    const int x0 = std::max(r.x, s.frame.x), y0 = std::max(r.y, s.frame.y);
    const int x1 = std::min(r.x + r.w, s.frame.x + s.frame.w), y1 = std::min(r.y + r.h, s.frame.y + s.frame.h);
    r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  s.clips.push_back(r);
  s.clip = static_cast<int>(s.clips.size()) - 1;
}

void clearClip() { batcher().clip = -1; }

void setFrame(int x, int y, int w, int h) {
  Batcher& s = batcher();
  s.framed = true;
  s.frame = {x, y, std::max(0, w), std::max(0, h)};
  s.frameClip = -1;
  s.clip = -1;
}

void clearFrame() {
  Batcher& s = batcher();
  s.framed = false;
  s.frameClip = -1;
  s.clip = -1;
}

void flush() { submit(); }

bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba) {
  Batcher& s = batcher();
  if (!device().renderer) return false;
  s.readBack = true;
  submit();
  s.readBack = false;
  outputSize(w, h);
  rgba.resize(static_cast<size_t>(w) * h * 4);
  return SDL_RenderReadPixels(device().renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), w * 4) == 0;
}

uint64_t presentedFrames() { return batcher().presented; }

void present() {
  Batcher& s = batcher();
  if (!device().renderer) return;
  submit();
  recordPresented();
  ++s.presented;
  if (s.unshown) {  // the window shows this frame already
    s.unshown = false;
    endFrame();
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = threadCpuMs();
  SDL_RenderPresent(device().renderer);
  if (device().hidden) finish();
  s.counters.driverMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  s.counters.driverCpuMs += threadCpuMs() - c0;
  endFrame();
}

}  // namespace vt::gfx
