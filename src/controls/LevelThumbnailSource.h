// The grid's previews from the level thumbnails of the picture cache:
// remembered, read from the cache folder or rendered there and then.
#pragma once

#include "controls/ImageGrid.h"

class LevelThumbnailSource : public ImageGridPreviewSource {
 public:
  fw::PicturePtr GetPreview(const std::string& levelKey, const std::string& puzzleText, int32_t size) override;
};
