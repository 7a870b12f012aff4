// Settings files: any bytes give settings or one error line and defaults.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/runtime/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vt::Runtime runtime;  // a fresh engine for every input
  vt::Log::capture(true);
  vt::Settings::loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz-settings.json");
  for (const char* k : {"config_host", "ads.fill", "ads.load_seconds", "consent.geography", "a.b.c", "."}) {
    vt::Settings::getString(k, "x");
    vt::Settings::getNumber(k, 1);
    vt::Settings::getBool(k, false);
  }
  return 0;
}
