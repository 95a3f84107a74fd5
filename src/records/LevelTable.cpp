/*
 * Reads, checks and writes the level table. Parse turns the text into Level records, Problems
 * lists every rule a parsed list breaks, and LevelsData writes the binary key list of "k" and "a"
 * items that ImportLevelsDB reads. Parse checks only the shape of each line and the time; the keys
 * themselves are judged by Problems. LevelsData checks nothing, so a list is expected to pass
 * Problems before it is written.
 */
#include "records/LevelTable.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "framework/Core.h"
#include "puzzle/KeyList.h"

namespace LevelTable {
namespace {

template <size_t N>
bool OneOf(const int32_t (&set)[N], int32_t v) {
  // This is a linear search in one of the small constant design tables.
  return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

// A number as the level key writes it: plain decimal, no sign, no padding.
bool CanonicalNumber(const std::string& field, int32_t& value) {
  // Nine digits at most keeps the value within int32: 999,999,999 is below 2^31.
  if (field.empty() || field.size() > 9) return false;
  if (!std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  // "07" is refused and "0" is accepted, matching how the key writer prints numbers.
  if (field.size() > 1 && field[0] == '0') return false;
  value = fw::ValInt(field);
  return true;
}

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  // Stream extraction splits at any run of whitespace, so tabs and repeated blanks separate fields
  // and no field is ever empty.
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

}  // namespace

bool HidesSlideAxis(int32_t style1, int32_t style2) {
  // Style 1 does not change along x and style 0 does not change along y; every other style changes
  // along both. For example, (0, 0) hides the y axis and gives true, while (0, 1) gives false.
  auto variesAlongX = [](int32_t s) { return s != 1; };
  auto variesAlongY = [](int32_t s) { return s != 0; };
  return (!variesAlongX(style1) && !variesAlongX(style2)) || (!variesAlongY(style1) && !variesAlongY(style2));
}

bool Parse(const std::string& text, std::vector<Level>& levels, std::string& error) {
  levels.clear();
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    std::vector<std::string> f = Fields(line);
    // Only a line that starts with '#' is a comment. "2 3 0 T 1200 # hard" has seven fields and is
    // an error.
    if (f.empty() || f[0][0] == '#') continue;
    int32_t ticks = 0;
    if (f.size() != 5 || !CanonicalNumber(f[4], ticks)) {
      error = "line " + std::to_string(lineNumber) + ": expected a level key and an average time";
      return false;
    }
    // The key is rebuilt with single blanks, so a table that uses tabs still yields the spelling
    // Problems expects.
    levels.push_back({f[0] + " " + f[1] + " " + f[2] + " " + f[3], ticks});
  }
  return true;
}

std::vector<std::string> Problems(const std::vector<Level>& levels) {
  std::vector<std::string> problems;
  std::set<std::string> seen;
  int32_t previousTicks = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    const std::string where = "level " + std::to_string(i + 1) + " \"" + level.key + "\": ";
    std::vector<std::string> f;
    // Keys split here at single blanks. A key built by Parse always yields four fields, so a wrong
    // count can only come from a list built elsewhere.
    for (size_t start = 0;;) {
      size_t end = level.key.find(' ', start);
      f.push_back(level.key.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    int32_t s1 = 0, s2 = 0, ct = 0;
    if (f.size() != 4 || !CanonicalNumber(f[0], s1) || !CanonicalNumber(f[1], s2) || !CanonicalNumber(f[2], ct) ||
        (f[3] != "T" && f[3] != "F")) {
      problems.push_back(where + "not a level key");
    } else {
      // These checks are independent, so one level can collect several problems.
      if (!OneOf(kLayer1Styles, s1) || !OneOf(kLayer2Styles, s2) || !OneOf(kContrastModes, ct))
        problems.push_back(where + "not a design of a random puzzle");
      if (HidesSlideAxis(s1, s2)) problems.push_back(where + "a slide axis cannot be seen");
    }
    // The second listing of a key is the one reported. Malformed keys are counted as well.
    if (!seen.insert(level.key).second) problems.push_back(where + "listed twice");
    if (level.averageTicks < kMinAverageTicks || level.averageTicks > kMaxAverageTicks)
      problems.push_back(where + "average time out of range");
    // previousTicks starts at 0, so the first level never fails this check. Equal times pass.
    // Every level, even one out of range, becomes the new previous time: 1200 then 1000 reports
    // the second level.
    if (level.averageTicks < previousTicks) problems.push_back(where + "easier than the level before it");
    previousTicks = level.averageTicks;
  }
  return problems;
}

std::string LevelsData(const std::vector<Level>& levels) {
  KeyList list = KeyList::Binary();
  for (const Level& level : levels) {
    // One "k" is followed by one "a" for each level, so the nth time pairs with the nth key when
    // read back.
    list.AddItem("k", level.key);
    list.AddItem("a", level.averageTicks);
  }
  return list.GetData();
}

}  // namespace LevelTable
