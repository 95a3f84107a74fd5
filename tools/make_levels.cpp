// Writes the level data file from the readable level table:
//   make_levels <levels.txt> <kLevelsData>
// Refuses a table with any problem, so a bad edit fails the build instead of
// shipping a level list the game cannot use.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/Files.h"
#include "records/LevelTable.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <level table> <level data file>\n", argv[0]);
    return 2;
  }
  std::optional<std::string> text = fw::ReadFile(argv[1]);
  if (!text) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  std::vector<LevelTable::Level> levels;
  std::string error;
  if (!LevelTable::Parse(*text, levels, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::vector<std::string> problems = LevelTable::Problems(levels);
  if (levels.empty()) problems.push_back("no levels");
  for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", argv[1], p.c_str());
  if (!problems.empty()) return 1;
  if (!fw::WriteFileAtomic(argv[2], LevelTable::LevelsData(levels))) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
