// The keyboard command table of the game window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/GameWindowFixture.h"
#include "framework/Clock.h"
#include "play/KeyTable.h"

namespace {

using KeyTable::Command;

uint32_t Px(const fw::PicturePtr& p, int x, int y) { return p->ConstRow(y)[x] & 0xFFFFFF; }

const std::string kEsc = "\x1B", kLeft = "\x1C", kRight = "\x1D", kUp = "\x1E", kDown = "\x1F";

// The order of the tests: every row, and every pair of rows whose conditions
// can hold together, decided by the earlier row.
TEST(KeyTableTest, FirstMatchingRowDecides) {
  const KeyTable::State plain, animating{true, false, false, false}, instructions{false, true, false, false},
      list{false, false, true, false}, solved{false, false, false, true}, everything{true, true, true, true},
      overlays{false, true, true, true}, listSolved{false, false, true, true};
  struct Case {
    KeyTable::State state;
    std::string key, buffer;
    Command command;
    bool handled;
  };
  const Case cases[] = {
      // 1. An animation swallows everything, also the word "debug".
      {animating, "n", "n", Command::Ignore, true},
      {animating, "g", "debug", Command::Ignore, true},
      {everything, kEsc, kEsc, Command::Ignore, true},
      // 2. The instructions overlay: any key closes it, before Esc and the list.
      {instructions, "x", "x", Command::CloseInstructions, true},
      {overlays, kEsc, kEsc, Command::CloseInstructions, true},
      {overlays, "g", "debug", Command::CloseInstructions, true},
      // 3. Esc, with or without the list.
      {plain, kEsc, kEsc, Command::CloseLevelList, true},
      {list, kEsc, kEsc, Command::CloseLevelList, true},
      {solved, kEsc, kEsc, Command::CloseLevelList, true},
      // 4, 5. The list and the instructions, also while the list is shown.
      {plain, "l", "l", Command::ToggleLevelList, true},
      {listSolved, "L", "L", Command::ToggleLevelList, true},
      {plain, "i", "i", Command::ShowInstructions, true},
      {list, "I", "I", Command::ShowInstructions, true},
      {list, "/", "/", Command::ShowInstructions, true},
      {solved, "?", "?", Command::ShowInstructions, true},
      // 6. Every other key while the list is shown is swallowed.
      {list, "n", "n", Command::Swallow, true},
      {list, "g", "debug", Command::Swallow, true},
      {list, kLeft, kLeft, Command::Swallow, true},
      {listSolved, "x", "x", Command::Swallow, true},
      // 7. The typed word, in any letter case, before the letters' own rows.
      {plain, "g", "xxdebug", Command::ToggleDebug, true},
      {plain, "G", "DEBUG", Command::ToggleDebug, true},
      {solved, "g", "DeBuG", Command::ToggleDebug, true},
      {plain, "g", "debu\x1C" "g", Command::None, false},
      // 8 to 12, also on a solved board.
      {plain, "p", "p", Command::Pause, true},
      {solved, "P", "P", Command::Pause, true},
      {plain, "n", "n", Command::NewPuzzle, true},
      {plain, "R", "R", Command::NewPuzzle, true},
      {plain, "\r", "\r", Command::NewPuzzle, true},
      {solved, "\x03", "\x03", Command::NewPuzzle, true},
      {plain, "h", "h", Command::Hint, true},
      {solved, "H", "H", Command::Hint, true},
      {plain, "c", "c", Command::CopyBoard, true},
      {solved, "C", "C", Command::CopyBoard, true},
      {plain, " ", " ", Command::Space, true},
      {solved, " ", " ", Command::Space, true},
      // 13. Any other key on a solved board is not handled, arrows included.
      {solved, kLeft, kLeft, Command::SolvedBoard, false},
      {solved, "x", "x", Command::SolvedBoard, false},
      // 14, 15.
      {plain, kLeft, kLeft, Command::Arrow, true},
      {plain, kRight, kRight, Command::Arrow, true},
      {plain, kUp, kUp, Command::Arrow, true},
      {plain, kDown, kDown, Command::Arrow, true},
      {plain, "x", "x", Command::None, false},
      {plain, "\t", "\t", Command::None, false},
      {plain, "é", "é", Command::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.key) + " after " + testing::PrintToString(c.buffer));
    EXPECT_EQ(KeyTable::Classify(c.state, c.key, c.buffer), c.command);
    EXPECT_EQ(KeyTable::Handled(c.command), c.handled);
  }
}

