// The game window's fixed layout as one table: every control's parent,
// rectangle, locks and initial state, the window's own flags, and every
// timer's period as created. The second window size makes each lock show:
// a control keeps its distance to each locked edge and its coordinate on an
// axis with no lock.
#include <gtest/gtest.h>

#include <string>

#include "support/GameWindowFixture.h"
#include "app/ResourceItems.h"

namespace {

struct ControlRow {
  const char* name;
  const char* parent;  // "" = the window
  int left, top, width, height;
  const char* locks;
  bool shown;
  bool enabled;
};

constexpr bool kShown = true, kHidden = false, kOn = true, kOff = false;

// clang-format off
const ControlRow kControls[] = {
    {"cGameContainer",      "",                 19,   10,  549, 441, "LTRB", kShown,  kOn},
    {"cCurrentPiece",       "cGameContainer",   20,   11,  128, 128, "LT",   kShown,  kOn},
    {"cGameBoard",          "cGameContainer",   167,  49,  400, 400, "",     kShown,  kOn},
    {"cDebug",              "cGameContainer",   25,   249, 128, 99,  "LB",   kHidden, kOn},
    {"popGrad1",            "cDebug",           33,   254, 113, 20,  "LT",   kShown,  kOn},
    {"popGrad2",            "cDebug",           33,   277, 113, 20,  "LT",   kShown,  kOn},
    {"popContrast",         "cDebug",           33,   300, 113, 20,  "LT",   kShown,  kOn},
    {"chkWire",             "cDebug",           33,   323, 100, 18,  "LT",   kShown,  kOn},
    {"stDebug",             "cGameContainer",   25,   365, 128, 79,  "LB",   kHidden, kOn},
    {"cGameLevelPane",      "cGameContainer",   21,   139, 134, 103, "LT",   kShown,  kOn},
    {"cLevelIcon",          "cGameLevelPane",   28,   146, 20,  20,  "LT",   kShown,  kOn},
    {"stInfo",              "cGameLevelPane",   58,   209, 93,  28,  "LT",   kShown,  kOn},
    {"stLevel",             "cGameLevelPane",   58,   142, 93,  28,  "LT",   kShown,  kOn},
    {"stHints",             "cGameLevelPane",   58,   174, 93,  28,  "LT",   kShown,  kOn},
    {"btnPause",            "cGameLevelPane",   24,   208, 30,  30,  "LT",   kShown,  kOff},
    {"btnHint",             "cGameLevelPane",   24,   174, 30,  30,  "LT",   kShown,  kOn},
    {"cHighscoreDebug",     "",                 3,    445, 278, 35,  "LB",   kHidden, kOn},
    {"btnDebugScores",      "cHighscoreDebug",  159,  451, 50,  18,  "LT",   kHidden, kOn},  // hidden by its Open
    {"btnImport",           "cHighscoreDebug",  9,    451, 60,  18,  "LT",   kShown,  kOn},
    {"btnExport",           "cHighscoreDebug",  81,   451, 60,  18,  "LT",   kShown,  kOn},
    {"btnDebugLevels",      "cHighscoreDebug",  222,  451, 50,  18,  "LT",   kHidden, kOn},  // hidden by its Open
    {"cCursor",             "",                 128, -196, 92,  94,  "LT",   kHidden, kOn},
    {"cSoundCover",         "",                 318,  -17, 72,  11,  "LT",   kShown,  kOn},
    {"cLevelsContainer",    "",                 601,  10,  577, 455, "LTRB", kHidden, kOn},
    {"cLevelListContainer", "cLevelsContainer", 601,  46,  577, 419, "LTRB", kShown,  kOn},
    {"scrLevel",            "cLevelsContainer", 1163, 49,  12,  413, "TRB",  kShown,  kOn},
    {"stLevellisHeader",    "cLevelsContainer", 630,  15,  149, 20,  "LT",   kHidden, kOn},
    {"cLevelSelector",      "cLevelsContainer", 605,  48,  556, 415, "LTRB", kShown,  kOn},
    {"btnLevelList",        "",                 550,  7,   30,  30,  "TR",   kShown,  kOn},
    {"cSound",              "",                 274,  9,   110, 26,  "TR",   kHidden, kOn},
    {"sldSound",            "cSound",           281,  13,  79,  16,  "TR",   kShown,  kOn},
    {"btnInfo",             "",                 409,  7,   30,  30,  "TR",   kShown,  kOn},
    {"cLevels",             "",                 468,  9,   76,  26,  "TR",   kShown,  kOn},
    {"cGameTypeLevels",     "cLevels",          487,  12,  24,  19,  "TR",   kShown,  kOn},
    {"cGameTypeShuffle",    "cLevels",          516,  12,  24,  19,  "TR",   kShown,  kOn},
    {"btnNew",              "",                 451,  7,   30,  30,  "TR",   kShown,  kOn},
    {"btnSound",            "",                 367,  7,   30,  30,  "TR",   kShown,  kOn},
    {"cInstructions",       "",                 0,    0,   587, 471, "LTRB", kShown,  kOn},  // its Open fills the window
};
// clang-format on

// The controls that the board layout places itself at every size.
bool PlacedByTheLayout(const std::string& name) {
  return name == "cGameBoard" || name == "cCurrentPiece" || name == "cGameLevelPane";
}

bool Has(const char* locks, char c) { return std::string(locks).find(c) != std::string::npos; }

// Where a control of the table lies once its parent (the window for one
// without) has moved by dx, dy and grown by dw, dh: it moves along with the
// parent and keeps its distance to each locked edge.
fw::Rect Expected(const ControlRow& r, int dx, int dy, int dw, int dh) {
  fw::Rect e{r.left + dx, r.top + dy, r.width, r.height};
  if (Has(r.locks, 'R')) (Has(r.locks, 'L') ? e.Width : e.Left) += dw;
  if (Has(r.locks, 'B')) (Has(r.locks, 'T') ? e.Height : e.Top) += dh;
  return e;
}

const ControlRow* Row(const std::string& name) {
  for (const ControlRow& r : kControls)
    if (name == r.name) return &r;
  return nullptr;
}

class ControlTableTest : public GameWindowTest {};

TEST_F(ControlTableTest, EveryControlHasItsParentRectangleLocksAndStateAndKeepsItsLocksWhenTheWindowGrows) {
  winGame& w = Start(false);
  const auto& controls = w.Controls();
  ASSERT_EQ(controls.size(), std::size(kControls) + 1) << "the table and the grow handle";
  // The grow handle's Open gives it its picture's size in the window's
  // corner, locked to the right and bottom edges.
  const fw::Control& grow = *controls.back();
  ASSERT_EQ(grow.Name(), "cGrowHandle");
  ASSERT_NE(GrowHandle(), nullptr);
  EXPECT_EQ(grow.Width(), GrowHandle()->Width());
  EXPECT_EQ(grow.Height(), GrowHandle()->Height());
  EXPECT_EQ(grow.Left() + grow.Width(), 587);
  EXPECT_EQ(grow.Top() + grow.Height(), 471);
  EXPECT_FALSE(grow.LockLeft);
  EXPECT_FALSE(grow.LockTop);
  EXPECT_TRUE(grow.LockRight);
  EXPECT_TRUE(grow.LockBottom);
  for (size_t i = 0; i < std::size(kControls); ++i) {
    const ControlRow& r = kControls[i];
    const fw::Control& c = *controls[i];
    SCOPED_TRACE(r.name);
    ASSERT_EQ(c.Name(), r.name);
    EXPECT_EQ(c.Left(), r.left);
    EXPECT_EQ(c.Top(), r.top);
    EXPECT_EQ(c.Width(), r.width);
    EXPECT_EQ(c.Height(), r.height);
    EXPECT_EQ(c.VisibleSetting(), r.shown);
    EXPECT_EQ(c.EnabledSetting(), r.enabled);
    EXPECT_EQ(c.Parent() ? c.Parent()->Name() : std::string(), r.parent);
    EXPECT_EQ(c.LockLeft, Has(r.locks, 'L'));
    EXPECT_EQ(c.LockTop, Has(r.locks, 'T'));
    EXPECT_EQ(c.LockRight, Has(r.locks, 'R'));
    EXPECT_EQ(c.LockBottom, Has(r.locks, 'B'));
  }

  // Wider and taller: every lock moves or stretches its control, and the
  // contents of a panel that moves (the developer panel's two, the level
  // pane wherever the layout puts it) go along with it.
  constexpr int kDw = 213, kDh = 129;
  fw::headless::UserResize(w, 587 + kDw, 471 + kDh);
  ASSERT_EQ(w.Width(), 587 + kDw);
  ASSERT_EQ(w.Height(), 471 + kDh);
  for (size_t i = 0; i < std::size(kControls); ++i) {
    const ControlRow& r = kControls[i];
    if (PlacedByTheLayout(r.name)) continue;
    const fw::Control& c = *controls[i];
    SCOPED_TRACE(r.name);
    int dx = 0, dy = 0, dw = kDw, dh = kDh;
    if (const ControlRow* p = Row(r.parent)) {
      const fw::Control& parent = *c.Parent();
      dx = parent.Left() - p->left;
      dy = parent.Top() - p->top;
      dw = parent.Width() - p->width;
      dh = parent.Height() - p->height;
    }
    const fw::Rect e = Expected(r, dx, dy, dw, dh);
    EXPECT_EQ(c.Left(), e.Left);
    EXPECT_EQ(c.Top(), e.Top);
    EXPECT_EQ(c.Width(), e.Width);
    EXPECT_EQ(c.Height(), e.Height);
  }
  EXPECT_EQ(grow.Left() + grow.Width(), 587 + kDw);
  EXPECT_EQ(grow.Top() + grow.Height(), 471 + kDh);
  EXPECT_EQ(grow.Width(), GrowHandle()->Width());
  EXPECT_EQ(grow.Height(), GrowHandle()->Height());
}

TEST_F(ControlTableTest, InfoLabelsAreWhiteImpactOfThirteenLeftAligned) {
  winGame& w = Start(false);
  for (const ShadowText* label : {w.stInfo, w.stLevel, w.stHints}) {
    SCOPED_TRACE(label->Name());
    EXPECT_EQ(label->TextFont, "Impact");
    EXPECT_EQ(label->TextSize, 13);
    EXPECT_EQ(label->TextColor, 0xFFFFFFu);
    EXPECT_EQ(label->Align, 0);
  }
}

TEST_F(ControlTableTest, WindowIsAResizableDocumentWindowWithCloseAndMaximiseButNoMinimise) {
  winGame& w = Start(false);
  EXPECT_TRUE(w.CloseButton);
  EXPECT_TRUE(w.MaximizeButton);
  EXPECT_FALSE(w.MinimizeButton);
  EXPECT_TRUE(w.Resizeable);
  EXPECT_TRUE(w.LiveResize);
  EXPECT_EQ(w.MaxWidth(), 32000);
  EXPECT_EQ(w.MaxHeight(), 32000);
  EXPECT_TRUE(w.HasBackColor());
  EXPECT_TRUE(w.MenuBarVisible());
  EXPECT_FALSE(w.FullScreen());
}

TEST_F(ControlTableTest, EveryTimerIsCreatedOffWithItsPeriod) {
  winGame& w = Start(false);
  const struct {
    const char* name;
    fw::Timer* timer;
    int period;
  } timers[] = {
      {"tmrMouseMove", w.tmrMouseMove, 25},
      {"tmrMouseWheel", w.tmrMouseWheel, 100},
      {"tmrStartupHideInstructions", w.tmrStartupHideInstructions, 3000},
      {"tmrPulse", w.tmrPulse, 150},
      {"tmrGameClock", w.tmrGameClock, 1500},
      {"tmrHandAnimation", w.tmrHandAnimation, 100},
      {"tmrStartupSetup", w.tmrStartupSetup, 10},
      {"tmrKeyboardScroller", w.tmrKeyboardScroller, 75},
      {"tmrCheckForSolved", w.tmrCheckForSolved, 1000},
      {"tmrSound", w.tmrSound, 250},
      {"tmrNewPuzzle", w.tmrNewPuzzle, 10},
      {"tmrSolvedAnimation", w.tmrSolvedAnimation, 33},
      {"tmrAnimLevels", w.tmrAnimLevels, 10},
      {"tmrFullscreenMouseMove", w.tmrFullscreenMouseMove, 250},
      {"tmrAnimDone", w.tmrAnimDone, 100},
      {"tmrDisableFastRender", w.tmrDisableFastRender, 250},
      {"tmrWindowResize", w.tmrWindowResize, 100},
      {"tmrUpdateLevelPreview", w.tmrUpdateLevelPreview, 0},
  };
  for (const auto& t : timers) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.timer->Period(), t.period);
    // Only the start-up step runs before the window is first shown.
    EXPECT_EQ(t.timer->Mode(), t.timer == w.tmrStartupSetup ? 1 : 0);
  }
}

}  // namespace
