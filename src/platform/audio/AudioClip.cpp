/*
 * Loads sound recipes by name and turns them into PCM samples, on demand or ahead of time. Loading
 * validates the name, parses the recipe and stores shared data in a cache with the sample count
 * already known; the samples come later, from whichever caller or background task gets there
 * first. A once-flag makes that rendering happen a single time per clip data, and an atomic flag
 * tells others it is finished. The background queue is ordered by length and runs on a thread, or
 * as event loop tasks in the browser. A small WAV writer closes the code.
 */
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
  // The samples are filled by the time this flag is spent and not changed afterwards, so
  // references handed out by samples() stay valid while the data lives.
  std::once_flag rendered;
  std::vector<int16_t> samples;
  std::atomic<bool> done{false};
  // Set by the first prepare() and not cleared, so a clip enters the render queue at most once.
  std::atomic<bool> queued{false};
};

namespace {

// Clip ids are unique in the process: they key output buffers.
std::atomic<uint64_t> nextId{1};

// Sound names are lower-case words joined by "/"; nothing that could leave the sounds folder.
bool goodName(const std::string& n) {
  if (n.empty() || n.front() == '/' || n.back() == '/') return false;
  char prev = '/';
  for (char ch : n) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '/';
    // Rejects "knife//hit" for the empty word; "../x" fails because '.' is not an accepted
    // character.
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
// effects are ready before long music. It starts with the first clip handed to
// it; when it ends, the render under way finishes and the rest is dropped.
class ClipWorker {
 public:
  ClipWorker() = default;
  ~ClipWorker() {
#if defined(__EMSCRIPTEN__)
    std::lock_guard<std::mutex> lock(queue_->m);
    queue_->q.clear();
    queue_->stop = true;
#else
    {
      std::lock_guard<std::mutex> lock(queue_->m);
      // Set under the lock, so the thread cannot check the condition, miss the change and then
      // sleep through the notify.
      queue_->stop = true;
    }
    queue_->cv.notify_all();
    if (thread_.joinable()) thread_.join();
#endif
  }
  ClipWorker(const ClipWorker&) = delete;
  ClipWorker& operator=(const ClipWorker&) = delete;

  void push(std::shared_ptr<AudioClip::Data> d) {
    Queue& q = *queue_;
    {
      std::lock_guard<std::mutex> lock(q.m);
      // Inserts before the first longer clip, so equal lengths keep their arrival order: 500
      // pushed into 100, 500, 900 lands just before 900.
      auto at = std::find_if(q.q.begin(), q.q.end(), [&](const auto& o) { return o->count > d->count; });
      q.q.insert(at, std::move(d));
    }
#if defined(__EMSCRIPTEN__)
    if (!q.scheduled) schedule(queue_);
#else
    // The thread may hold a plain reference to the queue because the destructor joins it before
    // queue_ goes away.
    if (!thread_.joinable()) thread_ = std::thread([&q] { run(q); });
    q.cv.notify_one();
#endif
  }

 private:
  struct Queue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<AudioClip::Data>> q;
    bool stop = false;
    bool scheduled = false;
  };
#if defined(__EMSCRIPTEN__)
  // The browser has no thread for it: one clip per task of the page's event
  // loop, between frames, shortest first as on the desktop. Each task holds
  // the queue, so one still due after the worker ended finds it stopped.
  static void schedule(const std::shared_ptr<Queue>& queue) {
    queue->scheduled = true;
    emscripten_async_call(
        [](void* arg) {
          // Takes back the heap-allocated pointer passed through the C callback, so it is freed on
          // the early return as well.
          std::unique_ptr<std::shared_ptr<Queue>> held(static_cast<std::shared_ptr<Queue>*>(arg));
          Queue& q = **held;
          q.scheduled = false;
          if (q.stop || q.q.empty()) return;
          std::shared_ptr<AudioClip::Data> d = std::move(q.q.front());
          q.q.pop_front();
          AudioClip::renderNow(*d);
          if (!q.q.empty()) schedule(*held);
        },
        new std::shared_ptr<Queue>(queue), 0);
  }
#else
  static void run(Queue& q) {
    for (;;) {
      std::shared_ptr<AudioClip::Data> d;
      {
        std::unique_lock<std::mutex> lock(q.m);
        q.cv.wait(lock, [&q] { return q.stop || !q.q.empty(); });
        if (q.stop) return;
        d = std::move(q.q.front());
        q.q.pop_front();
      }
      // Runs outside the lock, so push() is not held up for the length of a render.
      AudioClip::renderNow(*d);
    }
  }
  std::thread thread_;
#endif
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

struct AudioClipService::State {
  std::map<std::string, std::shared_ptr<AudioClip::Data>> cache;
  bool renderAhead = false;
  ClipWorker worker;  // last: it ends first
};

AudioClipService::AudioClipService() : state_(std::make_unique<State>()) {}
AudioClipService::~AudioClipService() = default;

namespace {
std::map<std::string, std::shared_ptr<AudioClip::Data>>& cache() { return AudioClipService::current().state().cache; }
}  // namespace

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
  // Failures are not cached: a later request for the same name reads the file again.
  if (!synth::parseRecipe(ss.str(), file, r, error)) return {};
  AudioClip clip;
  clip.data_ = fromParsed(name, std::move(r));
  c[file] = clip.data_;
  if (AudioClipService::current().state().renderAhead) clip.prepare();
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
  // Not put in the cache, so the same text given twice makes two clips that compare unequal and
  // have different ids.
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
  // Uses up the once-flag, since there is nothing to render; with done set as well, prepare()
  // returns without queuing.
  std::call_once(d->rendered, [] {});
  d->done = true;
  AudioClip clip;
  clip.data_ = std::move(d);
  return clip;
}

std::vector<std::string> AudioClip::available() {
  std::vector<std::string> names;
  const fs::path root = Assets::path("sounds");
  // With the error code a missing folder gives an empty list instead of an exception.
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

// Clips still held elsewhere keep their data; loading the name again makes new data with a new id,
// unequal to the old.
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
  // A second caller waits here until the render under way is finished, then finds the samples
  // there. done is set after that, so a true value means they are complete.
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
  AudioClipService::current().state().worker.push(data_);
}

void AudioClip::setRenderAhead(bool on) { AudioClipService::current().state().renderAhead = on; }

void Codec<AudioClip>::read(const json& j, AudioClip& v, LoadContext& c) {
  if (j.is_null()) {
    v = AudioClip();
    return;
  }
  if (!j.is_string()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  std::string error;
  // Uses tryLoad() so the message goes to the load context, not the log.
  v = AudioClip::tryLoad(j.get<std::string>(), error);
  if (!v.valid()) c.fail(error);
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Bytes are written lowest first by shifting, so the file is little-endian on any host.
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
  // The size counts what follows it: 4 for "WAVE", 24 for the format chunk and 8 for the data
  // header, plus the samples. One second at 44,100 Hz is 88,200 bytes, giving 88,236.
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  // Bytes per second: 44,100 x 2 = 88,200 for 16-bit mono. Bytes per sample and bits per sample
  // follow.
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  // Read before the close, and fclose() comes first in the test below so the file is closed after
  // a failed write too.
  bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace vt
