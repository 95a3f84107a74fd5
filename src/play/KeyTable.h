// Which command a key typed into the game window stands for. The tests run
// in a fixed order and the first that matches decides; this is that order,
// apart from the window, so that it can be checked as one table.
#pragma once

#include <string>
#include <string_view>

namespace KeyTable {

enum class Command {
  Ignore,             // an animation runs: the key is swallowed
  CloseInstructions,  // the instructions overlay is shown: any key closes it
  CloseLevelList,     // Esc: closes the level list when it is shown
  ToggleLevelList,    // "l"
  ShowInstructions,   // "i", "/", "?"
  Swallow,            // any other key while the level list is shown
  ToggleDebug,        // the typed word "debug"
  Pause,              // "p"
  NewPuzzle,          // "n", "r", Return, Enter
  Hint,               // "h"
  CopyBoard,          // "c": the board picture to the clipboard
  Space,              // the next puzzle on a solved board, else a hue turn
  SolvedBoard,        // any other key on a solved board: not handled
  Arrow,              // an arrow key: one slide unit queued
  None,               // not handled
};

struct State {
  bool animating = false;
  bool instructionsShown = false;
  bool levelListShown = false;
  bool solved = false;
};

inline constexpr size_t kBufferLength = 30;

// The buffer of typed characters after the key: its last 30 characters
// (UTF-8 sequences counted as one character and never cut).
std::string AppendToBuffer(const std::string& buffer, const std::string& key);
// The buffer ends with the word "debug", in any letter case.
bool EndsWithDebug(const std::string& buffer);

// The command of a key; `buffer` is the buffer with the key already added.
Command Classify(const State& state, const std::string& key, const std::string& buffer);
// Whether the window reports the key as handled.
bool Handled(Command command);

// The slide steps of an arrow key (left, right, up, down: Chr 28 to 31);
// false for any other key.
bool ArrowStep(const std::string& key, int& dx, int& dy);

}  // namespace KeyTable
