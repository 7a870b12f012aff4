// The preference store in the browser. The file under the page's persistent
// folder is read once at open into a database in memory; commits then touch
// memory only (no file-system calls on the frame), and the page writes the whole
// database back to the file and on to the browser's storage shortly after a
// commit and when it is hidden (vt_store_write, then the page's save).
#include <emscripten.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

namespace vt::detail {
// What the running preference service keeps for the page's saves.
struct BrowserStore {
  sqlite3* db = nullptr;            // the store's database in memory, while it is open
  std::string path;                 // its file
  bool dirty = false;               // commits since the file was last written
  sqlite3* madeInMemory = nullptr;  // the last database storeInMemory made, until it is attached
};
std::shared_ptr<BrowserStore> makeBrowserStore() { return std::make_shared<BrowserStore>(); }
BrowserStore* browserStore();

namespace {

// Asks the page for a save (once per run of commits; the page coalesces them).
EM_JS(void, vt_store_changed, (), {
  if (Module["onStoreChange"]) Module["onStoreChange"]();
});

// Writes the database to its file in one piece: a new file renamed over the old.
bool writeOut(BrowserStore& b) {
  if (!b.db || !b.dirty) return true;
  if (!sqlite3_get_autocommit(b.db)) return false;  // mid-transaction: the next save takes it
  sqlite3_int64 size = 0;
  const unsigned char* bytes = sqlite3_serialize(b.db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
  if (!bytes) {
    Log::error("Preference store " + b.path + " could not be saved: its database could not be read");
    return false;
  }
  const std::string tmp = b.path + ".saving";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(bytes, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), b.path.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(tmp.c_str());
    Log::error("Preference store " + b.path + " could not be saved: the file cannot be written");
    return false;
  }
  b.dirty = false;
  return true;
}
}  // namespace

// The store at path, opened and checked as db, as a database in memory. Keeps
// the file's database when it cannot be copied (saves then go straight to the file).
sqlite3* storeInMemory(sqlite3* fileDb, const std::string& path) {
  sqlite3_int64 size = 0;
  unsigned char* image = sqlite3_serialize(fileDb, "main", &size, 0);
  sqlite3* mem = nullptr;
  bool ok = image && sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (ok) {
    ok = sqlite3_deserialize(mem, "main", image, size, size,
                             SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK;
    image = nullptr;  // the connection owns it now, whatever the outcome
  }
  ok = ok && sqlite3_exec(mem, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr) == SQLITE_OK &&
       sqlite3_exec(mem, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_free(image);
  if (!ok) {
    Log::error("Preference store " + path + " kept in its file: it could not be copied into memory (" +
               (mem ? sqlite3_errmsg(mem) : "no memory") + ")");
    sqlite3_close(mem);
    return fileDb;
  }
  sqlite3_close(fileDb);
  if (BrowserStore* b = browserStore()) b->madeInMemory = mem;
  return mem;
}

// db is now the open store of path (saved through vt_store_write when it is in memory).
void storeAttach(sqlite3* db, const std::string& path) {
  BrowserStore* b = browserStore();
  if (!b) return;
  *b = BrowserStore{db == b->madeInMemory ? db : nullptr, path, false, nullptr};
}

void storeCommitted() {
  BrowserStore* b = browserStore();
  if (!b) return;
  const bool first = !b->dirty;
  if (b->db) b->dirty = true;
  if (first) vt_store_changed();  // the file itself changed when the store is not in memory
}

// Before the store closes: written out, then forgotten.
void storeDetach() {
  BrowserStore* b = browserStore();
  if (!b) return;
  writeOut(*b);
  *b = BrowserStore{};
}

}  // namespace vt::detail

// The page's read of a preference (vantorel.pref), for hosts and browser tests.
extern "C" EMSCRIPTEN_KEEPALIVE int vt_pref_get(const char* key) { return key ? vt::Prefs::GetInt(key) : 0; }

// The page's save, first step: the store's database written to its file (1), or
// 0 with an error line when it could not be (the next save tries again).
extern "C" EMSCRIPTEN_KEEPALIVE int vt_store_write() {
  vt::detail::BrowserStore* b = vt::detail::browserStore();
  return !b || vt::detail::writeOut(*b) ? 1 : 0;  // no store open: nothing to save
}
