#pragma once
// The channel to whatever hosts the game: named commands coming in (standard
// input with --commands, or input scripts) and script calls going out.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Service.h"

namespace vt {

// The channel's state is the runtime's (HostService); any HostChannel in the
// engine delivers what is queued there.
class HostChannel : public EngineSystem {
 public:
  using Receiver = std::function<void(const std::string&)>;
  // The game's command router; one at a time. Without one, commands are logged and dropped.
  static void setReceiver(Receiver r);
  static void clearReceiver();
  // Delivers a command now, on the main thread.
  static void deliver(const std::string& command);
  // Queues a command from any thread; delivered in the next frame's input phase.
  static void post(std::string command);
  // Reads commands from standard input, one per line, on a background thread.
  static void startStdinReader();
  // Reads command lines from a stream until it ends (the stdin reader's loop).
  // A line longer than kMaxLine bytes, or holding anything but printable ASCII,
  // is dropped with one error line; so is a line that never ends.
  static void readCommands(std::istream& in);
  static constexpr size_t kMaxLine = 256;
  // Queues one command line given without its line end (the web page's
  // vantorel.command), with the checks and limits of a line read by readCommands.
  static void postLine(const std::string& text);

  // Asks the host to evaluate a script text. The desktop host writes it to
  // standard output as one line: "eval <script>". A script with a line break
  // would not fit that line: it is refused with an error line.
  static void evaluateScript(const std::string& script);
  static void setScriptSink(std::function<void(const std::string&)> sink);
  // Splits a call script NAME('LITERAL') into the function's name and the
  // literal's text (JavaScript string escapes decoded). False when the script
  // is not exactly one such call.
  static bool parseCall(const std::string& script, std::string& name, std::string& arg);

  void input() override;  // delivers queued commands

 private:
  // The browser: the page's function is called with the argument (HostChannel_web.cpp).
  static void callPage(const std::string& script);

 public:
  // Commands queued from other threads: shared with the stdin reader, which
  // may still be reading when the runtime ends.
  struct Queue;

 private:
  static void push(Queue& q, bool error, std::string text);
  static void readCommands(std::istream& in, Queue& q);
};

// The host channel's state, owned by the runtime, and the channel the program
// puts in the engine.
struct HostService : Service<HostService> {
  HostService();
  ~HostService();
  HostChannel::Receiver receiver;
  std::function<void(const std::string&)> scriptSink;
  std::shared_ptr<HostChannel::Queue> queue;
  HostChannel channel;
};

}  // namespace vt