TEST(KeyTableTest, ArrowStepsAndTheBufferOfThirtyCharacters) {
  struct Step { std::string key; int dx, dy; } steps[] = {{kLeft, -1, 0}, {kRight, 1, 0}, {kUp, 0, -1}, {kDown, 0, 1}};
  for (const Step& s : steps) {
    int dx = 9, dy = 9;
    EXPECT_TRUE(KeyTable::ArrowStep(s.key, dx, dy));
    EXPECT_EQ(dx, s.dx);
    EXPECT_EQ(dy, s.dy);
  }
  int dx, dy;
  EXPECT_FALSE(KeyTable::ArrowStep("a", dx, dy));
  EXPECT_FALSE(KeyTable::ArrowStep(kLeft + kLeft, dx, dy));

  std::string buffer;
  for (int i = 0; i < 40; ++i) buffer = KeyTable::AppendToBuffer(buffer, std::string(1, static_cast<char>('A' + i % 26)));
  EXPECT_EQ(buffer, "KLMNOPQRSTUVWXYZABCDEFGHIJKLMN");
  // A character of several bytes counts once and is never cut.
  buffer = std::string(29, 'x') + "é";
  EXPECT_EQ(KeyTable::AppendToBuffer(buffer, "ü"), std::string(28, 'x') + "éü");
  EXPECT_TRUE(KeyTable::EndsWithDebug("xxDeBuG"));
  EXPECT_FALSE(KeyTable::EndsWithDebug("debu"));
}

// The window: each key's effect and handled result in each state. The
// drawn buttons' actions are replaced by recorders, so that a push shows as
// the button's name 100 ms after the key.
class KeyCommandsTest : public GameWindowTest {
 protected:
  winGame& StartPlaying() {
    winGame& w = Start();
    // No overlay, no animation, an unsolved board with both buttons usable.
    w.tmrStartupHideInstructions->SetMode(0);
    w.cInstructions->SetVisible(false);
    w.cLevelsContainer->SetVisible(false);
    w.bAnimating = false;
    w.bIsPuzzleSolved = false;
    w.btnPause->SetEnabled(true);
    w.btnHint->SetEnabled(true);
    for (cButtonBlack* b : {w.btnLevelList, w.btnInfo, w.btnPause, w.btnNew, w.btnHint}) {
      b->Action = [this, b] { pushed.push_back(b->Name()); };
    }
    return w;
  }

  std::vector<std::string> pushed;
};

TEST_F(KeyCommandsTest, EachKeyInEachState) {
  winGame& w = StartPlaying();
  using Setup = std::function<void(winGame&)>;
  const Setup plain = [](winGame&) {};
  const Setup animating = [](winGame& w) { w.bAnimating = true; };
  const Setup instructions = [](winGame& w) { w.cInstructions->SetVisible(true); };
  const Setup list = [](winGame& w) { w.cLevelsContainer->SetVisible(true); };
  const Setup solved = [](winGame& w) { w.bIsPuzzleSolved = true; };
  const Setup noPause = [](winGame& w) { w.btnPause->SetEnabled(false); };
  const Setup noHint = [](winGame& w) { w.btnHint->SetEnabled(false); };
  struct Case {
    const char* state;
    Setup setup;
    std::string key;
    std::vector<std::string> pushed;
    bool handled;
  };
  const std::vector<std::string> none;
  const Case cases[] = {
      {"plain", plain, "l", {"btnLevelList"}, true},
      {"plain", plain, "L", {"btnLevelList"}, true},
      {"plain", plain, "i", {"btnInfo"}, true},
      {"plain", plain, "/", {"btnInfo"}, true},
      {"plain", plain, "?", {"btnInfo"}, true},
      {"plain", plain, "p", {"btnPause"}, true},
      {"pause disabled", noPause, "p", none, true},
      {"plain", plain, "n", {"btnNew"}, true},
      {"plain", plain, "r", {"btnNew"}, true},
      {"plain", plain, "\r", {"btnNew"}, true},
      {"plain", plain, "\x03", {"btnNew"}, true},
      {"plain", plain, "h", {"btnHint"}, true},
      {"hints used", noHint, "h", none, true},
      {"plain", plain, kEsc, none, true},
      {"plain", plain, "x", none, false},
      {"animating", animating, "n", none, true},
      {"animating", animating, "l", none, true},
      {"animating", animating, kLeft, none, true},
      {"instructions shown", instructions, "n", none, true},
      {"instructions shown", instructions, "l", none, true},
      {"list shown", list, "l", {"btnLevelList"}, true},
      {"list shown", list, "?", {"btnInfo"}, true},
      {"list shown", list, "n", none, true},
      {"list shown", list, "h", none, true},
      {"list shown", list, kLeft, none, true},
      {"solved", solved, "h", {"btnHint"}, true},
      {"solved", solved, "n", {"btnNew"}, true},
      {"solved", solved, kLeft, none, false},
      {"solved", solved, "x", none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + testing::PrintToString(c.key));
    pushed.clear();
    w.bIsPuzzleSolved = false;
    w.btnPause->SetEnabled(true);
    w.btnHint->SetEnabled(true);
    c.setup(w);
    w.iKeyboardScrollerX = w.iKeyboardScrollerY = 0;
    w.tmrKeyboardScroller->SetMode(0);
    EXPECT_EQ(fw::headless::SendKey(w, c.key), c.handled);
    EXPECT_TRUE(pushed.empty());  // a pushed button acts 100 ms later
    hb.Advance(150);
    EXPECT_EQ(pushed, c.pushed);
    EXPECT_EQ(w.iKeyboardScrollerX, 0);
    EXPECT_EQ(w.sKeyDownBuffer.back(), c.key.back());
    w.bAnimating = false;
    w.cInstructions->SetVisible(false);
    w.cLevelsContainer->SetVisible(false);
  }
}

