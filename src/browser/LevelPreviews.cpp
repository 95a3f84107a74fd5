// Level thumbnails rendered in short passes.
#include "app/GameWindow.h"
#include "browser/LevelBrowserMath.h"
#include "framework/Clock.h"
#include "framework/ui/FrameLog.h"
#include "puzzle/AchievementCache.h"

void winGame::tmrUpdateLevelPreview_Action() {
  if (DoingAnimation()) return;
  // A new puzzle asked for while the browser's slide or its tail ran could
  // not close the browser then; it closes it now and starts once it is away.
  if (bNewPuzzleWhenScoreAnimDone && cLevelsContainer->VisibleSetting()) {
    tmrUpdateLevelPreview->SetMode(0);
    ToggleLevelList();
    return;
  }
  if (!cLevelsContainer->Visible()) tmrUpdateLevelPreview->SetMode(0);

  const std::vector<int32_t> order = LevelBrowser::ShuffledOrder(cLevelSelector->ItemCount());
  const int32_t rendered = LevelBrowser::RunPreviewPass(
      order, [this](int32_t index) { return cLevelSelector->ItemPreviewUpdater(index); }, [] { return fw::Ticks(); },
      fw::frame_log::PreviewPassBudget(LevelBrowser::kPassBudgetTicks));

  if (rendered > 0) {
    cLevelSelector->BufferDirty = true;
    cLevelSelector->Refresh(false);
    return;
  }
  if (!cLevelSelector->PreviewsNeedUpdating()) AchievementManager::Cache_Clear();
  tmrUpdateLevelPreview->SetMode(0);
  // Every preview is drawn: the pictures of their renders go back to the
  // system.
  fw::Picture::ReturnFreedMemory();
  ReportEndWhenShown("previews");
}
