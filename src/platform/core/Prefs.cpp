#include "platform/core/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <string>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Stats.h"

namespace vt {
#if defined(__EMSCRIPTEN__)
namespace detail {  // Prefs_web.cpp: the browser keeps the store in memory and the page saves it
struct BrowserStore;
std::shared_ptr<BrowserStore> makeBrowserStore();
BrowserStore* browserStore();  // the running store's, or null outside a runtime
sqlite3* storeInMemory(sqlite3* fileDb, const std::string& path);
void storeAttach(sqlite3* db, const std::string& path);
void storeCommitted();
void storeDetach();
}  // namespace detail
#endif
namespace {

constexpr int kSchemaVersion = 1;

// Why a file could not be used as the store.
enum class Trouble { None, Damaged, Busy, ReadOnly };

Trouble classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Trouble::Busy;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return Trouble::ReadOnly;
    default: return Trouble::Damaged;
  }
}

struct Store {
  sqlite3* db = nullptr;
  bool readOnly = false;  // values came from the file; sets stay in memory
  sqlite3_stmt* set = nullptr;
  std::string path;
  std::unordered_map<std::string, int> values;  // everything in the store, read once at open
};


bool exec(sqlite3* db, const char* sql, std::string* err) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    if (err) *err = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// Text from the file as a log line may show it: shortened, control characters as '?'.
std::string printable(const std::string& text) {
  constexpr size_t kMax = 40;
  std::string out;
  for (char c : text.substr(0, kMax)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return text.size() > kMax ? out + "..." : out;
}

// The text of a column, all of it (it may hold NUL bytes).
std::string columnText(sqlite3_stmt* st, int col) {
  const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// A column's value as it would be written in SQL, shortened: 'abc', 1.5, NULL, x'00ff'.
std::string quoted(sqlite3_stmt* st, int col) {
  constexpr size_t kMax = 40;
  std::string out;
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_BLOB: {
      const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, col));
      const int n = sqlite3_column_bytes(st, col);
      static const char* hex = "0123456789abcdef";
      out = "x'";
      for (int i = 0; i < n && out.size() < kMax; ++i) out += {hex[b[i] >> 4], hex[b[i] & 15]};
      return out + "'";
    }
    case SQLITE_TEXT:
      for (char c : printable(columnText(st, col))) {
        if (c == '\'') out += '\'';
        out += c;
      }
      return "'" + out + "'";
    default: return reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  }
}

// Opens path as a store and reads all its values. On failure returns false with
// the reason; the handle is closed.
bool tryOpen(const std::string& path, Store& s, std::string& why, Trouble& trouble, bool readOnly = false) {
  sqlite3* db = nullptr;
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    trouble = classify(db ? sqlite3_extended_errcode(db) : rc);
    sqlite3_close(db);
    return false;
  }
  // Another process holding the file: wait a little, never long enough to stall start-up.
  sqlite3_busy_timeout(db, 250);
  trouble = Trouble::None;
  auto fail = [&](const std::string& w) {
    why = w;
    if (trouble == Trouble::None) trouble = classify(sqlite3_extended_errcode(db));
    sqlite3_close(db);
    return false;
  };
  std::string err;
  // Reading the schema is the first thing that touches the file's contents.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  int version = 0;
  if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
  else { std::string m = sqlite3_errmsg(db); sqlite3_finalize(st); return fail(m); }
  sqlite3_finalize(st);
  if (version > kSchemaVersion) {
    trouble = Trouble::Damaged;
    return fail("written by a newer version (schema " + std::to_string(version) + ")");
  }
  if (!readOnly) {
#if defined(__EMSCRIPTEN__)
    // In the browser the file is read into memory once it is checked (storeInMemory)
    // and written back whole by the page's saves: the journal can stay in memory
    // and the file need not be shared.
    if (path != ":memory:" && !exec(db, "PRAGMA locking_mode=EXCLUSIVE", &err)) return fail(err);
    if (path != ":memory:" && !exec(db, "PRAGMA journal_mode=MEMORY", &err)) return fail(err);
#else
    if (path != ":memory:" && !exec(db, "PRAGMA journal_mode=WAL", &err)) return fail(err);
#endif
    if (!exec(db, "PRAGMA synchronous=NORMAL", &err)) return fail(err);
    // Checkpoints run on a thread of their own, never inside a set on the frame.
    if (!exec(db, "PRAGMA wal_autocheckpoint=0", &err)) return fail(err);
    if (!exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", &err))
      return fail(err);
    if (version == 0 && !exec(db, "PRAGMA user_version=1", &err)) return fail(err);
  }
  // The check reads every page, so damage anywhere is found now, not mid-game.
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  std::string check = sqlite3_step(st) == SQLITE_ROW ? (const char*)sqlite3_column_text(st, 0) : sqlite3_errmsg(db);
  sqlite3_finalize(st);
  if (check != "ok") {
    trouble = Trouble::Damaged;
    return fail("integrity check: " + check);
  }
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db));
  std::unordered_map<std::string, int> values;
  std::vector<std::string> complaints;  // logged once the store is in use, one per bad row
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    // A bad row costs only its own key: it reads as absent and stays in the
    // file untouched until the game sets that key.
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
      complaints.push_back("Preference store row ignored, its key is not text: " + quoted(st, 0));
      continue;
    }
    const std::string key = columnText(st, 0);
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
      complaints.push_back("Preference store value is not an integer, read as absent: " + printable(key) + " = " +
                           quoted(st, 1));
      continue;
    }
    const sqlite3_int64 v = sqlite3_column_int64(st, 1);
    const sqlite3_int64 clamped = std::clamp<sqlite3_int64>(v, INT32_MIN, INT32_MAX);
    if (clamped != v)
      complaints.push_back("Preference store value is outside the 32-bit range, read as " + std::to_string(clamped) +
                           ": " + printable(key) + " = " + std::to_string(v));
    values[key] = static_cast<int>(clamped);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  auto done = [&] {
    for (const std::string& c : complaints) Log::error(c);
    s.db = db;
    s.values = std::move(values);
    return true;
  };
  if (readOnly) {  // an empty prefs table in a read-only file is fine too
    s.readOnly = true;
    return done();
  }