TEST_F(KeyCommandsTest, ArrowKeysQueueSlidesAndStartTheScrollerOnce) {
  winGame& w = StartPlaying();
  EXPECT_TRUE(fw::headless::SendKey(w, kLeft));
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 2);
  // While the scroller runs only the queue grows.
  w.tmrKeyboardScroller->Action = nullptr;
  for (const std::string& k : {kLeft, kUp, kUp, kRight, kDown, kDown, kDown}) EXPECT_TRUE(fw::headless::SendKey(w, k));
  EXPECT_EQ(w.iKeyboardScrollerX, -1);
  EXPECT_EQ(w.iKeyboardScrollerY, 1);
  EXPECT_EQ(w.tmrKeyboardScroller->Mode(), 2);
}

TEST_F(KeyCommandsTest, TheWordDebugCountsInAnyCaseAndOnlyWhereTheTableReachesIt) {
  winGame& w = StartPlaying();
  auto type = [&](const std::string& text) {
    bool last = false;
    for (char c : text) last = fw::headless::SendKey(w, std::string(1, c));
    return last;
  };
  // "g" alone is no command; as the end of the word it is handled.
  EXPECT_FALSE(type("g"));
  EXPECT_TRUE(type("debug"));
  EXPECT_TRUE(type("DEBUG"));
  EXPECT_TRUE(type("xDeBuG"));
  // An arrow typed inside the word breaks it (and is queued as a move).
  EXPECT_FALSE(type("deb"));
  EXPECT_TRUE(fw::headless::SendKey(w, kLeft));
  EXPECT_FALSE(type("ug"));
  // While the list is shown the letters enter the buffer and do nothing.
  w.cLevelsContainer->SetVisible(true);
  EXPECT_TRUE(type("debug"));
  EXPECT_EQ(w.sKeyDownBuffer.substr(w.sKeyDownBuffer.size() - 5), "debug");
  EXPECT_TRUE(pushed.empty());
  w.cLevelsContainer->SetVisible(false);
  EXPECT_FALSE(type("x"));
  // The buffer keeps the last 30 characters, control characters included.
  type("abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(w.sKeyDownBuffer, "ghijklmnopqrstuvwxyz0123456789");
  hb.Advance(150);
  pushed.clear();
  // Keys held with Ctrl, Alt or Super go to the menus, not to the table.
  for (fw::Modifiers mods : {fw::Modifiers{false, true, false, false}, fw::Modifiers{false, false, true, false},
                             fw::Modifiers{false, false, false, true}}) {
    fw::headless::SendKey(w, "h", mods);
  }
  hb.Advance(150);
  EXPECT_TRUE(pushed.empty());
  EXPECT_EQ(w.sKeyDownBuffer, "ghijklmnopqrstuvwxyz0123456789");
}

// The commands as the player sees them: the word opens and closes the
// developer panel, "l" brings the level list, which swallows the word, and
// Esc takes the list away.
TEST_F(KeyCommandsTest, KeysReachTheDeveloperPanelAndTheLevelList) {
  winGame& w = Start();
  w.tmrStartupHideInstructions->SetMode(0);
  w.cInstructions->SetVisible(false);
  auto type = [&](const std::string& text) {
    for (char c : text) fw::headless::SendKey(w, std::string(1, c));
  };
  type("debug");
  EXPECT_TRUE(w.cDebug->Visible());
  type("DEBUG");
  EXPECT_FALSE(w.cDebug->Visible());

  EXPECT_TRUE(fw::headless::SendKey(w, "l"));
  hb.Advance(1500);
  ASSERT_TRUE(w.cLevelsContainer->Visible());
  type("debug");
  EXPECT_FALSE(w.cDebug->Visible());
  EXPECT_TRUE(fw::headless::SendKey(w, kEsc));
  hb.Advance(1500);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
  // Esc with nothing to close is handled and changes nothing.
  EXPECT_TRUE(fw::headless::SendKey(w, kEsc));
  hb.Advance(1500);
  EXPECT_FALSE(w.cLevelsContainer->Visible());
}

// Any key while the instructions are shown only closes them, slowly with
// Shift held.
TEST_F(KeyCommandsTest, AnyKeyClosesTheInstructionsSlowlyWithShift) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shift" : "plain");
    winGame& w = Start();
    w.tmrStartupHideInstructions->SetMode(0);
    ASSERT_TRUE(w.cInstructions->Visible());
    const int32_t hints = w.pBoardPuzzle->HintCount;
    fw::Modifiers mods;
    mods.Shift = shift;
    const int32_t t0 = fw::Ticks();
    EXPECT_TRUE(fw::headless::SendKey(w, "h", mods));
    const int32_t took = fw::Ticks() - t0;
    EXPECT_FALSE(w.cInstructions->Visible());
    EXPECT_GE(took, shift ? 120 : 20);
    EXPECT_LT(took, shift ? 140 : 40);
    hb.Advance(300);
    EXPECT_EQ(w.pBoardPuzzle->HintCount, hints);
    EXPECT_EQ(w.tmrHandAnimation->Mode(), 0);
    Restart();
  }
}

