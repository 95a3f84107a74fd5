/*
 * Adapts the grid's preview source to the achievement cache: a single preview passes straight
 * through, always with true as the last argument, and an announced batch becomes one request list
 * in which every entry carries the shared size.
 */
#include "controls/LevelThumbnailSource.h"

#include "puzzle/AchievementCache.h"

fw::PicturePtr LevelThumbnailSource::GetPreview(const std::string& levelKey, const std::string& puzzleText,
                                                int32_t size) {
  return AchievementManager::GetPreview(levelKey, puzzleText, size, true);
}

void LevelThumbnailSource::PreparePreviews(const std::vector<std::pair<std::string, std::string>>& keysAndTexts,
                                           int32_t size) {
  std::vector<AchievementManager::PreviewRequest> requests;
  requests.reserve(keysAndTexts.size());
  for (const auto& [key, text] : keysAndTexts) requests.push_back({key, text, size});
  AchievementManager::PreparePreviews(requests);
}
