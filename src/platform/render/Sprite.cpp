#include "platform/render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <system_error>
#include <thread>
#include <tuple>

#include "platform/core/App.h"
#include "platform/core/Draw.h"
#include "platform/core/Engine.h"
#include "platform/render/internal/Backend.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderService.h"
#include "platform/render/internal/TexturePages.h"

namespace vt {

// Pictures are rasterised by a few threads kept for it (by the sprite
// service): a thread started per picture cost the frame that asked for it the
// thread's start, and its end unmapped its stack on every core the program
// runs on. Up to one thread per core, started as pictures wait; tasks still
// queued when the service ends are dropped (their futures report a broken
// promise).
class RasterThreads {
 public:
  RasterThreads() : limit_(std::max(2u, std::thread::hardware_concurrency())) {}
  RasterThreads(const RasterThreads&) = delete;
  RasterThreads& operator=(const RasterThreads&) = delete;
  // Throws std::system_error when no thread can be had at all.
  std::future<std::vector<uint32_t>> run(std::shared_ptr<gfx::SvgDoc> doc, int w, int h) {
    auto task = std::make_shared<std::packaged_task<std::vector<uint32_t>()>>(
        [doc = std::move(doc), w, h] { return gfx::rasterize(*doc, w, h); });
    std::future<std::vector<uint32_t>> f = task->get_future();
    std::unique_lock lock(m_);
    queue_.push_back([task] { (*task)(); });
    if (idle_ < queue_.size() && workers_.size() < limit_) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        if (workers_.empty()) {
          queue_.pop_back();
          throw;
        }
      }
    }
    lock.unlock();
    wake_.notify_one();
    return f;
  }
  ~RasterThreads() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

 private:
  void work() {
    std::unique_lock lock(m_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      --idle_;
      if (stop_) return;
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }
  std::mutex m_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  size_t idle_ = 0;
  const size_t limit_;
  bool stop_ = false;
};

struct SpriteAsset {
  std::string name;
  std::shared_ptr<gfx::SvgDoc> doc;
  double svgW = 0, svgH = 0;
  Vec2 pivot{0.5f, 0.5f};
  float border[4] = {0, 0, 0, 0};
  // The picture is one opaque rectangle of one colour over the whole of it:
  // drawn at any size from one small texture (plainPicture).
  bool plain = false;
  mutable bool outlineDone = false;
  mutable std::vector<std::vector<Vec2>> outline;  // fractions of the size, from the bottom left
  struct Cached {
    gfx::TexturePtr tex;
    uint64_t lastUse = 0;
    long frame = -1;  // the engine frame that last asked for it
    long made = -1;   // the engine frame it was made in
  };
  using Key = std::tuple<int, int, bool>;
  // Keys: size buckets, or (with exact) whole pixel sizes.
  mutable std::map<Key, Cached> textures;
  // The entry the last lookup found, and its key: asked for again, most
  // often. Null when an entry may have gone.
  mutable Cached* hit = nullptr;
  mutable Key hitKey{};
  // The last size asked for in whole pixels and how many times in a row.
  mutable int lastW = 0, lastH = 0, repeats = 0;
  mutable int still = 0;  // the same count, up to kSettleFrames
  // A rasterisation running on another thread while a texture of a nearby size stands in.
  struct Job {
    Key key;
    int w = 0, h = 0;
    uint64_t due = 0;  // the presented frame from which its pixels are taken
    std::future<std::vector<uint32_t>> px;
  };
  mutable std::optional<Job> job;
  // Pictures rasterised ahead of their first draw (prepare), uploaded once
  // their pixels are done; kept out of the cache (no stand-in, no eviction)
  // until a draw asks for their key, so what is drawn stays the same.
  struct Ahead {
    Key key;
    int w = 0, h = 0;
    gfx::detail::PixelsLater px;
    gfx::TexturePtr tex;  // uploaded
  };
  mutable std::vector<Ahead> ahead;
};

struct SpriteService::Impl {
  std::map<std::string, std::shared_ptr<SpriteAsset>> library;
  // Names already looked up and not found, with the reason (no file probing every frame).
  std::map<std::string, std::string> missing;
  uint64_t useClock = 0;
  // Sprites with pictures made ahead not uploaded yet.
  std::vector<std::weak_ptr<SpriteAsset>> preparing;
  RasterThreads raster;  // last: its threads end before the pictures they work for
};

