// The frame log's cut end lines (TESSORA_FRAME_LOG=1, which this program
// runs with): an animation that something else stops before its last look
// prints "end <what> cut" and never its end, so that a real-window test
// waiting for that end fails at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include <functional>
#include <string>

#include "browser/LevelBrowserFixture.h"
#include "framework/ui/FrameLog.h"
#include "play/play_test_support.h"

namespace {

using EndLines = LevelBrowserTest;

// The frame log writes to the standard output found when TakeStandardOutput
// ran (first thing in the game's main): here a file of the test's own, taken
// so once, whose lines each act adds are read back.
int LogFile() {
  static const int file = [] {
    char name[] = "/tmp/tessora-end-lines-XXXXXX";
    const int made = ::mkstemp(name);
    if (made < 0) return -1;
    ::unlink(name);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(made, STDOUT_FILENO);
    fw::frame_log::TakeStandardOutput();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return made;
  }();
  return file;
}

// The frame log's end lines among what `act` prints.
std::string EndLinesOf(const std::function<void()>& act) {
  const int file = LogFile();
  const off_t from = ::lseek(file, 0, SEEK_END);
  act();
  const off_t to = ::lseek(file, 0, SEEK_END);
  std::string out(static_cast<size_t>(std::max<off_t>(to - from, 0)), '\0');
  if (!out.empty() && ::pread(file, out.data(), out.size(), from) != static_cast<ssize_t>(out.size())) return "<unread>";
  std::string ends;
  size_t at = 0;
  while (at < out.size()) {
    const size_t eol = out.find('\n', at);
    const std::string line = out.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
    if (line.rfind("end ", 0) == 0) ends += line + "\n";
    if (eol == std::string::npos) break;
    at = eol + 1;
  }
  return ends;
}

// A started game, no overlay, the clock standing, both hints left.
winGame& Playing(EndLines& t) { return ReadyForHints(t.Start()); }

TEST_F(EndLines, AnAnimationStoppedBeforeItsEndReportsItsEndAsCut) {
  ASSERT_TRUE(fw::frame_log::On()) << "the program runs with TESSORA_FRAME_LOG=1";
  ASSERT_GE(LogFile(), 0) << "no file for the log";
  {
    SCOPED_TRACE("a hint's hand stopped by a press on the board");
    winGame& w = Playing(*this);
    w.btnHint_Action();
    hb.Advance(500);
    ASSERT_NE(w.tmrHandAnimation->Mode(), 0);
    EXPECT_EQ(EndLinesOf([&] { w.cGameBoard_MouseDown(10, 10); }), "end hint cut\n");
    Restart();
  }
  {
    SCOPED_TRACE("a hint's hand that ran its two seconds");
    winGame& w = Playing(*this);
    w.btnHint_Action();
    EXPECT_EQ(EndLinesOf([&] { hb.Advance(2500); }), "end hint\n");
    Restart();
  }
  {
    SCOPED_TRACE("a fade asked for while another animation's loop runs");
    winGame& w = Playing(*this);
    // (As a timer that runs within a slide-in's passes would ask for it.)
    WinGameAccess::BeginAnimationLoop(w);
    EXPECT_EQ(EndLinesOf([&] {
                w.CrossFadeSetup();
                w.pBoardPuzzle->RotateHue();
                w.CrossFadeAnimate();
              }),
              "end fade cut\n");
    WinGameAccess::EndAnimationLoop(w);
    Restart();
  }
  {
    SCOPED_TRACE("a fade that runs to its end");
    winGame& w = Playing(*this);
    EXPECT_EQ(EndLinesOf([&] {
                w.CrossFadeSetup();
                w.pBoardPuzzle->RotateHue();
                w.CrossFadeAnimate();
              }),
              "end fade\n");
    Restart();
  }
  {
    SCOPED_TRACE("the level list's slide overtaken by a new puzzle");
    UseLevels(4);
    winGame& w = Playing(*this);
    w.btnLevelList_Action();
    hb.Advance(100);
    w.bNewPuzzleWhenScoreAnimDone = true;  // NewPuzzle during the slide-in
    const std::string ends = EndLinesOf([&] { hb.Advance(1500); });
    EXPECT_NE(ends.find("end list-in cut\n"), std::string::npos) << ends;
    EXPECT_EQ(ends.find("end list-in\n"), std::string::npos) << ends;
    EXPECT_EQ(ends.find("end list-out\n"), std::string::npos) << ends;
    Restart();
  }
}

}  // namespace
