#include "controls/LevelThumbnailSource.h"

#include "puzzle/AchievementCache.h"

fw::PicturePtr LevelThumbnailSource::GetPreview(const std::string& levelKey, const std::string& puzzleText,
                                                int32_t size) {
  return AchievementManager::GetPreview(levelKey, puzzleText, size, true);
}
