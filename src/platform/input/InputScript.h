#pragma once
// Replays a script of input events and commands, one line per event:
//   FRAME VERB ARGS      frames counted from 0; lines of one frame in file order
//   down X Y | move X Y | up X Y | tap X Y     reference-window pixels, origin top left
//   key NAME             press a key (escape, space, enter, f3, m), released next frame
//   click METHOD [ARG]   press the first shown button bound to METHOD (and ARG)
//   command TEXT         deliver a host command (the rest of the line)
// Blank lines and lines starting with # are ignored.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Service.h"
#include "platform/input/Input.h"

namespace vt {

class InputScript : public EngineSystem {
 public:
  struct Event {
    long frame = 0;
    std::string verb;
    Vec2 at{};
    std::string text;        // click: method; command: the command
    std::optional<int> arg;  // click argument
    int line = 0;
  };
  // Parses a script; on a malformed line sets error to a message naming the line.
  static bool parse(const std::string& text, const std::string& name, std::vector<Event>& out, std::string& error);
  bool load(const std::string& path, std::string& error);
  void setEvents(std::vector<Event> e) { events_ = std::move(e); next_ = 0; }

  // Presses a button bound to method/arg; false when it has no shown button bound.
  // Handlers are tried in the order added (an ad overlay, then the UI) until one presses.
  using ClickHandler = std::function<bool(const std::string& method, std::optional<int> arg)>;
  static int addClickHandler(ClickHandler h);
  static void removeClickHandler(int id);

  void input() override;
  bool finished() const { return next_ >= events_.size() && pendingUps_.empty() && pendingKeyUps_.empty(); }
  long lastFrame() const { return events_.empty() ? -1 : events_.back().frame + 1; }

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
  std::vector<std::pair<long, Vec2>> pendingUps_;  // the up halves of taps
  std::vector<std::pair<long, Input::Key>> pendingKeyUps_;
};

// The click handlers in use, owned by the runtime.
struct InputScriptService : Service<InputScriptService> {
  std::vector<std::pair<int, InputScript::ClickHandler>> clickHandlers;
  int next = 1;
};

}  // namespace vt
