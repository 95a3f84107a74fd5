// Random numbers with a settable seed: the same seed gives the same sequence.
#pragma once

#include <cstdint>
#include <random>

namespace fw {

class Random {
 public:
  Random();
  void Seed(int64_t seed);
  int64_t SeedValue() const { return seed_; }
  // A whole number from low to high, both included (the ends may come in any
  // order).
  int32_t InRange(int32_t low, int32_t high);
  // A real from 0 up to, but not including, 1.
  double Number();

 private:
  int64_t seed_;
  std::mt19937_64 engine_;
};

}  // namespace fw
