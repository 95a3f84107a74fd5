// Writes cache pictures (layers, gloss, thumbnails) to their files in the
// background, so a render that draws new layers does not wait for PNG
// encoding. Files are written in the order they were handed over, each one
// whole and atomically (Picture::Save). A reader of a cache file first waits
// for a pending write of that file, so it never misses a picture that was
// just stored; pending writes are finished before the process ends.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "framework/Picture.h"

namespace CacheFileWriter {

// Saves a copy of the picture (colour and mask, taken now) to path. Failures
// are silent, like every cache write. No picture: nothing.
void SaveLater(const fw::PicturePtr& picture, const std::filesystem::path& path);

// Saves the picture itself to path, read in the background: for pictures
// that nobody changes any more (the cached layers and gloss overlays), so no
// copy is needed now.
void SaveUnchangingLater(const fw::PicturePtr& picture, const std::filesystem::path& path);

// Writes the bytes to path (whole and atomically, like every cache file)
// after the writes handed over before. done, when given, is called on the
// writer's thread with the outcome.
void SaveBytesLater(std::string bytes, const std::filesystem::path& path, std::function<void(bool ok)> done = {});

// Returns once no write of path is waiting or running.
void WaitFor(const std::filesystem::path& path);

// Returns once every write handed over so far is done.
void Flush();

}  // namespace CacheFileWriter
