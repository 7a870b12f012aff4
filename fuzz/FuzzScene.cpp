// Scene files: any bytes must give a loaded scene or one error line, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/runtime/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vt::Runtime runtime;  // a fresh engine for every input
  vt::Log::capture(true);
  vt::SceneLoader::loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  return 0;
}
