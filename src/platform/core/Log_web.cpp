// Log lines in the browser go to the page's console after the frame that wrote
// them: a console write costs far more than a frame's worth of game code while
// developer tools listen (about a millisecond a line), and the page batches them
// in one task once the frame is done. Order is kept; nothing is dropped.
#include <emscripten.h>

#include <string_view>

namespace vt::detail {
namespace {
EM_JS(void, vt_console_line, (const char* text, int size), {
  let q = Module["logQueue"];
  if (!q) q = Module["logQueue"] = [];
  q.push(UTF8ToString(text, size));
  if (q.length > 1) return;
  setTimeout(() => {
    const print = Module["printErr"] || console.log;
    for (const line of q.splice(0)) print(line);
  }, 0);
});
}  // namespace

void consoleLine(std::string_view line) { vt_console_line(line.data(), static_cast<int>(line.size())); }

}  // namespace vt::detail
