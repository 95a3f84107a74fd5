#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>

namespace artwork {

namespace {

// A raised-cosine rise over the first part and a fall over the rest.
double Swell(double t, double rise, double total) {
  if (t < 0 || t > total) return 0;
  if (t < rise) return 0.5 - 0.5 * std::cos(M_PI * t / rise);
  double u = (t - rise) / (total - rise);
  return std::pow(0.5 + 0.5 * std::cos(M_PI * u), 1.5);
}

}  // namespace

std::vector<float> Whoosh() {
  const double total = 0.3;
  const int n = int(total * kSampleRate);
  std::vector<float> out(n);
  std::mt19937 rng(20240611);  // fixed: the same file on every run
  std::normal_distribution<double> noise(0, 1);
  // Noise through a state-variable band-pass whose centre sweeps up and back
  // down a little, like air moved by a card that turns over.
  // A gentle low-pass after it keeps the hiss out.
  double low = 0, band = 0, soft = 0;
  const double softening = 1 - std::exp(-2 * M_PI * 2500.0 / kSampleRate);
  for (int i = 0; i < n; ++i) {
    double t = double(i) / kSampleRate, u = t / total;
    double centre = 280 + 1500 * std::sin(M_PI * std::pow(u, 0.8)) * (1 - 0.3 * u);
    double f = 2 * std::sin(M_PI * centre / kSampleRate), q = 0.5;
    double high = noise(rng) - low - q * band;
    band += f * high;
    low += f * band;
    soft += softening * (band - soft);
    out[i] = float(soft * Swell(t, 0.09, total));
  }
  return out;
}

std::vector<float> RisingChime() {
  const double total = 1.3;
  const int n = int(total * kSampleRate);
  std::vector<float> out(n, 0.0f);
  // A major arpeggio, each note a struck bell: a few partials decaying at
  // their own rates, a soft two-millisecond attack against clicks.
  const double notes[] = {523.25, 659.26, 783.99, 1046.50};  // C5 E5 G5 C6
  const double partials[][3] = {{1.0, 1.0, 3.2}, {2.0, 0.35, 5.0}, {3.0, 0.12, 7.5}, {4.2, 0.06, 10.0}};
  for (int k = 0; k < 4; ++k) {
    double start = 0.11 * k, gain = (k == 3 ? 1.0 : 0.8);
    for (int i = int(start * kSampleRate); i < n; ++i) {
      double t = double(i) / kSampleRate - start;
      double attack = std::min(1.0, t / 0.002);
      double fade = t > total - start - 0.15 ? std::max(0.0, (total - start - t) / 0.15) : 1.0;
      double s = 0;
      for (const auto& p : partials) s += p[1] * std::exp(-p[2] * t) * std::sin(2 * M_PI * notes[k] * p[0] * t);
      out[i] += float(gain * attack * fade * s);
    }
  }
  return out;
}

void Normalise(std::vector<float>& samples, float peak) {
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::fabs(s));
  if (loudest <= 0) return;
  for (float& s : samples) s *= peak / loudest;
}

bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    f.put(char(v & 0xFF));
    f.put(char(v >> 8));
  };
  uint32_t bytes = uint32_t(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSampleRate);
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (float s : samples) u16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
  return bool(f);
}

}  // namespace artwork
