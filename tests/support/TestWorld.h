#pragma once
// A clean engine for one test: a runtime of its own (empty world, fresh clock,
// in-memory preference store, captured log, no input), ended with the test.
// Drives whole frames like the program does.
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"

namespace vt {
class Runtime;
}

namespace vt::test {

class TestWorld {
 public:
  // fixedDt: seconds per frame (the program's headless default is 1/300).
  explicit TestWorld(double fixedDt = 1.0 / 300.0);
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;

  // Loads a scene from JSON text; false (with the error in the log) when it is bad.
  bool loadScene(const std::string& json, const std::string& name = "test.json");
  // Runs n whole frames.
  void frames(int n);
  // Runs frames until the game clock has advanced by the given seconds.
  void seconds(double s);
  // A live entity by name, shown or hidden (null when none).
  Entity* entity(const std::string& name) const;
  // Writes the captured log to a string, one line each (for failure messages).
  std::string log() const;

  Runtime& runtime() { return *runtime_; }

 private:
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace vt::test
