#include "framework/Random.h"

#include <chrono>

namespace fw {

Random::Random() {
  Seed(static_cast<int64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
       static_cast<int64_t>(std::random_device{}()));
}

void Random::Seed(int64_t seed) {
  seed_ = seed;
  engine_.seed(static_cast<uint64_t>(seed));
}

int32_t Random::InRange(int32_t low, int32_t high) {
  if (low > high) std::swap(low, high);
  std::uniform_int_distribution<int64_t> dist(low, high);
  return static_cast<int32_t>(dist(engine_));
}

double Random::Number() {
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  return dist(engine_);
}

}  // namespace fw
