// The hidden developer panel: the current piece's generating values, the
// highscore list's export and import, and the read-out label.
#include "browser/DeveloperPanel.h"

#include <filesystem>

#include "app/App.h"
#include "app/GameWindow.h"
#include "framework/Core.h"
#include "framework/Files.h"
#include "framework/Notifier.h"
#include "framework/ui/Dialogs.h"
#include "records/HighscoreManager.h"

namespace {

struct StyleRow {
  int32_t tag;
  const char* name;
};

// The tags run from 0 to 5 first, then 20 to 50. The first menu depends on this order, because it
// stops at the first tag above 5.
constexpr StyleRow kStyles[] = {{0, " - WipeHorizontal"}, {1, " - WipeVertical"}, {2, " - Oval"},
                                {3, " - Box"},            {4, " - Radial"},       {5, " - Circle"},
                                {20, " - Radial2"},       {30, " - Radial3"},     {40, " - Radial4"},
                                {50, " - Radial5"}};

}  // namespace

void winGame::LoadCreatePanel() {
  if (!pPiecePuzzle) return;
  // While bLoading is set, EditPiece ignores any Change handler that selecting a row below may
  // raise.
  bLoading = true;
  popGrad1->DeleteAllRows();
  for (const StyleRow& r : kStyles) {
    // Example: the first menu gets rows 0 to 5 and stops at 20, the same set that ValidStyle
    // allows with second false.
    if (r.tag > 5) break;
    AddRowWithTag(popGrad1, fw::Str(int64_t{r.tag}) + r.name, r.tag, pPiecePuzzle->GradientStyle1());
  }
  popGrad2->DeleteAllRows();
  // The second menu takes every row, including tags 20, 30, 40 and 50.
  for (const StyleRow& r : kStyles)
    AddRowWithTag(popGrad2, fw::Str(int64_t{r.tag}) + r.name, r.tag, pPiecePuzzle->GradientStyle2());
  popContrast->DeleteAllRows();
  for (int32_t c = 0; c <= 2; ++c) AddRowWithTag(popContrast, fw::Str(int64_t{c}), c, pPiecePuzzle->ContrastMode);
  chkWire->SetValue(pPiecePuzzle->WireFrame());
  bLoading = false;
}

void winGame::AddRowWithTag(fw::PopupMenu* menu, const std::string& rowText, int32_t tag, int32_t selectTag) {
  menu->AddRow(rowText, tag);
  // Only a row whose tag equals the piece's current value is selected, so ListCount() - 1 is that
  // new row's index.
  if (selectTag == tag) menu->SetListIndex(menu->ListCount() - 1);
}

void winGame::ShowDebug() {
  // The label flips its own visibility setting, and the other two debug controls follow the
  // label's new setting.
  stDebug->SetVisible(!stDebug->VisibleSetting());
  cDebug->SetVisible(stDebug->VisibleSetting());
  cHighscoreDebug->SetVisible(stDebug->VisibleSetting());
  UpdateInfo();
}

namespace {

// The piece's new value, applied and started as a new game.
template <class Apply>
void EditPiece(winGame& w, Apply apply) {
  // Does nothing while rows are loading or when there is no piece. Otherwise the piece is changed
  // in place and its ToString text starts a new puzzle, so every edit restarts the game.
  if (w.bLoading || !w.pPiecePuzzle) return;
  apply(*w.pPiecePuzzle);
  w.NewPuzzle(false, w.pPiecePuzzle->ToString());
}

// A style the rows offer; a row without a tag leaves the piece as it is.
bool ValidStyle(int32_t v, bool second) {
  // Example: 30 passes only when second is true, and 6 fails in both cases.
  return (v >= 0 && v <= 5) || (second && (v == 20 || v == 30 || v == 40 || v == 50));
}

}  // namespace

void winGame::popGrad1_Change() {
  // A ListIndex below 0 means no row is selected, so no tag is read.
  if (popGrad1->ListIndex() < 0) return;
  int32_t v = popGrad1->RowTag(popGrad1->ListIndex());
  if (!ValidStyle(v, false)) return;
  EditPiece(*this, [v](PuzzleObject& p) { p.SetGradientStyle1(v); });
}

void winGame::popGrad2_Change() {
  if (popGrad2->ListIndex() < 0) return;
  int32_t v = popGrad2->RowTag(popGrad2->ListIndex());
  if (!ValidStyle(v, true)) return;
  EditPiece(*this, [v](PuzzleObject& p) { p.SetGradientStyle2(v); });
}

void winGame::popContrast_Change() {
  if (popContrast->ListIndex() < 0) return;
  int32_t v = popContrast->RowTag(popContrast->ListIndex());
  // Only the three contrast rows, 0 to 2, are accepted.
  if (v < 0 || v > 2) return;
  EditPiece(*this, [v](PuzzleObject& p) { p.ContrastMode = v; });
}

void winGame::chkWire_Action() {
  bool v = chkWire->Value();
  EditPiece(*this, [v](PuzzleObject& p) { p.SetWireFrame(v); });
}

void winGame::btnDebugScores_Open() { btnDebugScores->SetVisible(false); }

void winGame::btnDebugLevels_Open() { btnDebugLevels->SetVisible(false); }

void winGame::btnExport_Action() {
  fw::FileDialogOptions options;
  options.DefaultName = "highscore.dat";
  // No path means the dialog was cancelled, and nothing is written.
  std::optional<std::filesystem::path> file = fw::GetSaveFile(options);
  if (!file) return;
  // Written whole or not at all: a failed write keeps the old file.
  if (!fw::WriteFileAtomic(*file, HighscoreManager::SaveScores())) {
    fw::MessageBox("The highscore list could not be saved to \"" + file->filename().string() + "\".");
  }
}

void winGame::btnImport_Action() {
  std::optional<std::filesystem::path> file = fw::GetOpenFile({});
  if (!file) return;
  // The file is read up to kMaxHighscoreFileBytes. A non-empty message replaces the import
  // entirely.
  HighscoreImport import = ReadHighscoreImport(*file);
  if (!import.message.empty()) {
    fw::MessageBox(import.message);
    return;
  }
  // Only entries whose puzzle texts are playable reach the manager.
  HighscoreManager::LoadScores(PlayableHighscoreEntries(import.data), false);
  // When there is no App, the imported list is not scheduled for saving.
  if (App* app = GetApp()) app->SaveProgressSoon();
}
