// The developer panel: showing it, the create panel's rows and edits, and
// the highscore list's export and import.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "support/GameWindowFixture.h"
#include "framework/Clock.h"
#include "framework/Notifier.h"
#include "browser/DeveloperPanel.h"
#include "puzzle/KeyList.h"
#include "records/HighscoreManager.h"

namespace {

std::string PuzzleText(int gr1, int gr2, int ct, int hue, int ticks) {
  PuzzleObject p;
  p.SetGradientStyle1(gr1);
  p.SetGradientStyle2(gr2);
  p.ContrastMode = ct;
  p.SetHueShift(hue);
  p.GameTime = ticks;
  return p.ToString();
}

// A highscore list file as the game writes it, or (fourByteWidths) in the
// binary form's 4-byte lengths, which the reader takes as well.
std::string ScoreList(const std::vector<std::pair<std::string, std::string>>& entries, bool fourByteWidths = false) {
  KeyList outer = KeyList::Binary();
  outer.OptimizeBinaryLengthData = !fourByteWidths;
  for (const auto& [name, data] : entries) {
    KeyList e = KeyList::Binary();
    e.OptimizeBinaryLengthData = !fourByteWidths;
    e.AddItem("n", name);
    e.AddItem("d", data);
    outer.AddItem("e", e.GetData());
  }
  return outer.GetData();
}

class DeveloperPanelTest : public GameWindowTest {
 protected:
  std::filesystem::path File(const std::string& name, const std::string& bytes) {
    std::filesystem::path f = root / name;
    std::ofstream(f, std::ios::binary) << bytes;
    return f;
  }
  void Import(winGame& w, const std::filesystem::path& f) {
    hb.OpenFileAnswers.push_back(f);
    w.btnImport->Push();
  }
  static std::pair<int, int> Centre(const fw::Control* c) {
    return {c->Left() + c->Width() / 2, c->Top() + c->Height() / 2};
  }
  static void ClickOn(winGame& w, const fw::Control* c) {
    const auto [x, y] = Centre(c);
    fw::headless::SendClick(w, x, y);
  }
  // The game at play, its launch instructions closed, the panel shown.
  winGame& StartWithThePanel() {
    winGame& w = Start();
    CloseLaunchInstructions(w);
    hb.Advance(600);
    w.ShowDebug();
    return w;
  }
  void OpenSoundSlider(winGame& w) {
    ClickOn(w, w.btnSound);
    hb.Advance(400);  // the first poll notes the released button
    ASSERT_TRUE(w.cSound->Visible());
  }
};

TEST_F(DeveloperPanelTest, ShowDebugTogglesAllThreePanels) {
  winGame& w = Start();
  EXPECT_FALSE(w.btnDebugScores->VisibleSetting()) << "hidden by their own Open";
  EXPECT_FALSE(w.btnDebugLevels->VisibleSetting());
  EXPECT_FALSE(w.stDebug->Visible());
  w.ShowDebug();
  EXPECT_TRUE(w.stDebug->VisibleSetting());
  EXPECT_TRUE(w.cDebug->VisibleSetting());
  EXPECT_TRUE(w.cHighscoreDebug->VisibleSetting());
  EXPECT_TRUE(w.popGrad1->Visible());
  EXPECT_TRUE(w.btnImport->Visible());
  EXPECT_FALSE(w.btnDebugScores->Visible());
  w.ShowDebug();
  EXPECT_FALSE(w.stDebug->VisibleSetting());
  EXPECT_FALSE(w.cDebug->VisibleSetting());
  EXPECT_FALSE(w.cHighscoreDebug->VisibleSetting());
}

TEST_F(DeveloperPanelTest, TypedWordShowsAndHidesThePanel) {
  winGame& w = Start();
  if (w.cInstructions->Visible()) fw::headless::SendKey(w, "\x1B");
  hb.Advance(3000);
  for (const char* k : {"d", "e", "b", "u", "g"}) fw::headless::SendKey(w, k);
  EXPECT_TRUE(w.cDebug->Visible());
  EXPECT_TRUE(w.btnExport->ShownOnScreen());
  for (const char* k : {"D", "E", "B", "U", "G"}) fw::headless::SendKey(w, k);
  EXPECT_FALSE(w.cDebug->Visible());
}

TEST_F(DeveloperPanelTest, CreatePanelListsTheStylesAndSelectsThePiecesValues) {
  winGame& w = Start();
  w.pPiecePuzzle->SetGradientStyle1(3);
  w.pPiecePuzzle->SetGradientStyle2(40);
  w.pPiecePuzzle->ContrastMode = 2;
  w.pPiecePuzzle->SetWireFrame(true);
  std::string before = w.pPiecePuzzle->ToString();
  int changes = 0;
  auto inner = w.popGrad1->Change;
  w.popGrad1->Change = [&] {
    ++changes;
    inner();
  };
  w.LoadCreatePanel();
  EXPECT_EQ(w.pPiecePuzzle->ToString(), before) << "filling starts no game";
  ASSERT_EQ(w.popGrad1->ListCount(), 6);
  EXPECT_EQ(w.popGrad1->List(0), "0 - WipeHorizontal");
  EXPECT_EQ(w.popGrad1->List(5), "5 - Circle");
  ASSERT_EQ(w.popGrad2->ListCount(), 10);
  EXPECT_EQ(w.popGrad2->List(9), "50 - Radial5");
  EXPECT_EQ(w.popGrad2->RowTag(7), 30);
  EXPECT_EQ(w.popGrad1->ListIndex(), 3);
  EXPECT_EQ(w.popGrad2->ListIndex(), 8);
  EXPECT_EQ(w.popContrast->ListCount(), 3);
  EXPECT_EQ(w.popContrast->List(2), "2");
  EXPECT_EQ(w.popContrast->ListIndex(), 2);
  EXPECT_TRUE(w.chkWire->Value());
  EXPECT_FALSE(w.bLoading);
}

// Each edit starts a new game as any later puzzle does, not as the first one
// of a launch: the new puzzle slides in (its 15 ticks) with the flip sound.
TEST_F(DeveloperPanelTest, ChoosingARowStartsAGameFromTheEditedPiece) {
  winGame& w = Start();
  CloseLaunchInstructions(w);
  w.pPiecePuzzle->SetGradientStyle1(0);
  w.pPiecePuzzle->SetGradientStyle2(1);
  w.pPiecePuzzle->ContrastMode = 0;
  w.pPiecePuzzle->SetWireFrame(false);
  w.LoadCreatePanel();
  auto slidesIn = [&](const char* what, const std::function<void()>& edit) {
    SCOPED_TRACE(what);
    const size_t sounds = hb.SoundsPlayed.size();
    const int32_t t0 = fw::Ticks();
    edit();
    EXPECT_GE(fw::Ticks() - t0, 15) << "the new puzzle slides in";
    ASSERT_EQ(hb.SoundsPlayed.size(), sounds + 1);
    EXPECT_EQ(hb.SoundsPlayed.back().File.filename().stem(), "FlipPiece");
  };
  slidesIn("style 1", [&] { w.popGrad1->SetListIndex(2); });  // 2 - Oval
  EXPECT_EQ(w.pPiecePuzzle->GradientStyle1(), 2);
  EXPECT_EQ(w.pPiecePuzzle->GradientStyle2(), 1) << "the other values stay";
  slidesIn("style 2", [&] { w.popGrad2->SetListIndex(6); });  // 20 - Radial2
  EXPECT_EQ(w.pPiecePuzzle->GradientStyle2(), 20);
  slidesIn("contrast", [&] { w.popContrast->SetListIndex(1); });
  EXPECT_EQ(w.pPiecePuzzle->ContrastMode, 1);
  slidesIn("wire frame", [&] { w.chkWire->SetValue(true); });
  EXPECT_TRUE(w.pPiecePuzzle->WireFrame());
  // The panel shows the piece's values again.
  EXPECT_EQ(w.popGrad1->RowTag(w.popGrad1->ListIndex()), w.pPiecePuzzle->GradientStyle1());
}

TEST_F(DeveloperPanelTest, ExportThenImportDoublesTheList) {
  winGame& w = Start();
  HighscoreManager::AddScore("-", PuzzleText(1, 2, 0, 1, 600));
  HighscoreManager::AddScore("-", PuzzleText(3, 20, 1, 2, 900));
  std::filesystem::path f = root / "out" / "highscore.dat";
  std::filesystem::create_directories(f.parent_path());
  hb.SaveFileAnswers.push_back(f);
  w.btnExport->Push();
  ASSERT_EQ(hb.FileDialogs.size(), 1u);
  EXPECT_TRUE(hb.FileDialogs[0].Save);
  EXPECT_EQ(hb.FileDialogs[0].Options.DefaultName, "highscore.dat");
  EXPECT_EQ(fw::ReadFile(f).value_or(""), HighscoreManager::SaveScores());
  Import(w, f);
  EXPECT_EQ(HighscoreManager::Score.size(), 4u);
  EXPECT_EQ(HighscoreManager::Score[0], 600);
  EXPECT_EQ(HighscoreManager::Score[1], 600);
  // The imported list is on disk soon, without a quit.
  Preferences::WaitForSaves();
  KeyList stored;
  stored.AddData(fw::ReadFile(PreferencesFile()).value_or(""));
  EXPECT_EQ(stored.GetItem("highscore"), HighscoreManager::SaveScores());
}

TEST_F(DeveloperPanelTest, CancelledDialogsChangeNothing) {
  winGame& w = Start();
  HighscoreManager::AddScore("-", PuzzleText(1, 2, 0, 1, 600));
  w.btnExport->Push();
  w.btnImport->Push();
  EXPECT_EQ(hb.FileDialogs.size(), 2u);
  EXPECT_EQ(HighscoreManager::Score.size(), 1u);
  EXPECT_TRUE(hb.Dialogs.empty());
}

TEST_F(DeveloperPanelTest, ExportThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
  winGame& w = Start();
  HighscoreManager::AddScore("-", PuzzleText(1, 2, 0, 1, 600));
  // A folder where the file should go: the write fails.
  std::filesystem::path folder = root / "highscore.dat";
  std::filesystem::create_directories(folder);
  hb.SaveFileAnswers.push_back(folder);
  fw::RecordingNotifier notes;
  w.btnExport->Push();
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  ASSERT_EQ(notes.messages.size(), 1u);
  EXPECT_NE(notes.messages[0].find("could not be saved"), std::string::npos);
}

TEST_F(DeveloperPanelTest, ImportOfDamagedFilesAddsNothingHarmful) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t added;
    int messages;
  };
  std::string good = PuzzleText(2, 3, 1, 0, 300);
  std::string full = ScoreList({{"ann", good}});
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"bad width byte", std::string("\x07\x01" "e", 3), 0, 1},
      {"no e entries", ScoreList({}) + std::string("\x01x\x01y", 4), 0, 0},
      {"truncated", full.substr(0, full.size() - 7), 0, 0},
      {"hue out of range", ScoreList({{"bob", PuzzleText(2, 3, 1, 0, 300)}, {"eve", [&] {
                                        KeyList k = KeyList::Binary();
                                        k.AddItem("gr1", 2);
                                        k.AddItem("hu", 9);
                                        k.AddItem("tm", 100);
                                        return k.GetData();
                                      }()}}),
       1, 0},
      {"2-byte widths (a name of 300 letters), hue out of range",
       ScoreList({{std::string(300, 'b'), good}, {"eve", PuzzleText(2, 3, 1, 9, 300)}}), 1, 0},
      {"4-byte widths, hue out of range", ScoreList({{"bob", good}, {"eve", PuzzleText(2, 3, 1, 9, 300)}}, true), 1,
       0},
      {"style out of range", ScoreList({{"x", [&] {
                                          KeyList k = KeyList::Binary();
                                          k.AddItem("gr2", 25);
                                          return k.GetData();
                                        }()}}),
       0, 0},
      {"negative time", ScoreList({{"x", PuzzleText(1, 1, 1, 1, -50)}}), 0, 0},
      {"text that is no puzzle", ScoreList({{"x", "hello"}}), 0, 0},
      {"tag text after other bytes, hue out of range",
       "xx<e><n>eve</n><d><gr1>2</gr1><hu>9</hu><tm>100</tm></d></e><e><n>ann</n><d>" + good + "</d></e>", 1, 0},
      {"good", full, 1, 0},
  };
  winGame& w = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HighscoreManager::Score.clear();
    HighscoreManager::ScoreName.clear();
    HighscoreManager::ScoreData.clear();
    HighscoreManager::ScoreNew.clear();
    HighscoreManager::AddScore("-", PuzzleText(1, 1, 1, 1, 60));
    fw::RecordingNotifier notes;
    Import(w, File("import.dat", c.bytes));
    EXPECT_EQ(HighscoreManager::Score.size(), 1 + c.added);
    EXPECT_EQ(static_cast<int>(notes.messages.size()), c.messages);
    if (c.messages == 1) {
      EXPECT_EQ(notes.messages[0], "Critical err: Input Format unknown: 7");
    }
    for (const std::string& d : HighscoreManager::ScoreData) EXPECT_TRUE(IsPlayablePuzzleText(d));
  }
}

