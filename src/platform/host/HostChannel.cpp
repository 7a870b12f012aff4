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
  std::deque<std::string> queue;
};
HostState& st() {
  static HostState s;
  return s;
}
}  // namespace

void HostChannel::setReceiver(Receiver r) { st().receiver = std::move(r); }
void HostChannel::clearReceiver() { st().receiver = nullptr; }

void HostChannel::deliver(const std::string& command) {
  if (st().receiver) st().receiver(command);
  else Log::info("Command " + command + " ignored: no command router in this game");
}

void HostChannel::post(std::string command) {
  std::lock_guard<std::mutex> lock(st().mu);
  st().queue.push_back(std::move(command));
}

void HostChannel::startStdinReader() {
  std::thread([] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) post(line);
    }
  }).detach();
}

void HostChannel::input() {
  std::deque<std::string> batch;
  {
    std::lock_guard<std::mutex> lock(st().mu);
    batch.swap(st().queue);
  }
  for (auto& c : batch) deliver(c);
}

void HostChannel::evaluateScript(const std::string& script) {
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
