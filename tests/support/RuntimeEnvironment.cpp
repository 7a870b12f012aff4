// Every test program runs its tests over one runtime made before the first
// test and ended after the last, so a test without a fixture of its own still
// has an engine. A TestWorld makes a fresh runtime for its test over this one
// (and the services go back to it when the test ends); ctest runs each test in
// a process of its own besides.
#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/Runtime.h"

namespace {

class RuntimeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { runtime_ = std::make_unique<vt::Runtime>(); }
  void TearDown() override { runtime_.reset(); }

 private:
  std::unique_ptr<vt::Runtime> runtime_;
};

[[maybe_unused]] ::testing::Environment* const kRuntime = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

}  // namespace