TEST_F(KeyCommandsTest, CopyPutsTheBoardPictureOnTheClipboard) {
  winGame& w = StartPlaying();
  w.pPiecePuzzle->SetHueShift((w.pBoardPuzzle->HueShift() + 1) % 3);
  EXPECT_TRUE(fw::headless::SendKey(w, "C"));
  ASSERT_TRUE(hb.ClipboardContent);
  const fw::PicturePtr board = w.pBoardPuzzle->Image();
  ASSERT_EQ(hb.ClipboardContent->Width(), board->Width());
  ASSERT_EQ(hb.ClipboardContent->Height(), board->Height());
  int differentFromBoard = 0;
  for (int y = 0; y < board->Height(); y += 7)
    for (int x = 0; x < board->Width(); x += 7)
      if (Px(hb.ClipboardContent, x, y) != Px(board, x, y)) ++differentFromBoard;
  EXPECT_EQ(differentFromBoard, 0);
  const fw::PicturePtr piece = w.pPiecePuzzle->Image();
  int differentFromPiece = 0;
  for (int y = 0; y < piece->Height() && y < board->Height(); y += 7)
    for (int x = 0; x < piece->Width() && x < board->Width(); x += 7)
      if (Px(hb.ClipboardContent, x, y) != Px(piece, x, y)) ++differentFromPiece;
  EXPECT_GT(differentFromPiece, 0);
  // The clipboard keeps that picture while the board goes on.
  const uint32_t before = Px(hb.ClipboardContent, 10, 10);
  w.pBoardPuzzle->SetSlideHorizontal(w.pBoardPuzzle->SlideHorizontal() + 37);
  w.pBoardPuzzle->Image();
  EXPECT_EQ(Px(hb.ClipboardContent, 10, 10), before);
}

TEST_F(KeyCommandsTest, SpaceTurnsTheHueOfAnUnsolvedBoardOnly) {
  winGame& w = StartPlaying();
  w.pBoardPuzzle->SetHueShift(2);
  EXPECT_TRUE(fw::headless::SendKey(w, " "));
  EXPECT_EQ(w.pBoardPuzzle->HueShift(), 0);
  EXPECT_TRUE(fw::headless::SendKey(w, " "));
  EXPECT_EQ(w.pBoardPuzzle->HueShift(), 1);
  // On a solved board space brings the next puzzle, which slides in with
  // its sound.
  auto flips = [this] {
    int n = 0;
    for (const auto& s : hb.SoundsPlayed) n += s.File.filename().string().find("FlipPiece") != std::string::npos;
    return n;
  };
  const int flipsBefore = flips();
  w.bIsPuzzleSolved = true;
  w.pBoardPuzzle->HintCount = 1;
  const int32_t t0 = fw::Ticks();
  EXPECT_TRUE(fw::headless::SendKey(w, " "));
  EXPECT_GE(fw::Ticks() - t0, 15);
  EXPECT_EQ(flips(), flipsBefore + 1);
  hb.Advance(500);
  EXPECT_FALSE(w.bIsPuzzleSolved);
  EXPECT_EQ(w.pBoardPuzzle->HintCount, 0);
  // While an animation runs nothing turns.
  w.bIsPuzzleSolved = false;
  w.bAnimating = true;
  const int hue = w.pBoardPuzzle->HueShift();
  EXPECT_TRUE(fw::headless::SendKey(w, " "));
  EXPECT_EQ(w.pBoardPuzzle->HueShift(), hue);
  w.bAnimating = false;
}

}  // namespace
