// The level list: its entries, scrolling and refresh after a solve.
#include <algorithm>

#include "app/GameWindow.h"
#include "browser/LevelBrowserMath.h"
#include "framework/Core.h"
#include "puzzle/AchievementCache.h"
#include "records/AchievementManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

namespace {

// The puzzle text a level's thumbnail is drawn from: the record's best game,
// unless the record is damaged and holds the game of another design, where
// the level's own design is drawn instead of a wrong picture.
std::string ThumbnailText(const std::string& key, const std::string& data) {
  if (data.empty()) return data;
  return LevelManager::GetKey(data) == key ? data : std::string();
}

// Ratings outside -1 .. 3 (a damaged record) read as the nearest one.
int32_t SaneRating(int32_t r) { return std::clamp(r, -1, 3); }

}  // namespace

void winGame::LoadLevels() {
  const bool levelMode = fw::TextEquals(Preferences::GameMode, "level");
  LevelManager::BuildLevelsDB();
  if (!pBoardPuzzle) return;
  const std::string current = LevelManager::GetKey(pBoardPuzzle->ToString());
  int32_t selection = cLevelSelector->SelectedItem();
  int32_t prev = 0;
  const std::vector<std::string>& keys = LevelManager::sEntryKey;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string key = keys[i];
    if (levelMode && key == current) selection = static_cast<int32_t>(i);
    int32_t rating = -1;
    std::string time;
    AchievementManager::GetRatingAndTime(key, rating, time);
    rating = SaneRating(rating);
    const std::string data = AchievementManager::GetGameData(key);
    cLevelSelector->AddItem(key, time, LevelBrowser::LevelEnabled(prev, rating), ThumbnailText(key, data));
    ImageGridItem& it = cLevelSelector->Item.back();
    it.rating = rating;
    it.highlight = !LastLevelWonKey.empty() && key == LastLevelWonKey;
    prev = rating;
  }
  stLevellisHeader->SetText(fw::Str(int64_t(keys.size())) + " Boards");
  if (selection == -1) selection = 0;
  cLevelSelector->SetSelectedItem(selection);
  UpdateLevelsScrollbar();
}

void winGame::LoadLevels_Updater() {
  if (cLevelSelector->ItemCount() == 0) {
    LoadLevels();
    return;
  }
  int32_t prev = 0;
  for (ImageGridItem& it : cLevelSelector->Item) {
    const std::string key = it.data;
    int32_t r = it.rating;
    if (LastLevelWonKey.empty() || key != LastLevelWonKey) {
      it.highlight = false;
    } else {
      const std::string data = AchievementManager::GetGameData(key);
      std::string time;
      AchievementManager::GetRatingAndTime(key, r, time);
      r = SaneRating(r);
      const std::string text = ThumbnailText(key, data);
      it.highlight = true;
      it.user_data = text;
      it.text = time;
      it.rating = r;
      // The thumbnail remembered for this very game, if any; otherwise the
      // next pass renders it.
      it.image = text.empty() ? nullptr : AchievementManager::GetPreview(key, text, cLevelSelector->Size(), false);
    }
    it.enable = LevelBrowser::LevelEnabled(prev, r);
    prev = r;
  }
}

void winGame::UpdateLevelsScrollbar() {
  scrLevel->SetMaximum(cLevelSelector->ScrollMax());
  scrLevel->SetPageStep(cLevelSelector->ScrollPageStep());
}

bool winGame::cLevelListContainer_MouseWheel(int32_t, int32_t, int32_t, int32_t deltaY) {
  // Notches as far as the bar's own wheel moves them, so the list scrolls
  // alike over the panel, the grid and the bar.
  const int32_t move = fw::Round(LevelBrowser::PanelWheelStep(deltaY) * scrLevel->WheelNotch());
  scrLevel->SetValue(fw::SaturateInt32(int64_t(scrLevel->Value()) + move));
  return true;
}

void winGame::cLevelListContainer_Paint(fw::Graphics& g, const std::vector<fw::Rect>&) {
  g.ForeColor = 0x1F1F1F;
  g.FillRoundRect(0, 0, g.Width(), g.Height(), 16, 16);
  g.ForeColor = 0xEEEEEE;
  g.DrawRoundRect(0, 0, g.Width(), g.Height(), 16, 16);
}

void winGame::scrLevel_ValueChanged() { cLevelSelector->SetScrollPosition(scrLevel->Value()); }

void winGame::cLevelSelector_ScrollChanged() {
  if (tmrAnimLevels->Mode() == 0 && cLevelSelector->PreviewsNeedUpdating()) {
    bAnimating = true;
    tmrAnimDone->SetMode(1);
  }
  scrLevel->SetValue(cLevelSelector->ScrollPosition());
}
