// The hidden developer panel: the current piece's generating values, the
// highscore list's export and import, and the read-out label.
#include "browser/DeveloperPanel.h"

#include <filesystem>
#include <fstream>

#include "app/GameWindow.h"
#include "framework/Core.h"
#include "framework/Files.h"
#include "framework/Notifier.h"
#include "framework/ui/Dialogs.h"
#include "puzzle/KeyList.h"
#include "records/HighscoreManager.h"

namespace {

struct StyleRow {
  int32_t tag;
  const char* name;
};

constexpr StyleRow kStyles[] = {{0, " - WipeHorizontal"}, {1, " - WipeVertical"}, {2, " - Oval"},
                                {3, " - Box"},            {4, " - Radial"},       {5, " - Circle"},
                                {20, " - Radial2"},       {30, " - Radial3"},     {40, " - Radial4"},
                                {50, " - Radial5"}};

bool IsNumber(const std::string& s) {
  if (s.empty()) return true;  // a missing value reads as 0
  size_t i = (s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if ((s[i] < '0' || s[i] > '9') && s[i] != '.') return false;
  return true;
}

}  // namespace

// The first byte of a key list the game can read: a width code of the
// binary form, or the "<" of the tag text form.
bool ReadableKeyListStart(std::string_view data) {
  if (data.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(data[0]);
  return first == 1 || first == 2 || first == 4 || first == '<';
}

bool IsPlayablePuzzleText(const std::string& puzzleText) {
  // Checked before reading, so that a damaged text brings no message.
  if (!ReadableKeyListStart(puzzleText)) return false;
  KeyList list;
  list.AddData(puzzleText);
  for (const char* key : {"gr1", "gr2", "ct", "slX", "slY", "hu", "ht", "tm"}) {
    if (!IsNumber(list.GetItem(key))) return false;
  }
  const int32_t gr1 = fw::ValInt(list.GetItem("gr1"));
  const int32_t gr2 = fw::ValInt(list.GetItem("gr2"));
  const int32_t ct = fw::ValInt(list.GetItem("ct"));
  const int32_t hu = fw::ValInt(list.GetItem("hu"));
  const double tm = fw::Val(list.GetItem("tm"));
  const bool gr2Ok = (gr2 >= 0 && gr2 <= 5) || gr2 == 20 || gr2 == 30 || gr2 == 40 || gr2 == 50;
  return gr1 >= 0 && gr1 <= 5 && gr2Ok && ct >= 0 && ct <= 2 && hu >= 0 && hu <= 2 && tm >= 0 &&
         tm <= 2147483647.0 && fw::ValInt(list.GetItem("ht")) >= 0;
}

std::string PlayableHighscoreEntries(const std::string& data) {
  // Neither the binary form nor the tag text: the reader's own message stays.
  if (!ReadableKeyListStart(data)) return data;
  // Entries taken one by one straight from the data: linear however long
  // the file is.
  KeyListReader outer(data);
  KeyList kept = KeyList::Binary();
  std::string_view value;
  for (int32_t taken = 0; taken < HighscoreManager::kMaxStoredScores && outer.Take("e", value); ++taken) {
    if (!ReadableKeyListStart(value)) continue;
    KeyList entry;
    entry.AddData(value);
    KeyList clean = KeyList::Binary();
    const std::string d = entry.GetItem("d");
    if (!IsPlayablePuzzleText(d)) continue;
    clean.AddItem("n", entry.GetItem("n"));
    clean.AddItem("d", d);
    kept.AddItem("e", clean.GetData());
  }
  return kept.GetData();
}

void winGame::LoadCreatePanel() {
  if (!pPiecePuzzle) return;
  bLoading = true;
  popGrad1->DeleteAllRows();
  for (const StyleRow& r : kStyles) {
    if (r.tag > 5) break;
    AddRowWithTag(popGrad1, fw::Str(int64_t{r.tag}) + r.name, r.tag, pPiecePuzzle->GradientStyle1());
  }
  popGrad2->DeleteAllRows();
  for (const StyleRow& r : kStyles)
    AddRowWithTag(popGrad2, fw::Str(int64_t{r.tag}) + r.name, r.tag, pPiecePuzzle->GradientStyle2());
  popContrast->DeleteAllRows();
  for (int32_t c = 0; c <= 2; ++c) AddRowWithTag(popContrast, fw::Str(int64_t{c}), c, pPiecePuzzle->ContrastMode);
  chkWire->SetValue(pPiecePuzzle->WireFrame());
  bLoading = false;
}

void winGame::AddRowWithTag(fw::PopupMenu* menu, const std::string& rowText, int32_t tag, int32_t selectTag) {
  menu->AddRow(rowText, tag);
  if (selectTag == tag) menu->SetListIndex(menu->ListCount() - 1);
}

void winGame::ShowDebug() {
  stDebug->SetVisible(!stDebug->VisibleSetting());
  cDebug->SetVisible(stDebug->VisibleSetting());
  cHighscoreDebug->SetVisible(stDebug->VisibleSetting());
  UpdateInfo();
}

namespace {

// The piece's new value, applied and started as a new game.
template <class Apply>
void EditPiece(winGame& w, Apply apply) {
  if (w.bLoading || !w.pPiecePuzzle) return;
  apply(*w.pPiecePuzzle);
  w.NewPuzzle(false, w.pPiecePuzzle->ToString());
}

// A style the rows offer; a row without a tag leaves the piece as it is.
bool ValidStyle(int32_t v, bool second) {
  return (v >= 0 && v <= 5) || (second && (v == 20 || v == 30 || v == 40 || v == 50));
}

}  // namespace

void winGame::popGrad1_Change() {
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
  std::error_code ec;
  const auto size = std::filesystem::file_size(*file, ec);
  if (!ec && size > kMaxHighscoreFileBytes) {
    fw::MessageBox("\"" + file->filename().string() + "\" is too large to be a highscore list.");
    return;
  }
  std::optional<std::string> data = fw::ReadFile(*file);
  if (!data) {
    fw::MessageBox("\"" + file->filename().string() + "\" could not be read.");
    return;
  }
  HighscoreManager::LoadScores(PlayableHighscoreEntries(*data), false);
}
