#include "platform/runtime/Runtime.h"

#include <limits>

namespace vt {

Runtime::Runtime() {
  // Every frame starts with the input state's frame start, before any other input step.
  engine.addSystem(&input, std::numeric_limits<int>::min());
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  if (stopped_) return;
  stopped_ = true;
  world.unload(true);
  Systems::stopAll();
}

}  // namespace vt
