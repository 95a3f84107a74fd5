/*
 * Turns a typed key and the window's state into one command, using a chain of tests whose order
 * decides which one wins. It also keeps a rolling buffer of recently typed characters so that a
 * typed word can be spotted. The caller adds each key with AppendToBuffer, passes the result to
 * Classify, and then asks Handled whether the key counts as consumed.
 */
#include "play/KeyTable.h"

#include "framework/Core.h"

namespace KeyTable {
namespace {

// A UTF-8 continuation byte has the top bits 10, so counting every byte except these counts
// characters.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool IsAny(const std::string& key, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys)
    if (fw::TextEquals(key, k)) return true;
  return false;
}

}  // namespace

std::string AppendToBuffer(const std::string& buffer, const std::string& key) {
  std::string s = buffer + key;
  size_t characters = 0;
  for (char c : s)
    if (!IsContinuationByte(c)) ++characters;
  size_t start = 0;
  // Each pass skips one lead byte and its continuation bytes, so the result never starts inside a
  // sequence. For example, 32 characters take two passes.
  while (characters > kBufferLength && start < s.size()) {
    ++start;
    while (start < s.size() && IsContinuationByte(s[start])) ++start;
    --characters;
  }
  return s.substr(start);
}

bool EndsWithDebug(const std::string& buffer) {
  constexpr std::string_view kWord = "debug";
  // The length test comes first, so a buffer shorter than five bytes gives false instead of an
  // out-of-range substr.
  return buffer.size() >= kWord.size() && fw::TextEquals(std::string_view(buffer).substr(buffer.size() - kWord.size()), kWord);
}

bool ArrowStep(const std::string& key, int& dx, int& dy) {
  // Both steps are zeroed first, so every false return leaves them at 0.
  dx = dy = 0;
  if (key.size() != 1) return false;
  switch (key[0]) {
    case '\x1C': dx = -1; return true;
    case '\x1D': dx = 1; return true;
    case '\x1E': dy = -1; return true;
    case '\x1F': dy = 1; return true;
    default: return false;
  }
}

// Animation and the instructions overlay take every key. Esc, "l" and the instruction keys still
// work while the level list is shown, and Swallow stops everything after them. Space comes before
// the solved test, so it still acts on a solved board while arrows do not.
Command Classify(const State& state, const std::string& key, const std::string& buffer) {
  if (state.animating) return Command::Ignore;
  if (state.instructionsShown) return Command::CloseInstructions;
  if (key == "\x1B") return Command::CloseLevelList;
  if (IsAny(key, {"l"})) return Command::ToggleLevelList;
  if (IsAny(key, {"i", "/", "?"})) return Command::ShowInstructions;
  if (state.levelListShown) return Command::Swallow;
  if (EndsWithDebug(buffer)) return Command::ToggleDebug;
  if (IsAny(key, {"p"})) return Command::Pause;
  if (IsAny(key, {"n", "r", "\r", "\x03"})) return Command::NewPuzzle;
  if (IsAny(key, {"h"})) return Command::Hint;
  if (IsAny(key, {"c"})) return Command::CopyBoard;
  if (key == " ") return Command::Space;
  if (state.solved) return Command::SolvedBoard;
  // Only whether the key is an arrow matters here, so dx and dy are discarded.
  int dx, dy;
  if (ArrowStep(key, dx, dy)) return Command::Arrow;
  return Command::None;
}

// Every command except SolvedBoard and None is reported as handled, including Ignore and Swallow.
bool Handled(Command command) { return command != Command::SolvedBoard && command != Command::None; }

}  // namespace KeyTable
