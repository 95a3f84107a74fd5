// The grid's previews from the level thumbnails of the picture cache:
// remembered, read from the cache folder or rendered there and then (several
// at once when the grid announces them).
#pragma once

#include "controls/ImageGrid.h"

class LevelThumbnailSource : public ImageGridPreviewSource {
 public:
  fw::PicturePtr GetPreview(const std::string& levelKey, const std::string& puzzleText, int32_t size) override;
  // Renders the missing ones side by side on the worker pool.
  void PreparePreviews(const std::vector<std::pair<std::string, std::string>>& keysAndTexts, int32_t size) override;
};