TEST_F(DeveloperPanelTest, ImportOfAFileTooLargeOrUnreadableSaysSoOnce) {
  winGame& w = Start();
  fw::RecordingNotifier notes;
  std::filesystem::path big = root / "big.dat";
  {
    std::ofstream out(big, std::ios::binary);
    out << '\x01';
    out.seekp(static_cast<std::streamoff>(kMaxHighscoreFileBytes) + 10);
    out << 'x';
  }
  Import(w, big);
  ASSERT_EQ(notes.messages.size(), 1u);
  EXPECT_NE(notes.messages[0].find("too large"), std::string::npos);
  Import(w, root / "missing.dat");
  ASSERT_EQ(notes.messages.size(), 2u);
  EXPECT_NE(notes.messages[1].find("could not be read"), std::string::npos);
  EXPECT_TRUE(HighscoreManager::Score.empty());
}

// Only regular files are imported: a device would be read without end and
// a pipe would hold the window until someone writes to it.
TEST_F(DeveloperPanelTest, ImportOfADeviceOrAPipeSaysSoOnceAndChangesNothing) {
  winGame& w = Start();
  ASSERT_EQ(::mkfifo((root / "pipe.dat").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", root / "zero.dat");
  std::filesystem::create_directory(root / "folder.dat");
  HighscoreManager::AddScore("-", PuzzleText(1, 1, 1, 1, 60));
  const auto before = HighscoreManager::ScoreData;
  for (const std::filesystem::path& f :
       {std::filesystem::path("/dev/zero"), root / "zero.dat", root / "pipe.dat", root / "folder.dat"}) {
    SCOPED_TRACE(f.string());
    fw::RecordingNotifier notes;
    Import(w, f);
    ASSERT_EQ(notes.messages.size(), 1u);
    EXPECT_EQ(notes.messages[0], "\"" + f.filename().string() + "\" is not a file and cannot be imported.");
    EXPECT_EQ(HighscoreManager::ScoreData, before);
  }
}

TEST_F(DeveloperPanelTest, NativeWidgetsHideWhileADrawnControlAboveThemIsShown) {
  winGame& w = Start();
  CloseLaunchInstructions(w);
  w.ShowDebug();
  ASSERT_TRUE(w.popGrad1->ShownOnScreen());
  // The level browser slid over the game area.
  w.cLevelsContainer->SetVisible(true);
  w.cLevelsContainer->SetBounds(0, 0, w.Width(), w.Height());
  EXPECT_FALSE(w.popGrad1->ShownOnScreen());
  EXPECT_FALSE(w.btnImport->ShownOnScreen());
  w.cLevelsContainer->SetVisible(false);
  EXPECT_TRUE(w.popGrad1->ShownOnScreen());
  EXPECT_TRUE(w.btnImport->ShownOnScreen());
}

std::vector<fw::NativeControl*> PanelWidgets(const winGame& w) {
  return {w.popGrad1, w.popGrad2, w.popContrast, w.chkWire, w.stDebug, w.btnImport, w.btnExport};
}

// The sound slider's cover lies over the whole window while the slider is
// open, and a press on it only closes the slider. The panel's widgets, made
// before it, stay shown above it but take no press: a click on export,
// import or the wire-frame box closes the slider and works none of them.
// With the slider closed the same clicks work them.
TEST_F(DeveloperPanelTest, WithTheSoundSliderOpenAClickOnThePanelOnlyClosesTheSlider) {
  winGame& w = StartWithThePanel();
  const bool wire = w.chkWire->Value();
  const int menuRow = w.popGrad1->ListIndex();
  for (const fw::NativeControl* n : PanelWidgets(w)) {
    SCOPED_TRACE(n->Name());
    ASSERT_NO_FATAL_FAILURE(OpenSoundSlider(w));
    EXPECT_TRUE(n->ShownOnScreen()) << "the cover paints nothing";
    EXPECT_FALSE(n->TakesPresses());
    ClickOn(w, n);
    EXPECT_FALSE(w.cSound->Visible()) << "the press closed the slider";
    EXPECT_FALSE(w.cSoundCover->Visible());
    EXPECT_TRUE(n->TakesPresses());
    hb.Advance(400);
    EXPECT_TRUE(hb.FileDialogs.empty());
    EXPECT_EQ(w.chkWire->Value(), wire);
    EXPECT_EQ(w.popGrad1->ListIndex(), menuRow);
  }
  ClickOn(w, w.btnExport);
  ClickOn(w, w.btnImport);
  ASSERT_EQ(hb.FileDialogs.size(), 2u);
  EXPECT_TRUE(hb.FileDialogs[0].Save);
  EXPECT_FALSE(hb.FileDialogs[1].Save);
  ClickOn(w, w.chkWire);
  EXPECT_EQ(w.chkWire->Value(), !wire);
}

// The slider's poll reads the mouse from the system, ahead of the window's
// events: on a busy machine it sees a press whose event has not reached the
// window yet. The slider then stays open for that event, which its cover
// takes over the panel's widgets (the toolkit routes a press by the cover
// as it stands when the event comes): the press closes the slider and works
// none of them. A press the window never gets closes the slider at the poll
// after.
TEST_F(DeveloperPanelTest, APressThePollSeesBeforeItsEventStillGoesToTheCover) {
  winGame& w = StartWithThePanel();
  const bool wire = w.chkWire->Value();
  const int menuRow = w.popGrad1->ListIndex();
  for (const fw::NativeControl* n : PanelWidgets(w)) {
    SCOPED_TRACE(n->Name());
    ASSERT_NO_FATAL_FAILURE(OpenSoundSlider(w));
    const auto [x, y] = Centre(n);
    // Pressed at the widget; a poll comes before the press's event.
    hb.SetPointer(w.Left() + x, w.Top() + y);
    hb.SetButtonDown(true);
    hb.Advance(100);
    EXPECT_TRUE(w.cSoundCover->Visible()) << "the poll closed the slider before the press came";
    fw::headless::SendClick(w, x, y);
    EXPECT_FALSE(w.cSound->Visible()) << "the press did not close the slider";
    hb.Advance(400);
    EXPECT_TRUE(hb.FileDialogs.empty());
    EXPECT_EQ(w.chkWire->Value(), wire);
    EXPECT_EQ(w.popGrad1->ListIndex(), menuRow);
  }
  // A press beyond the window, which it never gets.
  ASSERT_NO_FATAL_FAILURE(OpenSoundSlider(w));
  hb.SetPointer(w.Left() + w.Width() + 50, w.Top() + 20);
  hb.SetButtonDown(true);
  hb.Advance(250);
  EXPECT_FALSE(w.cSound->Visible()) << "a press beyond the window left the slider open";
  hb.SetButtonDown(false);
}

// Who takes a press on the panel's widgets on each screen of the game: the
// widgets themselves while the game is played or paused; the sound slider's
// cover while the slider is open (the widgets stay shown); nobody's widget
// under the level list or the instructions, which hide them.
TEST_F(DeveloperPanelTest, APressOnThePanelsPlaceGoesToTheControlOnTopOnEveryScreen) {
  enum Taker { kWidget, kCover, kHiddenWidget };
  struct Case {
    const char* screen;
    std::function<void(winGame&)> open, close;
    Taker taker;
  };
  const Case cases[] = {
      {"playing", [](winGame&) {}, [](winGame&) {}, kWidget},
      {"paused",
       [&](winGame& w) {
         // A key that comes during an animation (a puzzle that arrived late)
         // is not taken: pressed again until the clock stands.
         w.NeedClockStart();
         for (int i = 0; i < 20 && !w.isGamePaused(); ++i) {
           hb.Advance(500);
           fw::headless::SendKey(w, "p");
           hb.Advance(500);
         }
         EXPECT_TRUE(w.isGamePaused());
       },
       [](winGame& w) { fw::headless::SendKey(w, "p"); }, kWidget},
      {"the sound slider open", [&](winGame& w) { ClickOn(w, w.btnSound); }, [](winGame& w) { w.CloseSoundSlider(); },
       kCover},
      {"the level list open", [](winGame& w) { w.btnLevelList_Action(); },
       [](winGame& w) { fw::headless::SendKey(w, "\x1B"); }, kHiddenWidget},
      {"the instructions open", [](winGame& w) { w.ToggleInstructions(false); },
       [](winGame& w) { w.ToggleInstructions(false); }, kHiddenWidget},
  };
  winGame& w = StartWithThePanel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    c.open(w);
    hb.Advance(600);
    for (const fw::NativeControl* n : PanelWidgets(w)) {
      SCOPED_TRACE(n->Name());
      const fw::Control* hit = w.HitTest(n->Left() + n->Width() / 2, n->Top() + n->Height() / 2);
      EXPECT_EQ(n->ShownOnScreen(), c.taker != kHiddenWidget);
      EXPECT_EQ(hit == n, c.taker == kWidget);
      if (c.taker == kCover) {
        EXPECT_EQ(hit, w.cSoundCover);
      }
      if (c.taker == kHiddenWidget) {
        EXPECT_FALSE(hit && hit->IsNative());
      }
    }
    c.close(w);
    hb.Advance(600);
    for (const fw::NativeControl* n : PanelWidgets(w)) EXPECT_TRUE(n->TakesPresses()) << n->Name() << " afterwards";
  }
}

// The shown canvases created after a native widget (stacked above it) that
// paint over part of its rectangle.
std::vector<std::string> PaintedOver(const winGame& w, const fw::Control& n) {
  std::vector<std::string> found;
  for (const fw::Control* c : w.Controls()) {
    const auto* canvas = dynamic_cast<const fw::Canvas*>(c);
    if (canvas && canvas->Paints() && c->CreationIndex() > n.CreationIndex() && c->Visible() &&
        c->VisibleBounds().Intersects(n.Bounds()))
      found.push_back(c->Name());
  }
  return found;
}

// Native widgets of the window shown while a canvas created after them
// paints over part of their rectangle.
std::vector<std::string> WidgetsAboveLaterControls(const winGame& w) {
  std::vector<std::string> found;
  for (const fw::Control* n : w.Controls()) {
    if (!n->IsNative() || !static_cast<const fw::NativeControl*>(n)->ShownOnScreen()) continue;
    for (const std::string& c : PaintedOver(w, *n)) found.push_back(n->Name() + " under " + c);
  }
  return found;
}

bool Inside(const fw::Rect& inner, const fw::Rect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

// At every window size the panel stays in one piece at the bottom left (its
// menus and check box inside their panel, above the read-out; its buttons
// inside theirs), and with the level list open none of its widgets shows.
TEST_F(DeveloperPanelTest, PanelHoldsTogetherAndNoWidgetShowsOverALaterControlAtAnySize) {
  struct Case {
    int width, height;
    bool fullScreen;
    bool allShown;  // no later control over any of the panel's widgets
  };
  // At the smallest size the level pane, made after the create panel, lies
  // over its lower rows, which then hide.
  for (const Case& c : {Case{587, 471, false, true}, Case{392, 275, false, false}, Case{1200, 900, false, true},
                        Case{0, 0, true, true}}) {
    SCOPED_TRACE(c.fullScreen ? std::string("full screen") : std::to_string(c.width) + "x" + std::to_string(c.height));
    winGame& w = Start();
    CloseLaunchInstructions(w);
    if (c.fullScreen) {
      w.SetFullscreen(true);
      hb.RunPending();
      ASSERT_TRUE(w.IsNativeFullScreen());
    } else {
      fw::headless::UserResize(w, c.width, c.height);
    }
    hb.Advance(600);
    w.ShowDebug();
    const fw::Rect debug = w.cDebug->Bounds();
    for (fw::Control* n : std::vector<fw::Control*>{w.popGrad1, w.popGrad2, w.popContrast, w.chkWire})
      EXPECT_TRUE(Inside(n->Bounds(), debug)) << n->Name();
    EXPECT_TRUE(Inside(debug, w.cGameContainer->Bounds()));
    EXPECT_LE(debug.Bottom(), w.stDebug->Top()) << "the read-out stays below the menus";
    EXPECT_EQ(w.Height() - w.stDebug->Bounds().Bottom(), 471 - 444) << "the read-out keeps to the bottom";
    for (fw::Control* n : std::vector<fw::Control*>{w.btnImport, w.btnExport})
      EXPECT_TRUE(Inside(n->Bounds(), w.cHighscoreDebug->Bounds())) << n->Name();
    EXPECT_TRUE(w.btnImport->ShownOnScreen());
    EXPECT_TRUE(w.btnExport->ShownOnScreen());
    if (c.allShown) {
      for (fw::Control* n : std::vector<fw::Control*>{w.popGrad1, w.popGrad2, w.popContrast, w.chkWire, w.stDebug})
        EXPECT_TRUE(static_cast<fw::NativeControl*>(n)->ShownOnScreen()) << n->Name();
    }
    EXPECT_EQ(WidgetsAboveLaterControls(w), std::vector<std::string>{});

    w.btnLevelList_Action();
    hb.Advance(20 * 1000 / 60 + 20 + 110);
    ASSERT_TRUE(w.cLevelSelector->Visible());
    for (fw::Control* n : std::vector<fw::Control*>{w.popGrad1, w.popGrad2, w.popContrast, w.chkWire, w.stDebug,
                                                    w.btnImport, w.btnExport})
      EXPECT_FALSE(static_cast<fw::NativeControl*>(n)->ShownOnScreen()) << n->Name() << " over the level list";
    EXPECT_EQ(WidgetsAboveLaterControls(w), std::vector<std::string>{});
    Restart();
  }
}

std::string Joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// With the panel open, each of its widgets shows exactly while no canvas that
// paints lies over it: below the design size the level pane, which draws
// nothing itself, comes down over the panel's lower rows and must leave
// them shown, while its icon, labels and buttons, the instructions overlay
// and the level list sliding in still hide what they paint over.
TEST_F(DeveloperPanelTest, PanelWidgetsShowWhereNothingPaintsOverThemFromTheMinimumToTheDesignSize) {
  int shownUnderThePane = 0, hiddenMidSlide = 0, shownMidSlide = 0;
  auto check = [&](const winGame& w, const char* when) {
    for (const fw::NativeControl* n : PanelWidgets(w)) {
      const std::vector<std::string> painters = PaintedOver(w, *n);
      EXPECT_EQ(n->ShownOnScreen(), n->Visible() && painters.empty())
          << n->Name() << " " << when << ", painted over by: " << Joined(painters);
    }
  };
  for (int width : {392, 587}) {
    for (int height : {275, 300, 330, 360, 400, 440, 455, 460, 471}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
      winGame& w = Start();
      CloseLaunchInstructions(w);
      fw::headless::UserResize(w, width, height);
      hb.Advance(600);
      w.ShowDebug();
      check(w, "with the panel open");
      for (const fw::NativeControl* n : PanelWidgets(w))
        if (n->ShownOnScreen() && w.cGameLevelPane->VisibleBounds().Intersects(n->Bounds())) ++shownUnderThePane;

      // The instructions overlay zooms in over the whole window and out again.
      w.ToggleInstructions(false);
      ASSERT_TRUE(w.cInstructions->Visible());
      for (const fw::NativeControl* n : PanelWidgets(w))
        EXPECT_FALSE(n->ShownOnScreen()) << n->Name() << " over the instructions";
      w.ToggleInstructions(false);
      ASSERT_FALSE(w.cInstructions->Visible());
      check(w, "after the instructions");

      // The level list slides in over the panel, frame by frame.
      w.btnLevelList_Action();
      for (int frame = 0; frame < 30 && w.tmrAnimLevels->Mode() != 0; ++frame) {
        hb.Advance(1000 / 60);
        check(w, "while the level list slides in");
        for (const fw::NativeControl* n : PanelWidgets(w)) (n->ShownOnScreen() ? shownMidSlide : hiddenMidSlide)++;
      }
      hb.Advance(200);
      ASSERT_TRUE(w.cLevelSelector->Visible());
      for (const fw::NativeControl* n : PanelWidgets(w))
        EXPECT_FALSE(n->ShownOnScreen()) << n->Name() << " over the level list";
      Restart();
    }
  }
  EXPECT_GT(shownUnderThePane, 0) << "no size of the table puts the level pane over a widget of the panel";
  EXPECT_GT(hiddenMidSlide, 0);
  EXPECT_GT(shownMidSlide, 0);
}

}  // namespace
