// Sounds on SDL2_mixer, run with SDL_AUDIODRIVER=dummy (no sound card) and
// again with a driver that does not exist (the silent fallback).
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "framework/gtk/MixerSound.h"

namespace {

// Every test opens this tone; its folder comes from the TESSORA_E2E_DATA macro given at build
// time.
const std::filesystem::path kTone = std::filesystem::path(TESSORA_E2E_DATA) / "tone.mp3";

// Polls until the condition holds; the silent driver plays in real time.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is checked before the deadline, so one that holds at the last poll still counts.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Volumes (0 to 128) of the mixer channels now playing, sorted.
std::vector<int> PlayingChannelVolumes() {
  std::vector<int> volumes;
  // A count of -1 asks SDL_mixer for the current number of channels without changing it, and a
  // volume of -1 reads a channel's volume without setting it.
  int count = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < count; ++ch) {
    if (Mix_Playing(ch)) volumes.push_back(Mix_Volume(ch, -1));
  }
  std::sort(volumes.begin(), volumes.end());
  return volumes;
}

class SoundTest : public ::testing::Test {
 protected:
  // Closing the device after each test makes every test start with it closed.
  void TearDown() override { fw::AudioDevice::Close(); }
};

TEST_F(SoundTest, Mp3DecodesOnceToItsFullLength) {
  auto sound = fw::MixerSound::Open(kTone);
  ASSERT_NE(sound, nullptr);
  // Both runs, with the dummy driver and with a missing one, expect the device to count as silent.
  EXPECT_TRUE(fw::AudioDevice::IsSilent());
  // 0.4 s of tone; the encoder adds some padding.
  EXPECT_GE(sound->DurationMs(), 380);
  EXPECT_LE(sound->DurationMs(), 600);
  EXPECT_EQ(sound->Volume(), 100);
}

TEST_F(SoundTest, FilesThatAreNoSoundGiveNoSound) {
  auto folder = std::filesystem::temp_directory_path() / ("tessora-sound-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    std::ofstream(folder / "text.mp3") << "this is not an mp3 file, only text of some length......";
    std::ofstream(folder / "empty.mp3");
  }
  // The empty name joins to the folder itself, a directory, which must give no sound either.
  for (const char* name : {"missing.mp3", "text.mp3", "empty.mp3", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fw::MixerSound::Open(folder / name), nullptr);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(SoundTest, VolumeIsClampedToZeroToHundred) {
  auto sound = fw::MixerSound::Open(kTone);
  ASSERT_NE(sound, nullptr);
  struct Case { int set; int expected; };
  // Volumes outside 0 to 100 clamp to the nearer end, and values inside are kept as set.
  for (Case c : {Case{-5, 0}, Case{0, 0}, Case{55, 55}, Case{100, 100}, Case{250, 100}}) {
    sound->SetVolume(c.set);
    EXPECT_EQ(sound->Volume(), c.expected) << "set " << c.set;
  }
}

TEST_F(SoundTest, PlayRunsToTheEndAndStopHalts) {
  auto sound = fw::MixerSound::Open(kTone);
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->IsPlaying());
  sound->Play();
  EXPECT_TRUE(sound->IsPlaying());
  // The tone plays in real time, so this takes about its 0.4 s.
  EXPECT_TRUE(WaitFor([&] { return !sound->IsPlaying(); })) << "the play never ended";

  sound->Play();
  ASSERT_TRUE(sound->IsPlaying());
  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_TRUE(PlayingChannelVolumes().empty());
}

TEST_F(SoundTest, EachPlayUsesTheVolumeOfItsSoundAtThatMoment) {
  auto sound = fw::MixerSound::Open(kTone);
  ASSERT_NE(sound, nullptr);
  sound->SetVolume(30);
  auto clone = sound->Clone();
  EXPECT_EQ(clone->Volume(), 30);
  clone->SetVolume(100);
  EXPECT_EQ(sound->Volume(), 30) << "a clone's volume is its own";

  sound->Play();
  clone->Play();
  sound->SetVolume(0);  // after the play started: that play keeps its volume
  sound->Play();
  // The mixer's scale is 0 to 128. The first play at 30 gives 30 × 128 / 100 = 38.4, kept as 38,
  // the clone at 100 gives 128, and the last play at 0 gives 0.
  EXPECT_EQ(PlayingChannelVolumes(), (std::vector<int>{0, 38, 128}));
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_TRUE(clone->IsPlaying());

  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_TRUE(clone->IsPlaying()) << "stopping one sound leaves its clone playing";
}

TEST_F(SoundTest, CloneSharesTheDataAndOutlivesTheOriginal) {
  auto sound = fw::MixerSound::Open(kTone);
  ASSERT_NE(sound, nullptr);
  auto clone = sound->Clone();
  int duration = sound->DurationMs();
  // Dropping the original leaves the clone with the same length and able to play, so the decoded
  // data lives on while any clone holds it.
  sound.reset();
  EXPECT_EQ(clone->DurationMs(), duration);
  clone->Play();
  EXPECT_TRUE(clone->IsPlaying());
}

TEST_F(SoundTest, ManyOverlappingPlaysAllRun) {
  auto sound = fw::MixerSound::Open(kTone);
  ASSERT_NE(sound, nullptr);
  // Forty plays at once need more channels than SDL_mixer's default of eight, so each must be
  // given one of its own.
  for (int i = 0; i < 40; ++i) sound->Play();
  EXPECT_EQ(PlayingChannelVolumes().size(), 40u);
}

TEST_F(SoundTest, PlayAfterTheDeviceClosedReopensIt) {
  auto sound = fw::MixerSound::Open(kTone);
  ASSERT_NE(sound, nullptr);
  sound->Play();
  fw::AudioDevice::Close();
  // Closing the device ends the play that was running.
  EXPECT_FALSE(sound->IsPlaying());
  sound->Stop();  // harmless while closed
  sound->Play();
  EXPECT_TRUE(sound->IsPlaying());
}

}  // namespace
