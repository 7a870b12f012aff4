// Hooks the web page offers to hosts and browser tests (nothing in play calls them).
#include <emscripten.h>

#include <string>

#include "Script/ButtonHandler.h"
#include "platform/core/Log.h"

// Makes the knife game's ButtonHandler call out to the page with arg, the way a
// component would: the page's callNativeFunction receives arg.
extern "C" EMSCRIPTEN_KEEPALIVE int vt_test_call_out(const char* arg) {
  if (!ButtonHandler::Instance) {
    vt::Log::info("No ButtonHandler in this game: no call out");
    return 0;
  }
  ButtonHandler::Instance->CallNativeFunction(arg ? arg : "");
  return 1;
}

#include "app/OutlineDump.h"

// The collider outline of every sprite, traced from the browser's pictures (JSON).
extern "C" EMSCRIPTEN_KEEPALIVE const char* vt_test_outlines() {
  static std::string text;
  text = vt::outlineDump();
  return text.c_str();
}
