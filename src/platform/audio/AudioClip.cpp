#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/audio/Synth.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"

namespace vt {
namespace fs = std::filesystem;

struct AudioClip::Data {
  std::string name;
  uint64_t id = 0;
  size_t count = 0;
  bool loops = false;
  bool hasRecipe = false;
  synth::Recipe recipe;
  std::once_flag rendered;
  std::vector<int16_t> samples;
  std::atomic<bool> done{false};
  std::atomic<bool> queued{false};
};

namespace {

std::atomic<uint64_t> nextId{1};
std::atomic<bool> renderAhead{false};



std::map<std::string, std::shared_ptr<AudioClip::Data>>& cache() {
  static std::map<std::string, std::shared_ptr<AudioClip::Data>> c;
  return c;
}

// Sound names are lower-case words joined by "/"; nothing that could leave the sounds folder.
bool goodName(const std::string& n) {
  if (n.empty() || n.front() == '/' || n.back() == '/') return false;
  char prev = '/';
  for (char ch : n) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '/';
    if (!ok || (ch == '/' && prev == '/')) return false;
    prev = ch;
  }
  return true;
}

std::shared_ptr<AudioClip::Data> fromParsed(const std::string& name, synth::Recipe r) {
  auto d = std::make_shared<AudioClip::Data>();
  d->name = name;
  d->id = nextId++;
  d->count = synth::sampleCount(r);
  d->loops = r.loop;
  d->hasRecipe = true;
  d->recipe = std::move(r);
  return d;
}

}  // namespace

// One background thread renders clips handed to prepare(), shortest first, so
// effects are ready before long music. It and its queue are never torn down: a
// render under way at exit simply stops with the process.
class ClipWorker {
 public:
  static ClipWorker& get() {
    static ClipWorker* w = new ClipWorker();
    return *w;
  }
  void push(std::shared_ptr<AudioClip::Data> d) {
    {
      std::lock_guard<std::mutex> lock(m_);
      auto at = std::find_if(q_.begin(), q_.end(), [&](const auto& o) { return o->count > d->count; });
      q_.insert(at, std::move(d));
    }
    cv_.notify_one();
#if defined(__EMSCRIPTEN__)
    if (!scheduled_) schedule();
#endif
  }

 private:
#if defined(__EMSCRIPTEN__)
  // The browser has no thread for it: one clip per task of the page's event
  // loop, between frames, shortest first as on the desktop.
  ClipWorker() = default;
  void schedule() {
    scheduled_ = true;
    emscripten_async_call(
        [](void* self) {
          auto* w = static_cast<ClipWorker*>(self);
          w->scheduled_ = false;
          if (w->q_.empty()) return;
          std::shared_ptr<AudioClip::Data> d = std::move(w->q_.front());
          w->q_.pop_front();
          AudioClip::renderNow(*d);
          if (!w->q_.empty()) w->schedule();
        },
        this, 0);
  }
  bool scheduled_ = false;
#else
  ClipWorker() { std::thread([this] { run(); }).detach(); }
#endif
  void run() {
    for (;;) {
      std::shared_ptr<AudioClip::Data> d;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return !q_.empty(); });
        d = std::move(q_.front());
        q_.pop_front();
      }
      AudioClip::renderNow(*d);
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<AudioClip::Data>> q_;
};

AudioClip AudioClip::tryLoad(const std::string& name, std::string& error) {
  if (!goodName(name)) {
    error = "unknown sound \"" + name + "\" (sound names are lower-case words joined by /)";
    return {};
  }
  const std::string file = Assets::path("sounds/" + name + ".json");
  auto& c = cache();
  if (auto it = c.find(file); it != c.end()) {
    AudioClip clip;
    clip.data_ = it->second;
    return clip;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "unknown sound \"" + name + "\" (no file " + file + ")";
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  synth::Recipe r;
  if (!synth::parseRecipe(ss.str(), file, r, error)) return {};
  AudioClip clip;
  clip.data_ = fromParsed(name, std::move(r));
  c[file] = clip.data_;
  if (renderAhead) clip.prepare();
  return clip;
}

AudioClip AudioClip::load(const std::string& name) {
  std::string error;
  AudioClip c = tryLoad(name, error);
  if (!c.valid()) Log::error(error);
  return c;
}

AudioClip AudioClip::fromRecipe(const std::string& name, const std::string& recipeJson, std::string& error,
                                const std::string& file) {
  synth::Recipe r;
  if (!synth::parseRecipe(recipeJson, file, r, error)) return {};
  AudioClip clip;
  clip.data_ = fromParsed(name, std::move(r));
  return clip;
}

AudioClip AudioClip::fromSamples(const std::string& name, std::vector<int16_t> samples, bool loops) {
  auto d = std::make_shared<Data>();
  d->name = name;
  d->id = nextId++;
  d->count = samples.size();
  d->loops = loops;
  d->samples = std::move(samples);
  std::call_once(d->rendered, [] {});
  d->done = true;
  AudioClip clip;
  clip.data_ = std::move(d);
  return clip;
}

std::vector<std::string> AudioClip::available() {
  std::vector<std::string> names;
  const fs::path root = Assets::path("sounds");
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    std::string rel = fs::relative(it->path(), root).replace_extension().generic_string();
    if (goodName(rel)) names.push_back(rel);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void AudioClip::clearCache() { cache().clear(); }

const std::string& AudioClip::name() const {
  static const std::string none;
  return data_ ? data_->name : none;
}

float AudioClip::length() const { return data_ ? static_cast<float>(data_->count) / kFrequency : 0.0f; }
size_t AudioClip::sampleCount() const { return data_ ? data_->count : 0; }
bool AudioClip::madeToLoop() const { return data_ && data_->loops; }
uint64_t AudioClip::id() const { return data_ ? data_->id : 0; }

void AudioClip::renderNow(Data& d) {
  std::call_once(d.rendered, [&d] {
    if (d.hasRecipe) d.samples = synth::render(d.recipe);
  });
  d.done = true;
}

const std::vector<int16_t>& AudioClip::samples() const {
  static const std::vector<int16_t> none;
  if (!data_) return none;
  renderNow(*data_);
  return data_->samples;
}

bool AudioClip::ready() const { return data_ && data_->done; }

void AudioClip::prepare() const {
  if (!data_ || data_->done || data_->queued.exchange(true)) return;
  ClipWorker::get().push(data_);
}

void AudioClip::setRenderAhead(bool on) { renderAhead = on; }

void Codec<AudioClip>::read(const json& j, AudioClip& v, LoadContext& c) {
  if (j.is_null()) {
    v = AudioClip();
    return;
  }
  if (!j.is_string()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  std::string error;
  v = AudioClip::tryLoad(j.get<std::string>(), error);
  if (!v.valid()) c.fail(error);
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [f](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [f](uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace vt
