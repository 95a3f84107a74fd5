// The game's two sounds, synthesised: a short whoosh for a new puzzle and a
// rising chime for a solved one. Written as 16-bit mono WAV for an MP3
// encoder.
#pragma once

#include <filesystem>
#include <vector>

namespace artwork {

constexpr int kSampleRate = 44100;

std::vector<float> Whoosh();      // about 0.3 s
std::vector<float> RisingChime();  // about 1.3 s

// Scales the samples so that the loudest one is at the given peak (0 to 1).
void Normalise(std::vector<float>& samples, float peak);

bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples);

}  // namespace artwork
