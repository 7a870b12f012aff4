#pragma once
// A pressable control. Pressed, it shows pressedSprite on its Image (or tints
// it with pressedColor) and, released over itself, calls every entry of onClick:
// the named registered method on the first component of the target that has it,
// with the bound argument (an integer or a text) when there is one.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/render/Sprite.h"

namespace vt {

struct ButtonCall {
  EntityRef target;
  std::string method;
  MethodArg arg;
};

// Scene data: {"target": path (default "."), "method": "Name", "arg": 3 or "text"}.
template <>
struct Codec<ButtonCall> {
  static constexpr const char* kind = "a call {\"target\", \"method\", \"arg\"}";
  static void read(const json& j, ButtonCall& v, LoadContext& c);
  static void visit(ButtonCall& v, const RefVisitor& f) { f(v.target.handleRef()); }
};

class Button : public Component {
  VT_COMPONENT(Button)
  bool interactable = true;
  Sprite pressedSprite;                          // shown while pressed, when set
  Color normalColor{1, 1, 1, 1};                 // tints of the Image by state
  Color pressedColor{0.85f, 0.85f, 0.85f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 1;                        // drawn scale while pressed
  std::vector<ButtonCall> onClick;

  Button();
  Button(const Button& o);
  ~Button() override;
  void Awake() override;

  // Runs the onClick calls now.
  void Click();
  // Whether any onClick entry calls this method (with this argument, when given).
  bool boundTo(const std::string& method, const std::optional<int>& arg) const;
  bool isPressed() const { return pressed_; }
  void setPressed(bool on) { pressed_ = on; }
  // The tint and picture the button's Image is drawn with now.
  Color tint() const;

  static const std::vector<Button*>& all();

 private:
  bool pressed_ = false;
};

}  // namespace vt
