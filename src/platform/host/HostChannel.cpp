#include "platform/host/HostChannel.h"

#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

namespace vt {
namespace {
struct HostState {
  HostChannel::Receiver receiver;
  std::function<void(const std::string&)> scriptSink;
  std::mutex mu;
  std::deque<std::pair<bool, std::string>> queue;  // (is an error to log, text)
};

HostState& st() {
  static HostState s;
  return s;
}

constexpr size_t kMaxQueued = 1024;

void push(bool error, std::string text) {
  std::lock_guard<std::mutex> lock(st().mu);
  if (st().queue.size() >= kMaxQueued) return;  // a flood: later lines wait for the game to catch up
  st().queue.emplace_back(error, std::move(text));
}
}  // namespace

void HostChannel::setReceiver(Receiver r) { st().receiver = std::move(r); }
void HostChannel::clearReceiver() { st().receiver = nullptr; }

void HostChannel::deliver(const std::string& command) {
  if (st().receiver) st().receiver(command);
  else Log::info("Command " + command + " ignored: no command router in this game");
}

void HostChannel::post(std::string command) { push(false, std::move(command)); }

void HostChannel::readCommands(std::istream& in) {
  std::string line;
  bool tooLong = false, binary = false;
  auto finish = [&] {
    if (tooLong) push(true, "Host command dropped: longer than " + std::to_string(kMaxLine) + " bytes");
    else if (binary) push(true, "Host command dropped: it holds bytes that are not printable text");
    else if (!line.empty()) push(false, line);
    line.clear();
    tooLong = binary = false;
  };
  std::streambuf* buf = in.rdbuf();
  for (int c = buf->sbumpc(); c != std::char_traits<char>::eof(); c = buf->sbumpc()) {
    if (c == '\n') {
      finish();
      continue;
    }
    if (c == '\r') continue;
    if (tooLong) continue;  // skip the rest of an over-long line
    if (c < 0x20 || c > 0x7e) binary = true;
    if (line.size() >= kMaxLine) {
      tooLong = true;
      line.clear();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  finish();
}

void HostChannel::startStdinReader() {
  std::thread([] { readCommands(std::cin); }).detach();
}

void HostChannel::input() {
  std::deque<std::pair<bool, std::string>> batch;
  {
    std::lock_guard<std::mutex> lock(st().mu);
    batch.swap(st().queue);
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
  if (st().scriptSink) {
    st().scriptSink(script);
    return;
  }
  std::string line = "eval " + script + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void HostChannel::setScriptSink(std::function<void(const std::string&)> sink) { st().scriptSink = std::move(sink); }

}  // namespace vt
