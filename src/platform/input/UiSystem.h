#pragma once
// The engine system that runs the UI's pointer handling early in each frame,
// after the window and the input script have fed the pointer, and lets input
// scripts click the UI's buttons ("click METHOD").
#include "platform/core/Engine.h"

namespace vt {

class UiSystem : public EngineSystem {
 public:
  UiSystem();
  ~UiSystem() override;
  void input() override;
  static constexpr int kOrder = 10;

 private:
  int clickHandler_ = 0;
};

}  // namespace vt
