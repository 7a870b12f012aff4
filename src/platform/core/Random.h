#pragma once
// Uniform random draws from one seedable source.
#include <cstdint>

namespace vt {

class Random {
 public:
  static void seed(uint64_t s);
  // Uniform integer in [low, high); low when high <= low.
  static int Range(int low, int high);
  // Uniform real in [low, high].
  static float Range(float low, float high);
};

}  // namespace vt
