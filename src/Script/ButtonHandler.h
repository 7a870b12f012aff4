#pragma once
// Calls out to the page that hosts the game: callNativeFunction('ARG'), with
// ARG written as a safe JavaScript string literal.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class ButtonHandler : public vt::Component {
  VT_COMPONENT(ButtonHandler)

  static inline vt::Ref<ButtonHandler> Instance;

  void Awake() override;
  void OnDestroy() override;

  // Does nothing.
  void OnPlayButtonClicked(std::string arg);

  // Asks the host page to run callNativeFunction with arg as its one argument.
  void CallNativeFunction(std::string arg);

  // The script text CallNativeFunction sends for arg.
  static std::string NativeCallScript(const std::string& arg);
  // arg escaped to sit between single quotes of a JavaScript string in an HTML
  // page: quotes, backslashes, line breaks, other control characters, the two
  // Unicode line separators and '<' (so "</script>" cannot end the script).
  static std::string EscapeForScript(const std::string& arg);
};
