#include "framework/Random.h"

#include <atomic>
#include <chrono>

namespace fw {

namespace {

// The system's entropy is asked once per process: opening it costs far more
// than a puzzle (thousands of puzzles are made when a long highscore list is
// read). Every generator after that gets a seed of its own from a counter
// spread over all bits, mixed with the clock.
uint64_t FreshSeed() {
  static const uint64_t base = (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  static std::atomic<uint64_t> made{0};
  uint64_t z = base + (made.fetch_add(1, std::memory_order_relaxed) + 1) * 0x9E3779B97F4A7C15ull;
  z ^= static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

Random::Random() { Seed(static_cast<int64_t>(FreshSeed())); }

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
