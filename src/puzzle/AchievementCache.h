// The picture side of AchievementManager: the global picture list that the
// short-lived thumbnail puzzles share their layers through, and the level
// thumbnails with their files in the cache folder. The records side of the
// module (solved levels and ratings) lives in src/records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Picture.h"

namespace AchievementManager {

// The global picture list of sized keys ("<cache key> <width>"); first match
// wins. Cache_Add, Cache_Lookup and Cache_Clear may be called from several
// threads at once (thumbnails render side by side), so the list itself is
// private to them.

// Replaces the picture of an existing key, else appends key and picture.
// No picture: nothing happens.
void Cache_Add(const std::string& sizedKey, const fw::PicturePtr& picture);
// The picture stored under exactly that key, or none.
fw::PicturePtr Cache_Lookup(const std::string& sizedKey);
void Cache_Clear();
// The number of pictures in the list.
size_t Cache_Count();

// The thumbnails, one element per level key in the order of first build.
inline std::vector<std::string> sPreviewKey;
inline std::vector<std::string> sPreviewData;  // the puzzle text last asked for
inline std::vector<fw::PicturePtr> pPreview;
inline std::vector<int32_t> iPreviewSize;

// The thumbnail of a level's puzzle at size x size pixels: the remembered
// one when it was made from the same text and is at least as large; without
// build nothing else (none). With build, the thumbnail file of this design
// and size, else a render at twice the size halved, saved for later runs.
// When the level's design changed (a new best game) or a thumbnail had to be
// drawn, the level's files of every other design are removed, so superseded
// pictures do not pile up in the cache folder. The returned picture is the
// remembered object itself.
fw::PicturePtr GetPreview(const std::string& levelKey, const std::string& text, int32_t size, bool build);

// One thumbnail wanted, as GetPreview's arguments.
struct PreviewRequest {
  std::string levelKey;
  std::string text;
  int32_t size = 0;
};

// Renders the thumbnails that GetPreview(levelKey, text, size, true) would
// render for these requests, several at once on the worker pool, and
// remembers them in the order of the requests; the GetPreview calls that
// follow hand them out from memory, in whatever order they come. Requests
// that GetPreview answers without a render (remembered, or in a thumbnail
// file) are left to it, as is a second request for the same level key.
void PreparePreviews(const std::vector<PreviewRequest>& requests);

// The thumbnail file name: "list <level key> <design hash> <size>.dat". The
// hash names the picture-making values of the text (styles, contrast, wire
// frame, folded slides, hue), so a new best game gets its own file while the
// same design keeps hitting the file whatever the rest of the text holds.
std::string PreviewFileName(std::string_view levelKey, std::string_view text, int32_t size);

// The thumbnails remembered in memory and the global picture list
// forgotten, as a new process has them.
void ResetPictureState();

}  // namespace AchievementManager