// Physics asks for sprite outlines (polygon colliders) through core's seam.
SpriteService::SpriteService() : impl_(std::make_unique<Impl>()) {
  setSpriteOutlineProvider([](const std::string& name) {
    Sprite s = Sprite::load(name);
    return s.valid() ? s.outline() : std::vector<std::vector<Vec2>>{};
  });
}
SpriteService::~SpriteService() {
  if (DrawService::find()) setSpriteOutlineProvider(nullptr);
}

namespace {

std::map<std::string, std::shared_ptr<SpriteAsset>>& library() { return SpriteService::current().impl().library; }
std::map<std::string, std::string>& missing() { return SpriteService::current().impl().missing; }
uint64_t& useClock() { return SpriteService::current().impl().useClock; }
RasterThreads& rasterThreads() { return SpriteService::current().impl().raster; }
constexpr size_t kMaxTexturesPerSprite = 6;
constexpr int kMaxTextureSide = 4096;
// A picture drawn at least this large, the first time or at one size for this
// many frames in a row, is rasterised at exactly that size: drawn texel for pixel, it needs no
// filtering (and is sharper). Pictures changing size keep to the buckets.
constexpr float kExactFromPx = 128;
constexpr int kExactAfterRepeats = 2;
// A picture whose drawn size changes from frame to frame (a tween, a growing
// particle) is not rasterised on the frame's thread: a texture made in an
// earlier frame, at most this factor away in each direction, is drawn scaled
// while the new size is rasterised on another thread. The new texture is taken
// this many presented frames later (waiting for it then if need be), so what
// is drawn at each frame does not depend on the machine's speed.
constexpr float kStandInFactor = 2.0f;
constexpr uint64_t kJobFrames = 8;
// While the size keeps changing, a stand-in this close (drawn at most this much
// larger than its texels, or this much smaller) is drawn as it is and nothing new
// is rasterised: a picture tweened through sizes is rasterised once it settles
// (the same pixel size kSettleFrames frames in a row), or where the nearest
// texture would be drawn blurred or aliased.
constexpr float kCloseUpscale = 1.25f;
constexpr float kCloseDownscale = 1.5f;
constexpr int kSettleFrames = 12;

// Reads data-pivot / data-border from the root svg element, given the file's
// first bytes.
void readMetadata(const std::string& head, SpriteAsset& a) {
  size_t at = head.find("<svg");
  if (at == std::string::npos) return;
  size_t end = head.find('>', at);
  std::string tag = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
  auto attr = [&](const char* name, float* out, int n) {
    std::regex re(std::string(name) + "\\s*=\\s*\"([^\"]*)\"");
    std::smatch m;
    if (!std::regex_search(tag, m, re)) return;
    std::istringstream vals(m[1].str());
    for (int i = 0; i < n; ++i)
      if (!(vals >> out[i])) return;
  };
  float pv[2] = {a.pivot.x, a.pivot.y};
  attr("data-pivot", pv, 2);
  a.pivot = {pv[0], pv[1]};
  attr("data-border", a.border, 4);
}

// Bucket of a pixel length: steps of 2^(1/4), so a picture is never drawn more
// than about 19% smaller than it was rasterised.
int bucketOf(float px) {
  px = std::clamp(px, 2.0f, float(kMaxTextureSide));
  return static_cast<int>(std::ceil(std::log2(px) * 4.0f - 1e-4f));
}
int bucketSize(int b) { return std::clamp(static_cast<int>(std::lround(std::exp2(b / 4.0))), 1, kMaxTextureSide); }

const std::string& emptyName() {
  static const std::string e;
  return e;
}

}  // namespace

