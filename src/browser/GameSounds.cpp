#include "browser/GameSounds.h"

#include <algorithm>

#include "records/Preferences.h"

int32_t GameSoundVolume() { return std::clamp<int32_t>(Preferences::SoundVolume, 0, 100); }

bool PlaySound(const SoundPtr& sound) {
  if (!sound) return false;
  int32_t volume = GameSoundVolume();
  sound->SetVolume(volume);
  // Silence is no sound at all: nothing reaches the audio device.
  if (volume == 0) return false;
  sound->Play();
  return true;
}
