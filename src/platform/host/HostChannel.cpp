/*
 * Carries text between the game and its host. Incoming lines pass through a mutex-guarded queue,
 * filled by the stdin reader thread, postLine or post, and input() empties it on the game's side,
 * handing commands to the receiver and errors to the log. Outgoing scripts go to the sink if one
 * is set, otherwise to the page in a browser build or to standard output. The state sits in
 * HostService, while the queue is shared so that the reader thread can outlive it.
 */
#include "platform/host/HostChannel.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

namespace vt {

struct HostChannel::Queue {
  std::mutex mu;
  std::deque<std::pair<bool, std::string>> lines;  // (is an error to log, text)
};

namespace {
HostService& st() { return HostService::current(); }

// Bounds the memory used while input() is not running: push discards a line that arrives when this
// many are queued.
constexpr size_t kMaxQueued = 1024;
const std::string kTooLong = "Host command dropped: longer than " + std::to_string(HostChannel::kMaxLine) + " bytes";
const std::string kBinary = "Host command dropped: it holds bytes that are not printable text";
}  // namespace

HostService::HostService() : queue(std::make_shared<HostChannel::Queue>()) {}
HostService::~HostService() = default;

void HostChannel::push(Queue& q, bool error, std::string text) {
  std::lock_guard<std::mutex> lock(q.mu);
  if (q.lines.size() >= kMaxQueued) return;  // a flood: later lines wait for the game to catch up
  q.lines.emplace_back(error, std::move(text));
}

void HostChannel::setReceiver(Receiver r) { st().receiver = std::move(r); }
void HostChannel::clearReceiver() { st().receiver = nullptr; }

void HostChannel::deliver(const std::string& command) {
  if (st().receiver) st().receiver(command);
  else Log::info("Command " + command + " ignored: no command router in this game");
}

// Queues the text as it is; the length and character checks belong to readCommands and postLine.
void HostChannel::post(std::string command) { push(*st().queue, false, std::move(command)); }

void HostChannel::readCommands(std::istream& in) { readCommands(in, *st().queue); }

void HostChannel::readCommands(std::istream& in, Queue& q) {
  std::string line;
  bool tooLong = false, binary = false;
  // Ends one line and resets for the next. Too long wins over binary, so a bad line yields one
  // error, and empty lines are skipped.
  auto finish = [&] {
    if (tooLong) push(q, true, kTooLong);
    else if (binary) push(q, true, kBinary);
    else if (!line.empty()) push(q, false, line);
    line.clear();
    tooLong = binary = false;
  };
  std::streambuf* buf = in.rdbuf();
  // Reads byte by byte instead of with getline, so an endless line never holds more than kMaxLine
  // bytes. Bytes arrive as 0 to 255, so those above 0x7e are caught, as are tabs.
  for (int c = buf->sbumpc(); c != std::char_traits<char>::eof(); c = buf->sbumpc()) {
    if (c == '\n') {
      finish();
      continue;
    }
    if (c == '\r') continue;
    if (tooLong) continue;  // skip the rest of an over-long line
    if (c < 0x20 || c > 0x7e) binary = true;
    // A line of exactly 256 bytes passes; the 257th byte drops it.
    if (line.size() >= kMaxLine) {
      tooLong = true;
      line.clear();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  // Queues a last line that ended without a line break.
  finish();
}

void HostChannel::postLine(const std::string& text) {
  Queue& q = *st().queue;
  // The character test below works whether char is signed or not: a byte such as 0xE9 is either
  // negative or above 0x7e.
  if (text.size() > kMaxLine) push(q, true, kTooLong);
  else if (std::any_of(text.begin(), text.end(), [](char c) { return c < 0x20 || c > 0x7e; })) push(q, true, kBinary);
  else if (!text.empty()) push(q, false, text);
}

void HostChannel::startStdinReader() {
#if defined(__EMSCRIPTEN__)
  Log::info("Host commands come from the page (vantorel.command), not standard input");
#else
  // The thread holds its own reference to the queue and never touches HostService. It is detached
  // because a blocked read of standard input could hold up a join indefinitely.
  std::thread([q = st().queue] { readCommands(std::cin, *q); }).detach();
#endif
}

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Three bytes are enough, as parseCall passes at most four hex digits. Example: 0xE9 becomes C3
// A9.
void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

// On false, name and arg may already be changed, so use them only after true.
bool HostChannel::parseCall(const std::string& script, std::string& name, std::string& arg) {
  const size_t open = script.find("('");
  // The minimum length keeps the opening and closing quote apart: f('') gives an empty argument,
  // while f(') is refused.
  if (open == std::string::npos || open == 0 || script.size() < open + 4 || script.compare(script.size() - 2, 2, "')") != 0)
    return false;
  name = script.substr(0, open);
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  arg.clear();
  const size_t end = script.size() - 2;
  for (size_t i = open + 2; i < end; ++i) {
    const char c = script[i];
    if (c == '\'') return false;  // an unescaped quote ends the literal early
    if (c != '\\') {
      arg += c;
      continue;
    }
    // A backslash just before the closing quote escapes that quote, so the literal has no end.
    if (++i >= end) return false;
    switch (script[i]) {
      case 'n': arg += '\n'; break;
      case 'r': arg += '\r'; break;
      case 't': arg += '\t'; break;
      case 'x':
      case 'u': {
        const size_t digits = script[i] == 'x' ? 2 : 4;
        // The last digit must lie before the closing quote, which also keeps the reads below
        // inside the string.
        if (i + digits >= end) return false;
        unsigned cp = 0;
        for (size_t k = 1; k <= digits; ++k) {
          const int h = hexValue(script[i + k]);
          if (h < 0) return false;
          cp = cp * 16 + static_cast<unsigned>(h);
        }
        appendUtf8(arg, cp);
        i += digits;
        break;
      }
      default: arg += script[i];  // \\ \' \" and any other escaped character stand for themselves
    }
  }
  return true;
}

void HostChannel::input() {
  std::deque<std::pair<bool, std::string>> batch;
  {
    Queue& q = *st().queue;
    std::lock_guard<std::mutex> lock(q.mu);
    // Taking the whole batch and releasing the lock lets a receiver call post without deadlock;
    // what it posts waits for the next input().
    batch.swap(q.lines);
  }
  for (auto& [error, text] : batch) {
    if (error) Log::error(text);
    else deliver(text);
  }
}

void HostChannel::evaluateScript(const std::string& script) {
  if (script.find_first_of("\r\n") != std::string::npos) {
    Log::error("Host script refused: it holds a line break");
    return;
  }
  // The sink takes precedence over both the page and standard output; setting an empty function
  // restores them.
  if (st().scriptSink) {
    st().scriptSink(script);
    return;
  }
#if defined(__EMSCRIPTEN__)
  callPage(script);
  return;
#endif
  std::string line = "eval " + script + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Standard output is usually buffered when piped, so without the flush the host could receive
  // the line late.
  std::fflush(stdout);
}

void HostChannel::setScriptSink(std::function<void(const std::string&)> sink) { st().scriptSink = std::move(sink); }

}  // namespace vt
