#pragma once
// The diagnostic log: one line per entry, "info TEXT" or "error TEXT".
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Service.h"

namespace vt {

class Log {
 public:
  static void info(std::string_view text);
  static void error(std::string_view text);

  // Where lines go: a file (appended), or standard error when path is empty.
  // Returns false (and keeps standard error) when the file cannot be opened.
  static bool open(const std::string& path);
  static void close();
  // Tests: keep every line in memory as well.
  static void capture(bool on);
  static const std::vector<std::string>& captured();
  static void clearCaptured();
  // True when some captured line equals the given one exactly.
  static bool has(std::string_view line);
  static size_t count(std::string_view line);
};

// The log's state, owned by the runtime. Outside a runtime lines go to standard error.
struct LogService : Service<LogService> {
  LogService() = default;
  ~LogService();
  FILE* file = nullptr;
  bool capture = false;
  std::vector<std::string> lines;
};

}  // namespace vt
