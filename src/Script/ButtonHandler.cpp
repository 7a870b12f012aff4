/*
 * Turns one argument into the script text callNativeFunction('...') and hands it to the host
 * channel to be evaluated. CallNativeFunction gets that text from NativeCallScript, which sends
 * the argument through EscapeForScript before quoting it. Awake and OnDestroy keep the shared
 * Instance pointing at a live component.
 */
#include "Script/ButtonHandler.h"

#include <cstdio>

#include "platform/core/Registry.h"
#include "platform/host/HostChannel.h"

VT_REGISTER(ButtonHandler) { t.method("OnPlayButtonClicked", &ButtonHandler::OnPlayButtonClicked); }

void ButtonHandler::Awake() { Instance = this; }

void ButtonHandler::OnDestroy() {
  // A newer handler may already have taken Instance, so it is cleared just when it still names
  // this one.
  if (Instance.get() == this) Instance = nullptr;
}

void ButtonHandler::OnPlayButtonClicked(std::string) {}

std::string ButtonHandler::EscapeForScript(const std::string& arg) {
  std::string out;
  out.reserve(arg.size() + 8);
  for (size_t i = 0; i < arg.size(); ++i) {
    // Unsigned, because a signed char would make bytes from 0x80 up negative: they would pass the
    // c < 0x20 test and never equal 0xE2.
    const unsigned char c = static_cast<unsigned char>(arg[i]);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\'': out += "\\'"; continue;
      case '"': out += "\\\""; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '<': out += "\\x3C"; continue;
      case '>': out += "\\x3E"; continue;
      default: break;
    }
    // U+2028 and U+2029 end a line inside older JavaScript string literals.
    if (c == 0xE2 && i + 2 < arg.size() && static_cast<unsigned char>(arg[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(arg[i + 2]) == 0xA8 || static_cast<unsigned char>(arg[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(arg[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // The UTF-8 form is three bytes, E2 80 A8 or E2 80 A9; two are skipped here and the loop's
      // ++i skips the third.
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string ButtonHandler::NativeCallScript(const std::string& arg) {
  return "callNativeFunction('" + EscapeForScript(arg) + "')";
}

void ButtonHandler::CallNativeFunction(std::string arg) { vt::HostChannel::evaluateScript(NativeCallScript(arg)); }
