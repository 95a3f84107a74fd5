/*
 * Loads the level list of level mode on demand and converts between puzzles and level keys.
 * kLevelsData reads the level data file once into the LevelsDataFile state, and BuildLevelsDB
 * passes those bytes once to ImportLevelsDB, which fills the parallel arrays sEntryKey and
 * iEntryTimeAvg. PullNewLevel and GetLevelTextFromKey call BuildLevelsDB first. GetAverageTime
 * does not, so it gives 0 until one of them has run. GetKey and SetFromKey carry a design between
 * a puzzle and its four-field key. ResetState clears all of this state, so the file is read again
 * afterwards.
 */
#include "records/LevelManager.h"

#include <algorithm>

#include "framework/Core.h"
#include "framework/Files.h"
#include "framework/Notifier.h"
#include "puzzle/KeyList.h"
#include "puzzle/PuzzleObject.h"
#include "records/Preferences.h"

namespace {

// The level table is a few kilobytes; a file far beyond that is no level
// data file and is not read.
constexpr std::uintmax_t kMaxLevelsDataBytes = std::uintmax_t{1} << 20;

}  // namespace

const std::string& kLevelsData() {
  using namespace LevelsDataFile;
  // loaded is set before the read, so a failed or refused read is not tried again: permaText
  // simply stays empty.
  if (!loaded) {
    loaded = true;
    const std::filesystem::path folder = fw::ResourcesFolder();
    if (!folder.empty()) {
      if (std::optional<std::string> bytes = fw::ReadFile(folder / "kLevelsData", kMaxLevelsDataBytes))
        permaText = std::move(*bytes);
    }
  }
  return permaText;
}

namespace LevelManager {
namespace {

int FindLevel(const std::string& key) {
  // This is a linear search in which the first match wins. It gives -1 for a key that is not
  // listed, and always -1 before the list is built.
  for (size_t i = 0; i < sEntryKey.size(); ++i) {
    if (fw::TextEquals(sEntryKey[i], key)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void BuildLevelsDB() {
  if (bLevelsLoaded) return;
  // The flag is set even when the data is empty, so an empty list is not rebuilt. Only
  // ImportLevelsDB called directly replaces it.
  bLevelsLoaded = true;
  ImportLevelsDB(kLevelsData());
}

void ImportLevelsDB(const std::string& data) {
  KeyList list;
  list.AddData(data);
  sEntryKey.clear();
  iEntryTimeAvg.clear();
  // BinUbound is an inclusive upper index. "k" and "a" items are gathered independently and paired
  // by position only: the nth "a" is the time of the nth "k". Items under any other key are
  // skipped.
  for (int32_t i = 0; i <= list.BinUbound(); ++i) {
    std::string key, value;
    list.BinGetItem(i, key, value);
    if (fw::TextEquals(key, "k")) {
      sEntryKey.push_back(value);
    } else if (fw::TextEquals(key, "a")) {
      iEntryTimeAvg.push_back(fw::ValInt(value));
    }
  }
}

std::string PullNewLevel(const std::string& key, bool advance) {
  BuildLevelsDB();
  PuzzleObject puzzle;  // born random: design, slides and hue
  if (fw::TextEquals(Preferences::GameMode, "level")) {
    if (sEntryKey.empty()) {
      fw::Beep();
      fw::MessageBox("EntryList null? Please report this to the developer.");
    } else {
      // For example, an unknown key gives FindLevel -1, so p is 0, or 1 with advance. With advance
      // on the last of 12 levels (index 11), p becomes 12: iLastPosition records 12 and the puzzle
      // stays random.
      int32_t p = key.empty() ? 0 : std::max(FindLevel(key), 0);
      if (advance) p += 1;
      iLastPosition = p;
      if (p < static_cast<int32_t>(sEntryKey.size()) && !sEntryKey[p].empty()) SetFromKey(puzzle, sEntryKey[p]);
    }
  }
  return puzzle.ToString();
}

std::string GetKey(const std::string& text) {
  PuzzleObject puzzle;
  puzzle.FromString(text);
  // An example key is "3 20 1 T": layer-1 style, layer-2 style, contrast mode, and wire frame as T
  // or F.
  return fw::Str(int64_t{puzzle.GradientStyle1()}) + " " + fw::Str(int64_t{puzzle.GradientStyle2()}) + " " +
         fw::Str(int64_t{puzzle.ContrastMode}) + " " + (puzzle.WireFrame() ? "T" : "F");
}

bool CanBeLevelKey(std::string_view key) {
  // Decimal without sign or leading zero, as the key writer prints numbers.
  auto number = [&key](int32_t& out) {
    size_t n = 0;
    out = 0;
    while (n < key.size() && n < 3 && key[n] >= '0' && key[n] <= '9') out = out * 10 + (key[n++] - '0');
    // "05" is rejected and "0" is accepted.
    if (n == 0 || (n > 1 && key[0] == '0')) return false;
    key.remove_prefix(n);
    return true;
  };
  auto blank = [&key] {
    if (key.empty() || key[0] != ' ') return false;
    key.remove_prefix(1);
    return true;
  };
  int32_t style1 = 0, style2 = 0, contrast = 0;
  if (!number(style1) || !blank() || !number(style2) || !blank() || !number(contrast) || !blank()) return false;
  // Only the flag is left at this point; any trailing text makes the size other than 1.
  if (key.size() != 1 || (key[0] != 'T' && key[0] != 't' && key[0] != 'F' && key[0] != 'f')) return false;
  const bool layer2 = (style2 >= 0 && style2 <= 5) || style2 == 20 || style2 == 30 || style2 == 40 || style2 == 50;
  return style1 >= 0 && style1 <= 5 && layer2 && contrast >= 0 && contrast <= 2;
}

void SetFromKey(PuzzleObject& puzzle, const std::string& key) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    size_t end = key.find(' ', start);
    // The key is split at each single space, so two spaces in a row produce an empty field.
    fields.push_back(key.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A short key (never written by the game) reads its missing fields as "".
  fields.resize(std::max<size_t>(fields.size(), 4));
  puzzle.SetGradientStyle1(fw::ValInt(fields[0]));
  puzzle.SetGradientStyle2(fw::ValInt(fields[1]));
  puzzle.ContrastMode = fw::ValInt(fields[2]);
  // Only a field equal to "T" turns the wire frame on; any other value turns it off.
  puzzle.SetWireFrame(fw::TextEquals(fields[3], "T"));
}

int32_t GetAverageTime(const std::string& key) {
  int i = FindLevel(key);
  // A list with fewer times than keys gives the levels past its end no time.
  if (i < 0 || i >= static_cast<int>(iEntryTimeAvg.size())) return 0;
  return iEntryTimeAvg[i];
}

std::string GetLevelTextFromKey(const std::string& key) {
  BuildLevelsDB();
  int i = FindLevel(key);
  if (i < 0) return "??";
  // The position shown is 1-based: index 2 in a list of 12 gives "3 / 12".
  return fw::Str(int64_t{i} + 1) + " / " + fw::Str(static_cast<int64_t>(sEntryKey.size()));
}

void ResetState() {
  // The cached file bytes and the loaded flag are cleared as well, so the next kLevelsData reads
  // the file from disk.
  LevelsDataFile::permaText.clear();
  LevelsDataFile::loaded = false;
  sEntryKey.clear();
  iEntryTimeAvg.clear();
  bLevelsLoaded = false;
  iLastPosition = 0;
}

}  // namespace LevelManager
