// Writes cache pictures (layers, gloss, thumbnails) to their files in the
// background, so a render that draws new layers does not wait for PNG
// encoding. Files are taken up in the order they were handed over, each one
// written whole and atomically (Picture::Save), two writes of one file never
// at once. A reader of a cache file first waits for a pending write of that
// file, so it never misses a picture that was just stored. A program calls
// Flush before it ends (the application does when it closes); what is still
// queued when the writer goes at exit is written then.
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
// after the writes handed over before. done, when given, is called with the
// outcome on the thread that wrote the file (the writer's, or Flush's
// caller's).
void SaveBytesLater(std::string bytes, const std::filesystem::path& path, std::function<void(bool ok)> done = {});

// Whether this game alone writes the cache files (it holds the lock that
// keeps other copies of the game out): then a write also clears the
// temporaries that killed writes of its file left
// (fw::RemoveStaleTemporariesOf). Off until set.
void SetSoleWriter(bool sole);
bool SoleWriter();

// Returns once no write of path is waiting or running.
void WaitFor(const std::filesystem::path& path);

// Returns once every write handed over so far is done; the calling thread
// writes queued files itself meanwhile, beside the writer's thread.
void Flush();

}  // namespace CacheFileWriter
