// Input scripts: any bytes parse or give an error naming the line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<vt::InputScript::Event> events;
  std::string error;
  vt::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", events, error);
  return 0;
}
