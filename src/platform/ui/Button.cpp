/*
 * Reads a button's click calls from scene data, checks them and runs them by method name. Codec
 * turns each JSON entry into a ButtonCall, Awake logs the entries whose method cannot be found,
 * and Click looks everything up again before calling. Constructors and the destructor keep the
 * list of live buttons held by the current UiService, so that service must exist before a Button
 * is made.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/ui/UiService.h"

namespace vt {
namespace {
std::vector<Button*>& buttons() { return UiService::current().buttons; }
// Null when no component has the method; Awake and Click share this lookup, so they agree on what
// counts as found.
Component* findMethod(Entity* target, const std::string& method) {
  for (auto& c : target->components())
    if (c->type().method(method)) return c.get();
  return nullptr;
}
}  // namespace

void Codec<ButtonCall>::read(const json& j, ButtonCall& v, LoadContext& c) {
  if (!j.is_object()) c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "method" && it.key() != "arg")
      c.fail("unknown member \"" + it.key() + "\" of a click call (target, method, arg)");
  if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
    c.fail("a click call needs a \"method\" name");
  v.method = j["method"].get<std::string>();
  Codec<EntityRef>::read(j.contains("target") ? j["target"] : json("."), v.target, c);
  // Without this, an entry with no "arg" would keep whatever v held before.
  v.arg = std::monostate{};
  if (j.contains("arg")) {
    const json& a = j["arg"];
    // 3 passes, while 3.0 is stored as a float and is refused below.
    if (a.is_number_integer()) {
      int x = 0;
      Codec<int>::read(a, x, c);
      v.arg = x;
    } else if (a.is_string()) {
      v.arg = a.get<std::string>();
    } else {
      c.fail("a click call's \"arg\" must be an integer or a text, got " + jsonTypeName(a));
    }
  }
}

VT_REGISTER(Button) {
  t.field("interactable", &Button::interactable)
      .field("pressedSprite", &Button::pressedSprite)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("pressedScale", &Button::pressedScale)
      .field("onClick", &Button::onClick);
}

Button::Button() { buttons().push_back(this); }
// pressed_ is left out, so a copy of a held button starts released.
Button::Button(const Button& o)
    : Component(o), interactable(o.interactable), pressedSprite(o.pressedSprite), normalColor(o.normalColor),
      pressedColor(o.pressedColor), disabledColor(o.disabledColor), pressedScale(o.pressedScale), onClick(o.onClick) {
  buttons().push_back(this);
}
Button::~Button() {
  // The service may end before the last button does; then there is no list to leave.
  if (UiService* s = UiService::find()) std::erase(s->buttons, this);
}

// The live list itself: making or destroying a Button while walking it invalidates the iterators.
const std::vector<Button*>& Button::all() { return buttons(); }

void Button::Awake() {
  for (auto& call : onClick) {
    Entity* t = call.target.get();
    if (t && !findMethod(t, call.method))
      Log::error("Button " + entity().path() + ": no component of " + t->path() + " has a method \"" + call.method + "\"");
  }
}

// Neither interactable nor pressed_ is consulted here. A failing entry is logged and the ones
// after it still run.
void Button::Click() {
  std::vector<ButtonCall> calls = onClick;  // a call may change the list
  for (auto& call : calls) {
    Entity* t = call.target.get();
    if (!t) {
      Log::error("Button " + (gameObject() ? entity().path() : std::string("?")) + ": the target of " + call.method +
                 " is gone");
      continue;
    }
    Component* c = findMethod(t, call.method);
    if (!c) {
      Log::error("Button " + entity().path() + ": no component of " + t->path() + " has a method \"" + call.method + "\"");
      continue;
    }
    c->type().call(*c, call.method, call.arg);
  }
}

// With arg 3, an entry bound to the text "3" or to nothing does not match.
bool Button::boundTo(const std::string& method, const std::optional<int>& arg) const {
  for (auto& call : onClick) {
    if (call.method != method) continue;
    if (!arg) return true;
    if (std::holds_alternative<int>(call.arg) && std::get<int>(call.arg) == *arg) return true;
  }
  return false;
}

// Disabled wins over pressed.
Color Button::tint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

}  // namespace vt
