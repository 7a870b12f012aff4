/*
 * Keeps the settings document in memory, reads values from it by dotted key and writes the whole
 * document back on set(). load() remembers the path that set() later writes to. The typed getters
 * share find() and return the caller's default, logging an error when the value exists but has the
 * wrong type.
 */
#include "platform/core/Settings.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace vt {
namespace {
SettingsService& st() { return SettingsService::current(); }
}  // namespace

const std::string& Settings::path() { return st().path; }

void Settings::loadText(const std::string& text, const std::string& name) {
  // Emptied first, so both failure paths below leave default settings instead of the previous
  // document.
  st().doc = nlohmann::json::object();
  try {
    auto j = nlohmann::json::parse(text);
    if (!j.is_object()) {
      Log::error("Settings file " + name + ": expected a JSON object; using default settings");
      return;
    }
    st().doc = std::move(j);
  } catch (const nlohmann::json::exception& e) {
    Log::error("Settings file " + name + ": not valid JSON (" + e.what() + "); using default settings");
  }
}

void Settings::load(const std::string& path) {
  // Kept even when the file is missing, so a later set() can create it.
  st().path = path;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    st().doc = nlohmann::json::object();
    return;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  loadText(ss.str(), path);
}

// For "ads.fill" this tries a top-level member of that exact name, then "ads", then "fill" inside
// it. The result points into the document, so it must not be held across a set() or a load.
const nlohmann::json* Settings::find(const std::string& key) {
  const nlohmann::json* cur = &st().doc;
  if (auto it = cur->find(key); it != cur->end()) return &*it;  // a literal dotted member
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!cur->is_object()) return nullptr;
    auto it = cur->find(part);
    if (it == cur->end()) return nullptr;
    cur = &*it;
    if (dot == std::string::npos) return cur;
    start = dot + 1;
  }
}

bool Settings::has(const std::string& key) { return find(key) != nullptr; }

std::string Settings::getString(const std::string& key, const std::string& def) {
  const auto* v = find(key);
  if (!v) return def;
  if (!v->is_string()) {
    Log::error("Settings: " + key + " must be a string; using " + def);
    return def;
  }
  return v->get<std::string>();
}

double Settings::getNumber(const std::string& key, double def) {
  const auto* v = find(key);
  if (!v) return def;
  if (!v->is_number()) {
    Log::error("Settings: " + key + " must be a number; using " + std::to_string(def));
    return def;
  }
  return v->get<double>();
}

bool Settings::getBool(const std::string& key, bool def) {
  const auto* v = find(key);
  if (!v) return def;
  if (!v->is_boolean()) {
    Log::error("Settings: " + key + " must be true or false; using " + (def ? std::string("true") : "false"));
    return def;
  }
  return v->get<bool>();
}

void Settings::set(const std::string& key, const nlohmann::json& value) {
  nlohmann::json* cur = &st().doc;
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (dot == std::string::npos) {
      (*cur)[part] = value;
      break;
    }
    // A missing or non-object value on the way is replaced: setting "a.b" while "a" is 3 turns "a"
    // into an object and drops the 3.
    if (!(*cur)[part].is_object()) (*cur)[part] = nlohmann::json::object();
    cur = &(*cur)[part];
    start = dot + 1;
  }
  // Without a path from load(), the change stays in memory.
  if (st().path.empty()) return;
  // Written beside the target and renamed over it, so a failed write leaves the old file in place.
  std::string tmp = st().path + ".tmp";
  {
    // The inner scope closes the stream, flushing it before the rename.
    std::ofstream f(tmp, std::ios::trunc);
    f << st().doc.dump(2) << "\n";
    if (!f) {
      Log::error("Settings file " + st().path + ": cannot be written");
      return;
    }
  }
  ::chmod(tmp.c_str(), 0600);
  if (std::rename(tmp.c_str(), st().path.c_str()) != 0) Log::error("Settings file " + st().path + ": cannot be written");
}

}  // namespace vt
