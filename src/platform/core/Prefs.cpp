#include "platform/core/Prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/core/Log.h"

namespace vt {
namespace {

constexpr int kSchemaVersion = 1;

struct Store {
  sqlite3* db = nullptr;
  sqlite3_stmt* set = nullptr;
  std::string path;
  std::unordered_map<std::string, int> values;  // everything in the store, read once at open
};

Store& store() {
  static Store s;
  return s;
}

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

// Opens path as a store and reads all its values. On failure returns false with
// the reason; the handle is closed.
bool tryOpen(const std::string& path, Store& s, std::string& why) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, 2000);
  auto fail = [&](const std::string& w) {
    why = w;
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
  if (version > kSchemaVersion) return fail("written by a newer version (schema " + std::to_string(version) + ")");
  if (path != ":memory:" && !exec(db, "PRAGMA journal_mode=WAL", &err)) return fail(err);
  if (!exec(db, "PRAGMA synchronous=NORMAL", &err)) return fail(err);
  if (!exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", &err))
    return fail(err);
  if (version == 0 && !exec(db, "PRAGMA user_version=1", &err)) return fail(err);
  // The check reads every page, so damage anywhere is found now, not mid-game.
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  std::string check = sqlite3_step(st) == SQLITE_ROW ? (const char*)sqlite3_column_text(st, 0) : sqlite3_errmsg(db);
  sqlite3_finalize(st);
  if (check != "ok") return fail("integrity check: " + check);
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db));
  std::unordered_map<std::string, int> values;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k || sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
      sqlite3_finalize(st);
      return fail("a row that is not a text key with an integer value");
    }
    values[reinterpret_cast<const char*>(k)] = static_cast<int>(sqlite3_column_int64(st, 1));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &s.set, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db));
  s.db = db;
  s.values = std::move(values);
  return true;
}

std::string stamp() {
  std::time_t t = std::time(nullptr);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::gmtime(&t));
  return buf;
}

}  // namespace

void Prefs::open(const std::string& path) {
  close();
  Store& s = store();
  s.path = path;
  std::string why;
  if (tryOpen(path, s, why)) return;
  if (path != ":memory:") {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string aside = path + ".damaged-" + stamp();
    fs::rename(path, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
      std::error_code ec2;
      if (fs::exists(path + suffix, ec2)) fs::rename(path + suffix, aside + suffix, ec2);
    }
    if (!ec) {
      Log::error("Preference store " + path + " is not a valid store (" + why + "); moved it aside to " + aside +
                 " and started a fresh store");
      if (tryOpen(path, s, why)) return;
    }
    Log::error("Preference store " + path + " cannot be used (" + why + "); keeping preferences in memory only");
  }
  s.path = ":memory:";
  tryOpen(":memory:", s, why);
}

void Prefs::close() {
  Store& s = store();
  if (s.set) sqlite3_finalize(s.set);
  s.set = nullptr;
  if (s.db) {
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

bool Prefs::HasKey(std::string_view key) { return store().values.count(std::string(key)) > 0; }

void Prefs::SetInt(std::string_view key, int value) {
  Store& s = store();
  if (!s.db) open(":memory:");
  s.values[std::string(key)] = value;
  sqlite3_bind_text(s.set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(s.set, 2, value);
  int rc = sqlite3_step(s.set);
  sqlite3_reset(s.set);
  if (rc != SQLITE_DONE)
    Log::error("Preference store could not save " + std::string(key) + ": " + sqlite3_errmsg(s.db));
}

void Prefs::checkpoint() {
  if (store().db) sqlite3_wal_checkpoint_v2(store().db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace vt
