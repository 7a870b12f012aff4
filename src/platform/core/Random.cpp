/*
 * Seeding the runtime's engine makes later draws repeat.
 */
#include "platform/core/Random.h"

#include <random>

namespace vt {
void Random::seed(uint64_t s) { engine().seed(s); }

int Random::Range(int low, int high) {
  if (high <= low) return low;
  // The distribution includes both ends, so Range(0, 3) draws 0, 1 or 2.
  std::uniform_int_distribution<int> d(low, high - 1);
  return d(engine());
}

float Random::Range(float low, float high) {
  if (high <= low) return low;
  std::uniform_real_distribution<float> d(low, high);
  return d(engine());
}

}  // namespace vt
