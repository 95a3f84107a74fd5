// The readable level table (resources/levels.txt) from which the build
// writes the level data file, and the rules every level of it must follow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace LevelTable {

struct Level {
  std::string key;       // "style1 style2 contrast T|F"
  int32_t averageTicks;  // average solving time, 1/60 s
};

// The designs a new random puzzle can have.
inline constexpr int32_t kLayer1Styles[] = {2, 3, 4, 5};
inline constexpr int32_t kLayer2Styles[] = {2, 3, 4, 5, 20, 30, 40, 50};
inline constexpr int32_t kContrastModes[] = {0, 1, 2};

inline constexpr int32_t kMinAverageTicks = 900;
inline constexpr int32_t kMaxAverageTicks = 5400;

// A slide axis is invisible when neither layer changes along it: wipes vary
// along one axis only (style 0 along x, style 1 along y).
bool HidesSlideAxis(int32_t style1, int32_t style2);

// Reads the table: per line a level key in four fields and the average time;
// "#" comments and blank lines are skipped. Errors name the line.
bool Parse(const std::string& text, std::vector<Level>& levels, std::string& error);

// Everything wrong with a level list: keys not in the one canonical
// spelling or outside the random designs, duplicates, hidden slide axes,
// times out of range or falling. Empty when the list is good.
std::vector<std::string> Problems(const std::vector<Level>& levels);

// The level data file: a binary key list with one "k" and one "a" entry per
// level, in play order.
std::string LevelsData(const std::vector<Level>& levels);

}  // namespace LevelTable
