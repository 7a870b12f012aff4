// The page is the host in the browser: vantorel.command(text) comes in through
// vt_host_command, and calls out reach the page's own function as a JavaScript
// call with the decoded argument (no program text is evaluated).
#include <emscripten.h>

#include "platform/core/Log.h"
#include "platform/host/HostChannel.h"

namespace {
EM_JS(void, vt_call_page, (const char* name, const char* arg), {
  if (Module["onCallOut"]) Module["onCallOut"](UTF8ToString(name), UTF8ToString(arg));
});
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vt_host_command(const char* text) { vt::HostChannel::postLine(text ? text : ""); }

namespace vt {

void HostChannel::callPage(const std::string& script) {
  std::string name, arg;
  if (!parseCall(script, name, arg)) {
    Log::error("Host script refused: not one call of a page function with a string argument");
    return;
  }
  vt_call_page(name.c_str(), arg.c_str());
}

}  // namespace vt
