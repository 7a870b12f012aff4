// Host command lines from standard input: any bytes are split, filtered and delivered.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/host/HostChannel.h"
#include "platform/runtime/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vt::Runtime runtime;  // a fresh engine for every input
  vt::Log::capture(true);
  static size_t delivered = 0;
  vt::HostChannel::setReceiver([](const std::string& c) {
    if (c.size() > vt::HostChannel::kMaxLine) __builtin_trap();
    ++delivered;
  });
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  vt::HostChannel::readCommands(in);
  runtime.host.channel.input();
  return 0;
}
