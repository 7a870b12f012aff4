#pragma once
// Uniform random draws from one seedable source.
#include <cstdint>
#include <random>

#include "platform/core/Service.h"

namespace vt {

// The runtime owns the generator in use; a fresh one starts from the same seed.
class Random : public Service<Random> {
 public:
  static void seed(uint64_t s);
  // Uniform integer in [low, high); low when high <= low.
  static int Range(int low, int high);
  // Uniform real in [low, high].
  static float Range(float low, float high);

 private:
  static std::mt19937_64& engine() { return current().engine_; }
  std::mt19937_64 engine_{0x5eedULL};
};

}  // namespace vt
