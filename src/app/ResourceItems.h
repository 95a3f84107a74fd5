// The game's pictures and sounds from the Resources folder, one accessor per
// file, named after it.
//
// Every caller of an accessor gets the same object: a picture loaded once is
// kept for the whole run, and a sound's Volume set by one caller is the one
// the next caller plays at. A picture that could not be read (no file, not a
// picture) is tried again at the next call; a sound is tried only once per
// run. An accessor returns nullptr when its file could not be read: callers
// test for it.
#pragma once

#include <memory>
#include <string>

#include "framework/Picture.h"
#include "framework/ui/Sound.h"

using SoundPtr = std::shared_ptr<fw::Sound>;

// One picture file of the Resources folder. The folder is looked up anew at
// every attempt, so a folder that appears later is still found.
class ResourcePicture {
 public:
  explicit ResourcePicture(std::string fileName) : fileName_(std::move(fileName)) {}
  // The kept picture, or a new attempt to read it; nullptr when that fails.
  fw::PicturePtr Get();

 private:
  std::string fileName_;
  fw::PicturePtr pic_;
};

// One sound file of the Resources folder, read at the first call only: a
// file that is missing then stays missing until the next start.
class ResourceSound {
 public:
  explicit ResourceSound(std::string fileName) : fileName_(std::move(fileName)) {}
  SoundPtr Get();

 private:
  std::string fileName_;
  SoundPtr permaSound_;
  bool loaded_ = false;
};

// Pictures.
fw::PicturePtr ControlPause();
fw::PicturePtr ControlPlay();
fw::PicturePtr GameTypeLevels();
fw::PicturePtr GameTypeLevelsLarge();
fw::PicturePtr GameTypeShuffle();
fw::PicturePtr GameTypeShuffleLarge();
fw::PicturePtr GrowHandle();
fw::PicturePtr HandClosedImage();
fw::PicturePtr HandOpenImage();
fw::PicturePtr HelpImage();
fw::PicturePtr InstructionsClose();
fw::PicturePtr LargeLevelSelector();
fw::PicturePtr LargeVolumeHigh();
fw::PicturePtr LargeVolumeLow();
fw::PicturePtr LargeVolumeOff();
fw::PicturePtr LevelsImage();
fw::PicturePtr LifePreserve();
fw::PicturePtr ReloadImage();
fw::PicturePtr VisualInstructions();

// Sounds.
SoundPtr FlipPiece();
SoundPtr LevelUp();