// Only this plain form is recognised (no transform, stroke, opacity or paint
// server): anything else is rasterised as usual.
namespace detail {
bool plainPicture(const std::string& text, double w, double h) {
  static const std::regex whole(
      R"(^\s*(<\?xml[^>]*\?>\s*)?<svg\b([^>]*)>\s*<rect\b([^>]*?)/>\s*</svg>\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, whole)) return false;
  const std::string svg = m[2].str(), rect = m[3].str();
  static const std::regex attr(R"re(([a-zA-Z:-]+)\s*=\s*"([^"]*)")re");
  auto number = [](const std::string& v, double& out) {
    char* end = nullptr;
    out = std::strtod(v.c_str(), &end);
    return end && *end == '\0' && end != v.c_str();
  };
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), attr); it != std::sregex_iterator(); ++it) {
    const std::string k = (*it)[1].str(), v = (*it)[2].str();
    if (k == "viewBox") {
      std::istringstream in(v);
      double x = 1, y = 1;
      if (!(in >> x >> y) || x != 0 || y != 0) return false;
    } else if (k == "opacity" || k == "style" || k == "transform") {
      return false;
    }
  }
  bool filled = false, sized[2] = {false, false};
  for (auto it = std::sregex_iterator(rect.begin(), rect.end(), attr); it != std::sregex_iterator(); ++it) {
    const std::string k = (*it)[1].str(), v = (*it)[2].str();
    double n = 0;
    if (k == "width" || k == "height") {
      const bool wide = k == "width";
      if (!number(v, n) || n != (wide ? w : h)) return false;
      sized[wide ? 0 : 1] = true;
    } else if (k == "x" || k == "y") {
      if (!number(v, n) || n != 0) return false;
    } else if (k == "fill") {
      static const std::regex solid(R"(#[0-9a-fA-F]{3}|#[0-9a-fA-F]{6})");
      if (!std::regex_match(v, solid)) return false;
      filled = true;
    } else {
      return false;
    }
  }
  return filled && sized[0] && sized[1];
}
}  // namespace detail

