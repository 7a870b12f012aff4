/*
 * Formats an entry as level, space and text, then sends it to the open file, or else to standard
 * error or the browser console. While capture is on, the same line is also kept in memory for has
 * and count, which compare it whole, level included.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Stats.h"

namespace vt {
#if defined(__EMSCRIPTEN__)
namespace detail {
void consoleLine(std::string_view line);  // Log_web.cpp
}
#endif
namespace {
LogService& state() { return LogService::current(); }
void write(std::string_view level, std::string_view text) {
  // Uses find(), not state(), because a line may be logged with no service in place.
  LogService* s = LogService::find();
  std::string line;
  line.reserve(level.size() + 1 + text.size());
  line.append(level).append(" ").append(text);
  // One entry is one line: embedded line breaks would forge entries.
  for (char& ch : line)
    if (ch == '\n' || ch == '\r') ch = ' ';
#if defined(__EMSCRIPTEN__)
  if (!s || !s->file) {
    detail::consoleLine(line);
  } else
#endif
  {
    FILE* out = s && s->file ? s->file : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    // Flushed per line, so an entry is not lost in the buffer if the program crashes next.
    std::fflush(out);
  }
  Stats::mark(Stats::Mark::Log);
  if (s && s->capture) s->lines.push_back(std::move(line));
}
}  // namespace

void Log::info(std::string_view text) { write("info", text); }
void Log::error(std::string_view text) { write("error", text); }

LogService::~LogService() {
  if (file) std::fclose(file);
}

bool Log::open(const std::string& path) {
  close();
  // close() has already put output back on standard error; a failed fopen leaves it there too.
  if (path.empty()) return true;
  state().file = std::fopen(path.c_str(), "a");
  return state().file != nullptr;
}

void Log::close() {
  if (state().file) std::fclose(state().file);
  // Cleared so that neither the destructor nor a second close() closes it again.
  state().file = nullptr;
}

void Log::capture(bool on) { state().capture = on; }
const std::vector<std::string>& Log::captured() { return state().lines; }
void Log::clearCaptured() { state().lines.clear(); }
bool Log::has(std::string_view line) { return count(line) > 0; }
size_t Log::count(std::string_view line) {
  auto& l = state().lines;
  return std::count(l.begin(), l.end(), line);
}

}  // namespace vt