#if defined(__EMSCRIPTEN__)
  if (path != ":memory:") db = detail::storeInMemory(db, path);
#endif
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &s.set, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db));
#if defined(__EMSCRIPTEN__)
  if (path != ":memory:") detail::storeAttach(db, path);
#endif
  s.readOnly = false;
  return done();
}

// Folds the write-ahead log into the main file now and then, on its own thread
// and connection, so no set on the frame ever pays for a checkpoint.
struct Checkpointer {
  std::thread thread;
  std::mutex m;
  std::condition_variable cv;
  bool stop = false;
  std::atomic<bool> dirty{false};
};

}  // namespace

struct PrefsService::State {
  Store store;
  Checkpointer checkpointer;
  bool traceSets = false;
#if defined(__EMSCRIPTEN__)
  std::shared_ptr<detail::BrowserStore> browser = detail::makeBrowserStore();
#endif
};

#if defined(__EMSCRIPTEN__)
detail::BrowserStore* detail::browserStore() {
  PrefsService* p = PrefsService::find();
  return p ? p->state().browser.get() : nullptr;
}
#endif

namespace {

Store& store() { return PrefsService::current().state().store; }
Checkpointer& checkpointer() { return PrefsService::current().state().checkpointer; }

void startCheckpointer(const std::string& path) {
  if (path == ":memory:") return;
#if defined(__EMSCRIPTEN__)
  return;  // no write-ahead log there (see tryOpen)
#endif
  Checkpointer& c = checkpointer();
  c.stop = false;
  c.thread = std::thread([path, &c] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return;
    }
    std::unique_lock<std::mutex> lock(c.m);
    while (!c.stop) {
      c.cv.wait_for(lock, std::chrono::seconds(2));
      if (c.stop || !c.dirty.exchange(false)) continue;
      lock.unlock();
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
    sqlite3_close(db);
  });
}

void stopCheckpointer() {
  Checkpointer& c = checkpointer();
  if (!c.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(c.m);
    c.stop = true;
  }
  c.cv.notify_all();
  c.thread.join();
}

std::string stamp() {
  std::time_t t = std::time(nullptr);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::gmtime(&t));
  return buf;
}

}  // namespace

PrefsService::PrefsService() : state_(std::make_unique<State>()) {}
PrefsService::~PrefsService() { Prefs::close(); }

