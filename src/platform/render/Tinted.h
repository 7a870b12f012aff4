#pragma once
// A component drawn in a colour that animations may set (sprites, UI images
// and texts).
#include "platform/core/Math.h"

namespace vt {

class Tinted {
 public:
  virtual Color& tint() = 0;

 protected:
  ~Tinted() = default;
};

}  // namespace vt
