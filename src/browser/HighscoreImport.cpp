// The developer panel's highscore import: reading the chosen file within
// its bound and keeping only the games that can be played.
#include <string>
#include <string_view>
#include <utility>

#include "browser/DeveloperPanel.h"
#include "framework/Core.h"
#include "framework/Files.h"
#include "puzzle/KeyList.h"
#include "records/HighscoreManager.h"

namespace {

bool IsNumber(const std::string& s) {
  if (s.empty()) return true;  // a missing value reads as 0
  size_t i = (s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if ((s[i] < '0' || s[i] > '9') && s[i] != '.') return false;
  return true;
}

// Data the key list reader takes as a list: a width code of the binary
// form first, or the tag text form as the reader itself recognises it (a
// tag may follow a few other bytes), so that nothing the reader would read
// passes unchecked.
bool ReadableKeyListStart(std::string_view data) {
  if (data.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(data[0]);
  return first == 1 || first == 2 || first == 4 || first == '<' || KeyList::IsTextFormData(data);
}

}  // namespace

HighscoreImport ReadHighscoreImport(const std::filesystem::path& file) {
  const std::string name = "\"" + file.filename().string() + "\"";
  fw::FileBytes read = fw::ReadRegularFile(file, kMaxHighscoreFileBytes);
  switch (read.status) {
    case fw::ReadStatus::kRead:
      return {std::move(read.bytes), {}};
    case fw::ReadStatus::kNotRegular:
      return {{}, name + " is not a file and cannot be imported."};
    case fw::ReadStatus::kTooLarge:
      return {{}, name + " is too large to be a highscore list."};
    case fw::ReadStatus::kMissing:
    case fw::ReadStatus::kFailed:
      break;
  }
  return {{}, name + " could not be read."};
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
