// Playing the game's sounds at the player's volume.
//
// Every sound the game plays goes through PlaySound: it gives the sound the
// volume setting (kept within 0 to 100) just before it plays, so a change
// made on the volume slider reaches the next sound. At volume 0 nothing is
// played; a sound that could not be loaded (nullptr) is skipped.
#pragma once

#include <cstdint>

#include "app/ResourceItems.h"

// The volume a sound is played at: Preferences::SoundVolume within 0 to 100.
int32_t GameSoundVolume();

// Sets the sound's volume to GameSoundVolume() and plays it. Returns whether
// it was played (False for no sound or volume 0).
bool PlaySound(const SoundPtr& sound);
