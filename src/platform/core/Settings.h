#pragma once
// The settings file: one JSON object. A dotted key names a nested member:
// "ads.fill" is {"ads": {"fill": 0.9}}. Missing keys give the caller's default.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Service.h"

namespace vt {

class Settings {
 public:
  // Loads the file. A missing file is an empty set of settings; an unreadable or
  // malformed one logs one error line naming it and is treated as empty (the
  // file itself is left untouched).
  static void load(const std::string& path);
  static void loadText(const std::string& text, const std::string& name);
  static const std::string& path();

  static std::string getString(const std::string& key, const std::string& def);
  static double getNumber(const std::string& key, double def);
  static bool getBool(const std::string& key, bool def);
  static bool has(const std::string& key);
  // Sets a value in memory and writes the file back (private permissions).
  static void set(const std::string& key, const nlohmann::json& value);

 private:
  static const nlohmann::json* find(const std::string& key);
};

// The settings in use, owned by the runtime.
struct SettingsService : Service<SettingsService> {
  nlohmann::json doc = nlohmann::json::object();
  std::string path;
};

}  // namespace vt