void Prefs::open(const std::string& path) {
  close();
  Store& s = store();
  s.path = path;
  std::string why;
  Trouble trouble = Trouble::None;
  std::error_code sizeEc;
  if (path != ":memory:" && std::filesystem::exists(path, sizeEc) && std::filesystem::file_size(path, sizeEc) == 0 &&
      !sizeEc) {
    // SQLite would take an empty file as a new store; ours never leaves one, so it is damage.
    why = "the file is empty";
    trouble = Trouble::Damaged;
  } else if (tryOpen(path, s, why, trouble)) {
    startCheckpointer(path);
    return;
  }
  if (path != ":memory:") {
    namespace fs = std::filesystem;
    std::string why2;
    Trouble t2 = Trouble::None;
    std::error_code ec;
    switch (trouble) {
      case Trouble::Busy:
        // Another process has it: leave the file alone.
        Log::error("Preference store " + path + " is in use by another process (" + why +
                   "); playing on with a fresh store kept in memory only");
        break;
      case Trouble::ReadOnly:
        if (fs::exists(path, ec) && tryOpen(path, s, why2, t2, true)) {
          Log::error("Preference store " + path + " cannot be written (" + why +
                     "); playing on with what it holds, changes kept for this run only");
          return;
        }
        Log::error("Preference store " + path + " cannot be opened (" + why +
                   "); playing on with a fresh store kept in memory only");
        break;
      default: {
        const std::string aside = path + ".damaged-" + stamp();
        fs::rename(path, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) {
          std::error_code ec2;
          if (fs::exists(path + suffix, ec2)) fs::rename(path + suffix, aside + suffix, ec2);
        }
        if (!ec && tryOpen(path, s, why2, t2)) {
          Log::error("Preference store " + path + " is not a valid store (" + why + "); moved it aside to " + aside +
                     " and started a fresh store");
          startCheckpointer(path);
          return;
        }
        Log::error("Preference store " + path + " is not a valid store (" + why + ") and could not be replaced (" +
                   (ec ? ec.message() : why2) + "); playing on with a fresh store kept in memory only");
      }
    }
  }
  s.path = ":memory:";
  tryOpen(":memory:", s, why, trouble);
}

void Prefs::close() {
  stopCheckpointer();
  Store& s = store();
  if (s.set) sqlite3_finalize(s.set);
  s.set = nullptr;
  if (s.db) {
#if defined(__EMSCRIPTEN__)
    detail::storeDetach();
#endif
    sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close(s.db);
  }
  s.db = nullptr;
  s.values.clear();
}

const std::string& Prefs::path() { return store().path; }

int Prefs::GetInt(std::string_view key) {
  auto& v = store().values;
  auto it = v.find(std::string(key));
  return it == v.end() ? 0 : it->second;
}

int Prefs::Add(std::string_view key, long long delta) {
  // Any delta past twice the range saturates all the same; bounding it keeps the sum exact.
  constexpr long long kSpan = 2LL * INT32_MAX + 2;
  const long long sum = static_cast<long long>(GetInt(key)) + std::clamp(delta, -kSpan, kSpan);
  const int value = static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
  SetInt(key, value);
  return value;
}

bool Prefs::HasKey(std::string_view key) { return store().values.count(std::string(key)) > 0; }

void Prefs::setTraceSets(bool on) { PrefsService::current().state().traceSets = on; }

void Prefs::SetInt(std::string_view key, int value) {
  Store& s = store();
  const bool traceSets = PrefsService::current().state().traceSets;
  if (traceSets) Log::info("Prefs setting " + std::string(key) + " " + std::to_string(value));
  if (!s.db) open(":memory:");
  s.values[std::string(key)] = value;
  if (s.readOnly) return;
  sqlite3_bind_text(s.set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(s.set, 2, value);
  int rc = sqlite3_step(s.set);
  sqlite3_reset(s.set);
  Stats::mark(Stats::Mark::Commit);
  if (rc != SQLITE_DONE)
    Log::error("Preference store could not save " + std::string(key) + ": " + sqlite3_errmsg(s.db));
  else {
    checkpointer().dirty = true;
#if defined(__EMSCRIPTEN__)
    detail::storeCommitted();
#endif
  }
  if (traceSets && rc == SQLITE_DONE) Log::info("Prefs set " + std::string(key) + " " + std::to_string(value));
}

void Prefs::checkpoint() {
  if (store().db && !store().readOnly) sqlite3_wal_checkpoint_v2(store().db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace vt
