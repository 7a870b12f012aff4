/*
 * Hands Input's pointer state to EventSystem on each input step, and keeps a script click handler
 * registered for as long as the system lives.
 */
#include "platform/input/UiSystem.h"

#include "platform/core/App.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiService.h"

namespace vt {

// Registers during static initialisation, so no other code has to name UiSystem.
[[maybe_unused]] static const bool uiRegistered =
    Systems::add("ui", UiSystem::kOrder, [](const AppConfig&) { return std::make_unique<UiSystem>(); });

UiSystem::UiSystem() {
  EventSystem::reset();
  clickHandler_ = InputScript::addClickHandler(
      [](const std::string& method, std::optional<int> arg) { return EventSystem::ClickBound(method, arg); });
}

UiSystem::~UiSystem() {
  InputScript::removeClickHandler(clickHandler_);
  // The UI service may already be gone at this point.
  if (UiService::find()) EventSystem::reset();
}

void UiSystem::input() {
  EventSystem::handlePointer(
      {Input::mousePosition(), Input::GetMouseButtonDown(), Input::GetMouseButton(), Input::GetMouseButtonUp()});
}

}  // namespace vt
