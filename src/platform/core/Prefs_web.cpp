// The page's read of a preference (vantorel.pref), for hosts and browser tests.
#include <emscripten.h>

#include "platform/core/Prefs.h"

extern "C" EMSCRIPTEN_KEEPALIVE int vt_pref_get(const char* key) { return key ? vt::Prefs::GetInt(key) : 0; }
