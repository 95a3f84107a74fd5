// Empties the level thumbnails remembered in memory and the shared picture
// list they are rendered with, as a new process has them.
#pragma once

#include "puzzle/AchievementCache.h"

inline void ForgetThumbnails() {
  AchievementManager::sPreviewKey.clear();
  AchievementManager::sPreviewData.clear();
  AchievementManager::pPreview.clear();
  AchievementManager::iPreviewSize.clear();
  AchievementManager::Cache_Clear();
}