Sprite Sprite::load(const std::string& name, std::string* error) {
  auto& lib = library();
  if (auto it = lib.find(name); it != lib.end()) {
    Sprite s;
    s.asset_ = it->second;
    s.pivot_ = it->second->pivot;
    return s;
  }
  if (auto it = missing().find(name); it != missing().end()) {
    if (error) *error = it->second;
    return {};
  }
  auto fail = [&](const std::string& why) {
    missing()[name] = why;
    if (error) *error = why;
    return Sprite();
  };
  if (name.empty() || name.find("..") != std::string::npos || name[0] == '/')
    return fail("\"" + name + "\" is not a sprite name");
  std::string file = Assets::path("sprites/" + name + ".svg");
  std::ifstream probe(file);
  if (!probe) return fail("no sprite \"" + name + "\" (" + file + " not found)");
  auto a = std::make_shared<SpriteAsset>();
  a->name = name;
  std::string why;
  a->doc = gfx::loadSvg(file, a->svgW, a->svgH, why);
  if (!a->doc) return fail("sprite \"" + name + "\" (" + file + "): " + why);
  {
    std::ifstream in(file, std::ios::binary);
    std::string head(8192, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const bool whole = in.gcount() < static_cast<std::streamsize>(head.size());
    head.resize(static_cast<size_t>(in.gcount()));
    readMetadata(head, *a);
    if (whole) a->plain = detail::plainPicture(head, a->svgW, a->svgH);  // small files only
  }
  lib[name] = a;
  Sprite s;
  s.asset_ = a;
  s.pivot_ = a->pivot;
  return s;
}

const std::string& Sprite::name() const { return asset_ ? asset_->name : emptyName(); }

Vec2 Sprite::size() const {
  if (!asset_) return {};
  return {static_cast<float>(asset_->svgW / 100.0), static_cast<float>(asset_->svgH / 100.0)};
}

Bounds Sprite::bounds() const {
  Vec2 s = size();
  return {Vec3((0.5f - pivot_.x) * s.x, (0.5f - pivot_.y) * s.y, 0), Vec3(s.x, s.y, 0)};
}

const float* Sprite::border() const {
  static const float none[4] = {0, 0, 0, 0};
  return asset_ ? asset_->border : none;
}

std::vector<uint8_t> Sprite::tracedAlpha(int& w, int& h) const {
  w = h = 0;
  if (!asset_) return {};
  const SpriteAsset& a = *asset_;
  // About 2 pixels per SVG unit for small pictures, at most 256 on a side.
  const double scale = std::min(2.0, 256.0 / std::max(a.svgW, a.svgH));
  w = std::max(4, static_cast<int>(std::lround(a.svgW * scale)));
  h = std::max(4, static_cast<int>(std::lround(a.svgH * scale)));
  const std::vector<uint32_t> px = gfx::rasterize(*a.doc, w, h);
  std::vector<uint8_t> alpha(px.size());
  for (size_t i = 0; i < px.size(); ++i) alpha[i] = static_cast<uint8_t>(px[i] >> 24);
  return alpha;
}

std::vector<std::vector<Vec2>> Sprite::outline() const {
  if (!asset_) return {};
  SpriteAsset& a = *asset_;
  if (!a.outlineDone) {
    a.outlineDone = true;
    int w = 0, h = 0;
    const std::vector<uint8_t> alpha = tracedAlpha(w, h);
    for (auto& p : traceOutline(alpha, w, h, 128, 1.0f, 4.0f)) {
      std::vector<Vec2> unit;
      unit.reserve(p.size());
      for (auto it = p.rbegin(); it != p.rend(); ++it)  // y flips: reversed, the winding stays counter-clockwise
        unit.push_back({it->x / w, 1.0f - it->y / h});
      a.outline.push_back(std::move(unit));
    }
  }
  Vec2 s = size();
  std::vector<std::vector<Vec2>> out;
  for (auto& p : a.outline) {
    std::vector<Vec2> local;
    local.reserve(p.size());
    for (Vec2 u : p) local.push_back({(u.x - pivot_.x) * s.x, (u.y - pivot_.y) * s.y});
    out.push_back(std::move(local));
  }
  return out;
}

namespace {

// Keeps a new texture, making room first: textures handed out during this
// frame are still to be drawn, so only older ones may go (when every one is in
// use, the cache grows past its size for this frame).
const gfx::Texture* keepTexture(SpriteAsset& a, const SpriteAsset::Key& key, gfx::TexturePtr tex, long frame, long made) {
  if (!tex) return nullptr;
  if (a.textures.size() >= kMaxTexturesPerSprite && !a.textures.count(key)) {
    auto oldest = a.textures.end();
    for (auto it = a.textures.begin(); it != a.textures.end(); ++it)
      if (it->second.frame != frame && (oldest == a.textures.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    if (oldest != a.textures.end()) {
      a.hit = nullptr;
      a.textures.erase(oldest);
    }
  }
  auto& slot = a.textures[key];
  slot.tex = std::move(tex);
  slot.lastUse = useClock();
  slot.frame = frame;
  slot.made = made;
  return slot.tex.get();
}

// The pixels of a finished rasterisation become a texture once it is due.
void takeJob(SpriteAsset& a, long frame) {
  if (!a.job || gfx::presentedFrames() < a.job->due) return;
  SpriteAsset::Job j = std::move(*a.job);
  a.job.reset();
  std::vector<uint32_t> px = j.px.get();
  // Pictures of a changing size come and go: on pages whose rooms are reused.
  keepTexture(a, j.key, gfx::detail::createReusableAtlasTexture(j.w, j.h, px.data()), frame, frame - 1);  // may stand in at once
}

// A plain picture's one texture, sampled at its middle only (no filtering
// with its neighbours on the page), stretched to every size it is drawn at.
const gfx::Texture* plainTexture(SpriteAsset& a) {
  constexpr int kSide = 4;
  const SpriteAsset::Key key{0, 0, true};
  const long frame = Engine::get().frameIndex();
  ++useClock();
  auto it = a.textures.find(key);
  if (it != a.textures.end() && it->second.tex && it->second.tex->generation == gfx::generation()) {
    it->second.lastUse = useClock();
    it->second.frame = frame;
    return it->second.tex.get();
  }
  std::vector<uint32_t> px = gfx::rasterize(*a.doc, kSide, kSide);
  gfx::TexturePtr tex = gfx::createAtlasTexture(kSide, kSide, px.data());
  if (!tex) return nullptr;
  tex->u0 = tex->u1 = (tex->u0 + tex->u1) / 2;
  tex->v0 = tex->v1 = (tex->v0 + tex->v1) / 2;
  tex->opaque = std::all_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
  return keepTexture(a, key, std::move(tex), frame, frame);
}

}  // namespace

const gfx::Texture* Sprite::texture(float w, float h) const {
  if (!asset_ || !gfx::isOpen()) return nullptr;
  SpriteAsset& a = *asset_;
  if (a.plain) return plainTexture(a);
  w = std::fabs(w), h = std::fabs(h);
  const int pw = static_cast<int>(std::lround(w)), ph = static_cast<int>(std::lround(h));
  if (pw == a.lastW && ph == a.lastH) {
    a.repeats = std::min(a.repeats + 1, kExactAfterRepeats);
    a.still = std::min(a.still + 1, kSettleFrames);
  } else {
    a.lastW = pw, a.lastH = ph, a.repeats = 0, a.still = 0;
  }
  const bool exact = std::max(w, h) >= kExactFromPx && (a.repeats >= kExactAfterRepeats || a.textures.empty()) && pw >= 1 && ph >= 1 &&
                     pw <= kMaxTextureSide && ph <= kMaxTextureSide;
  auto key = exact ? std::make_tuple(pw, ph, true) : std::make_tuple(bucketOf(w), bucketOf(h), false);
  ++useClock();
  const long frame = Engine::get().frameIndex();
  takeJob(a, frame);
  auto live = [](const SpriteAsset::Cached& c) { return c.tex && c.tex->generation == gfx::generation(); };
  // The key asked for, or a texture of exactly the drawn size made before.
  if (a.hit && a.hitKey == key && live(*a.hit)) {  // what the first lookup below would find
    a.hit->lastUse = useClock();
    a.hit->frame = frame;
    return a.hit->tex.get();
  }
  auto it = a.textures.find(key);
  if (it == a.textures.end() || !live(it->second)) it = a.textures.find(std::make_tuple(pw, ph, true));
  if (it != a.textures.end() && live(it->second)) {
    it->second.lastUse = useClock();
    it->second.frame = frame;
    a.hit = &it->second;
    a.hitKey = it->first;
    return it->second.tex.get();
  }
  int tw = exact ? pw : bucketSize(std::get<0>(key)), th = exact ? ph : bucketSize(std::get<1>(key));
  // Made ahead: taken into the cache (its pixels uploaded with this frame if
  // they were not yet), for this size, or else to stand in for it (drawn
  // scaled like a texture of an earlier frame) when near enough.
  for (auto ah = a.ahead.begin(); ah != a.ahead.end();) {
    const bool mine = ah->key == key || ah->key == std::make_tuple(pw, ph, true);
    const float fx = ah->w / std::max(w, 1.0f), fy = ah->h / std::max(h, 1.0f);
    if (!mine && (fx > kStandInFactor || fy > kStandInFactor || fx * kStandInFactor < 1 || fy * kStandInFactor < 1)) {
      ++ah;
      continue;
    }
    SpriteAsset::Ahead taken = std::move(*ah);
    ah = a.ahead.erase(ah);
    gfx::TexturePtr tex;
    if (taken.tex && taken.tex->generation == gfx::generation()) tex = std::move(taken.tex);
    else if (taken.px.valid()) tex = gfx::detail::createAtlasTextureLater(taken.w, taken.h, std::move(taken.px));
    if (!tex) continue;  // the window was made again since: made when drawn
    if (mine) return keepTexture(a, taken.key, std::move(tex), frame, frame);
    keepTexture(a, taken.key, std::move(tex), frame, frame - 1);
    break;
  }
  // The nearest texture made in an earlier frame stands in while this size is
  // rasterised elsewhere (one rasterisation at a time per picture).
  auto standIn = a.textures.end();
  float bestFar = 0;
  const float ww = std::max(w, 1.0f), hh = std::max(h, 1.0f);
  for (auto it = a.textures.begin(); it != a.textures.end(); ++it) {
    if (!live(it->second) || it->second.made >= frame) continue;
    const float fx = it->second.tex->w / ww, fy = it->second.tex->h / hh;
    if (fx > kStandInFactor || fy > kStandInFactor || fx * kStandInFactor < 1 || fy * kStandInFactor < 1) continue;
    const float far = std::fabs(std::log(fx)) + std::fabs(std::log(fy));
    if (standIn == a.textures.end() || far < bestFar) standIn = it, bestFar = far;
  }
#if defined(__EMSCRIPTEN__)
  // The page draws pictures on its own thread only (and a browser build without
  // threads would wait for ever on an asynchronous task): rasterised here.
  standIn = a.textures.end();
#endif
  if (standIn != a.textures.end()) {
    const float sx = standIn->second.tex->w / ww, sy = standIn->second.tex->h / hh;
    const bool close = sx * kCloseUpscale >= 1 && sy * kCloseUpscale >= 1 && sx <= kCloseDownscale && sy <= kCloseDownscale;
    if (!a.job && (!close || a.still >= kSettleFrames)) {
      auto doc = a.doc;
      try {
        a.job = SpriteAsset::Job{key, tw, th, gfx::presentedFrames() + kJobFrames,
                                 rasterThreads().run(doc, tw, th)};
      } catch (const std::system_error&) {  // no thread to be had: rasterised here after all
        standIn = a.textures.end();
      }
    }
    if (standIn != a.textures.end()) {
      standIn->second.lastUse = useClock();
      standIn->second.frame = frame;
      return standIn->second.tex.get();
    }
  }
#if !defined(__EMSCRIPTEN__)
  // Rasterised on another thread while the rest of the frame is asked for: the
  // texture has its place now and its pixels before the frame is drawn, so the
  // new pictures of one frame (the first above all) are made side by side.
  try {
    auto doc = a.doc;
    gfx::detail::PixelsLater px = rasterThreads().run(doc, tw, th).share();
    return keepTexture(a, key, gfx::detail::createAtlasTextureLater(tw, th, std::move(px)), frame, frame);
  } catch (const std::system_error&) {  // no thread to be had: rasterised here
  }
#endif
  std::vector<uint32_t> px = gfx::rasterize(*a.doc, tw, th);
  return keepTexture(a, key, gfx::createAtlasTexture(tw, th, px.data()), frame, frame);
}

void Sprite::prepare(float w, float h) const {
#if !defined(__EMSCRIPTEN__)  // the page draws pictures on its own thread only
  if (!asset_ || !gfx::isOpen() || asset_->plain) return;
  SpriteAsset& a = *asset_;
  w = std::fabs(w), h = std::fabs(h);
  const int pw = static_cast<int>(std::lround(w)), ph = static_cast<int>(std::lround(h));
  // The key of a first draw at this size (texture() above).
  const bool exact = std::max(w, h) >= kExactFromPx && pw >= 1 && ph >= 1 && pw <= kMaxTextureSide && ph <= kMaxTextureSide;
  const SpriteAsset::Key key = exact ? std::make_tuple(pw, ph, true) : std::make_tuple(bucketOf(w), bucketOf(h), false);
  // Not when a draw at this size finds a texture already, its own or one to stand in.
  for (const auto& [k, c] : a.textures) {
    if (!c.tex || c.tex->generation != gfx::generation()) continue;
    const float fx = c.tex->w / std::max(w, 1.0f), fy = c.tex->h / std::max(h, 1.0f);
    if (k == key || (fx <= kStandInFactor && fy <= kStandInFactor && fx * kStandInFactor >= 1 && fy * kStandInFactor >= 1)) return;
  }
  for (const SpriteAsset::Ahead& ah : a.ahead)
    if (ah.key == key) return;
  const int tw = exact ? pw : bucketSize(std::get<0>(key)), th = exact ? ph : bucketSize(std::get<1>(key));
  try {
    auto doc = a.doc;
    a.ahead.push_back({key, tw, th, rasterThreads().run(doc, tw, th).share(), {}});
    SpriteService::current().impl().preparing.push_back(asset_);
  } catch (const std::system_error&) {  // no thread to be had: made when first drawn
  }
#else
  (void)w, (void)h;
#endif
}

void uploadPreparedSprite() {
  auto& list = SpriteService::current().impl().preparing;
  for (auto it = list.begin(); it != list.end();) {
    std::shared_ptr<SpriteAsset> a = it->lock();
    bool left = false;
    if (a)
      for (SpriteAsset::Ahead& ah : a->ahead) {
        if (ah.tex) continue;
        if (ah.px.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
          left = true;
          continue;
        }
        const std::vector<uint32_t>& px = ah.px.get();
        ah.tex = gfx::createAtlasTexture(ah.w, ah.h, px.data());
        ah.px = {};
        return;  // one a frame
      }
    if (left) ++it;
    else it = list.erase(it);
  }
}

void dropSpriteTextures() {
  for (auto& [n, a] : library()) {
    a->hit = nullptr;
    a->textures.clear();
    a->ahead.clear();
  }
}

size_t spriteTextureCount() {
  size_t n = 0;
  for (auto& [name, a] : library()) n += a->textures.size();
  return n;
}

void Codec<Sprite>::read(const json& j, Sprite& v, LoadContext& c) {
  if (j.is_null()) {
    v = Sprite();
    return;
  }
  std::string name;
  const json* pivot = nullptr;
  if (j.is_string()) {
    name = j.get<std::string>();
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "name" && it.key() != "pivot") c.fail("unknown sprite member \"" + it.key() + "\" (name, pivot)");
    if (!j.contains("name") || !j["name"].is_string()) c.fail("a sprite object needs a \"name\" string");
    name = j["name"].get<std::string>();
    if (j.contains("pivot")) pivot = &j["pivot"];
  } else {
    c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  }
  std::string error;
  Sprite s = Sprite::load(name, &error);
  if (!s.valid()) c.fail(error);
  if (pivot) {
    Vec2 p;
    Codec<Vec2>::read(*pivot, p, c);
    s.setPivot(p);
  }
  v = s;
}

}  // namespace vt
