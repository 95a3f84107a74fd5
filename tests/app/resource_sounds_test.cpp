// The two sounds: one shared object per sound, read once per run, and files
// that the real mixer plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/ResourceItems.h"
#include "support/TempHome.h"
#include "framework/Files.h"
#include "framework/gtk/MixerSound.h"
#include "framework/headless/HeadlessBackend.h"

namespace fs = std::filesystem;

namespace {

class ResourceSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fw::HasBackend()) fw::headless::Install();
    fw::headless::Current().SoundsPlayed.clear();
  }
};

class ResourceSoundFolder : public ResourceSounds {
 protected:
  void SetUp() override {
    ResourceSounds::SetUp();
    built_ = fw::ResourcesFolder();
    temp_ = std::make_unique<test_support::TempResources>("tessora-sounds");
    folder_ = temp_->Path();
  }
  void TearDown() override { temp_.reset(); }
  std::unique_ptr<test_support::TempResources> temp_;
  fs::path built_;
  fs::path folder_;
};

}  // namespace

TEST_F(ResourceSounds, EachSoundIsOneSharedObject) {
  SoundPtr flip = FlipPiece(), levelUp = LevelUp();
  ASSERT_NE(flip, nullptr);
  ASSERT_NE(levelUp, nullptr);
  EXPECT_EQ(FlipPiece(), flip);
  EXPECT_EQ(LevelUp(), levelUp);
  EXPECT_NE(flip, levelUp);
  EXPECT_EQ(flip->File().filename(), "FlipPiece.mp3");
  EXPECT_EQ(levelUp->File().filename(), "LevelUp.mp3");
}

// The game sets the volume just before each play; a volume set by one caller
// is the one every later caller finds.
TEST_F(ResourceSounds, AVolumeSetByOneCallerIsPlayedByTheNext) {
  FlipPiece()->SetVolume(37);
  LevelUp()->SetVolume(80);
  FlipPiece()->Play();
  LevelUp()->Play();
  auto& played = fw::headless::Current().SoundsPlayed;
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].File.filename(), "FlipPiece.mp3");
  EXPECT_EQ(played[0].Volume, 37);
  EXPECT_EQ(played[1].File.filename(), "LevelUp.mp3");
  EXPECT_EQ(played[1].Volume, 80);
  EXPECT_EQ(FlipPiece()->Volume(), 37);
}

TEST_F(ResourceSoundFolder, ASoundMissingAtTheFirstCallStaysMissing) {
  ResourceSound item("FlipPiece.mp3");
  EXPECT_EQ(item.Get(), nullptr);
  fs::copy_file(built_ / "FlipPiece.mp3", folder_ / "FlipPiece.mp3");
  EXPECT_EQ(item.Get(), nullptr);
  // The file itself is fine: only the first attempt counts.
  EXPECT_NE(ResourceSound("FlipPiece.mp3").Get(), nullptr);
}

TEST_F(ResourceSoundFolder, NoSoundWithoutAFileOrABackend) {
  fs::create_directory(folder_ / "LevelUp.mp3");
  EXPECT_EQ(ResourceSound("LevelUp.mp3").Get(), nullptr);

  fs::copy_file(built_ / "FlipPiece.mp3", folder_ / "FlipPiece.mp3");
  fw::SetBackend(nullptr);
  EXPECT_EQ(ResourceSound("FlipPiece.mp3").Get(), nullptr);
  fw::headless::Install();
}

// The committed files as the real backend's mixer decodes them, on SDL's
// silent driver: a short whoosh and a chime of about a second.
TEST(ResourceSoundFiles, PlayOnTheMixerAtTheirLengths) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // no noise from a test run
  struct Case {
    const char* file;
    int minMs, maxMs;
  } cases[] = {{"FlipPiece.mp3", 200, 450}, {"LevelUp.mp3", 1000, 1550}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto sound = fw::MixerSound::Open(fw::ResourcesFolder() / c.file);
    ASSERT_NE(sound, nullptr);
    EXPECT_GE(sound->DurationMs(), c.minMs);
    EXPECT_LE(sound->DurationMs(), c.maxMs);
    sound->SetVolume(50);
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
    sound->Stop();
  }
  fw::AudioDevice::Close();
}
