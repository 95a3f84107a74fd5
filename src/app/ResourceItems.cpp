#include "app/ResourceItems.h"

#include "framework/Files.h"
#include "framework/ui/Backend.h"

fw::PicturePtr ResourcePicture::Get() {
  if (pic_) return pic_;
  std::filesystem::path folder = fw::ResourcesFolder();
  if (folder.empty()) return nullptr;
  pic_ = fw::Picture::Open(folder / fileName_);
  return pic_;
}

SoundPtr ResourceSound::Get() {
  if (!loaded_) {
    // Marked before the attempt: a file that fails is not read again.
    loaded_ = true;
    std::filesystem::path folder = fw::ResourcesFolder();
    // Without a backend there is nothing to play through; the game always
    // installs one before it asks for a sound.
    if (!folder.empty() && fw::HasBackend()) permaSound_ = fw::Sound::Open(folder / fileName_);
  }
  return permaSound_;
}

// Each item keeps its object in a function-local static, made at its first
// call, so a sound is released at process end before the backend it came
// from, which was installed earlier.
#define TESSORA_PICTURE_ITEM(name, file)  \
  fw::PicturePtr name() {                 \
    static ResourcePicture item(file);    \
    return item.Get();                    \
  }
#define TESSORA_SOUND_ITEM(name, file) \
  SoundPtr name() {                    \
    static ResourceSound item(file);   \
    return item.Get();                 \
  }

TESSORA_PICTURE_ITEM(ControlPause, "ControlPause.png")
TESSORA_PICTURE_ITEM(ControlPlay, "ControlPlay.png")
TESSORA_PICTURE_ITEM(GameTypeLevels, "GameTypeLevels.png")
TESSORA_PICTURE_ITEM(GameTypeLevelsLarge, "GameTypeLevelsLarge.png")
TESSORA_PICTURE_ITEM(GameTypeShuffle, "GameTypeShuffle.png")
TESSORA_PICTURE_ITEM(GameTypeShuffleLarge, "GameTypeShuffleLarge.png")
TESSORA_PICTURE_ITEM(GrowHandle, "GrowHandle.png")
TESSORA_PICTURE_ITEM(HandClosedImage, "HandClosedImage.png")
TESSORA_PICTURE_ITEM(HandOpenImage, "HandOpenImage.png")
TESSORA_PICTURE_ITEM(HelpImage, "HelpImage.png")
TESSORA_PICTURE_ITEM(InstructionsClose, "InstructionsClose.png")
TESSORA_PICTURE_ITEM(LargeLevelSelector, "LargeLevelSelector.png")
TESSORA_PICTURE_ITEM(LargeVolumeHigh, "LargeVolumeHigh.png")
TESSORA_PICTURE_ITEM(LargeVolumeLow, "LargeVolumeLow.png")
TESSORA_PICTURE_ITEM(LargeVolumeOff, "LargeVolumeOff.png")
TESSORA_PICTURE_ITEM(LevelsImage, "LevelsImage.png")
TESSORA_PICTURE_ITEM(LifePreserve, "LifePreserve.png")
TESSORA_PICTURE_ITEM(ReloadImage, "ReloadImage.png")
TESSORA_PICTURE_ITEM(VisualInstructions, "VisualInstructions.jpg")

TESSORA_SOUND_ITEM(FlipPiece, "FlipPiece.mp3")
TESSORA_SOUND_ITEM(LevelUp, "LevelUp.mp3")
