// Sliding the level list in and out, and opening a level.
#include <algorithm>

#include "app/ResourceItems.h"
#include "browser/LevelBrowserMath.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "effects/PictureLimits.h"
#include "framework/Clock.h"
#include "app/GameWindow.h"
#include "records/LevelManager.h"

namespace {

// The slide's present step between the closed and the open layout of the
// window's present size. The ends are taken at every step, not at the start,
// so a slide that the window's resize meets ends where a slide at the new
// size would.
LevelBrowser::SlideFrame LevelListSlideFrame(const winGame& w) {
  const AnimationTimer& t = *w.tmrAnimLevels;
  return LevelBrowser::SlideStep(t.AnimOut, t.AnimEndTick - fw::Ticks(), t.AnimDuration,
                                 LevelBrowser::ClosedBrowserLeft(w.Width()),
                                 LevelBrowser::OpenBrowserLeft(w.Width(), w.cLevelsContainer->Width()),
                                 LevelBrowser::kClosedGameLeft, LevelBrowser::OpenGameLeft(w.cGameContainer->Width()));
}

}  // namespace

void winGame::ToggleLevelList() {
  // One slide at a time: a request during a slide (or its 100 ms tail) is
  // dropped, also when something else has cleared the animation flag while
  // the slide still runs, so the panels never stop half-way.
  if (bAnimating || tmrAnimLevels->Mode() != 0) return;
  bAnimating = true;
  if (tmrGameClock->Mode() != 0) GameClockPause();

  const bool opening = !cLevelsContainer->VisibleSetting();
  if (opening && cLevelSelector->ItemCount() == 0) LoadLevels();

  AnimationTimer& t = *tmrAnimLevels;
  t.AnimOut = opening;
  t.AnimDuration = LevelBrowser::kSlideTicks;
  t.AnimEndTick = fw::Ticks() + t.AnimDuration;
  cLevelsContainer->SetHeight(Height() - cLevelsContainer->Top() - 5);
  t.SetMode(2);
}

void winGame::ShowLevelList() {
  if (!cLevelsContainer->VisibleSetting()) ToggleLevelList();
}

void winGame::PlaceLevelListPanels() {
  if (tmrAnimLevels->Mode() != 0) {
    const LevelBrowser::SlideFrame f = LevelListSlideFrame(*this);
    cLevelsContainer->SetLeft(f.levelsLeft);
    cGameContainer->SetLeft(f.gameLeft);
  } else if (cLevelsContainer->VisibleSetting()) {
    // The locks keep the list centred; the hidden game area, which they
    // widen, goes on lying beyond the left edge.
    cLevelsContainer->SetLeft(LevelBrowser::OpenBrowserLeft(Width(), cLevelsContainer->Width()));
    cGameContainer->SetLeft(LevelBrowser::OpenGameLeft(cGameContainer->Width()));
  }
}

void winGame::tmrAnimLevels_Action() {
  AnimationTimer& t = *tmrAnimLevels;
  const LevelBrowser::SlideFrame f = LevelListSlideFrame(*this);
  cLevelsContainer->SetLeft(f.levelsLeft);
  cGameContainer->SetLeft(f.gameLeft);
  if (!f.ended) {
    if (!cLevelsContainer->VisibleSetting() || !cGameContainer->VisibleSetting()) {
      cLevelsContainer->SetVisible(true);
      cGameContainer->SetVisible(true);
    }
    return;
  }

  cLevelsContainer->SetVisible(t.AnimOut);
  cGameContainer->SetVisible(!cLevelsContainer->VisibleSetting());
  Refresh(true);
  t.SetMode(0);

  // A slide overtaken by a new puzzle never takes keys again: its end is
  // reported as cut.
  const char* slide = t.AnimOut ? "list-in" : "list-out";
  if (bNewPuzzleWhenScoreAnimDone && cLevelsContainer->VisibleSetting()) {
    // A new puzzle was asked for while the browser was sliding in: it slides
    // straight out again from where it stands, and the puzzle follows that.
    bLevelListSelectNextWhenAnimationDone = false;
    bAnimating = false;
    ReportEndCut(slide);
    ToggleLevelList();
    return;
  }

  if (bNewPuzzleWhenScoreAnimDone) {
    bNewPuzzleWhenScoreAnimDone = false;
    ReportEndCut(slide);
    tmrNewPuzzle->SetPeriod(100);
    tmrNewPuzzle->SetMode(1);
    // The held puzzle's own slide-in takes the animation guard over; the
    // settle step is left out here, because firing inside that slide-in it
    // would clear the guard and let the player in half-way through it.
    bLevelListSelectNextWhenAnimationDone = false;
    return;
  }

  if (cLevelsContainer->VisibleSetting()) {
    cLevelSelector->SetFocus();
    if (bLevelListSelectNextWhenAnimationDone) cLevelSelector->SelectNext();
  }
  bLevelListSelectNextWhenAnimationDone = false;
  listSlideEnding_ = slide;
  tmrAnimDone->SetMode(1);
}

void winGame::btnLevelList_Action() {
  if (DoingAnimation()) return;
  if (cLevelsContainer->VisibleSetting())
    ToggleLevelList();
  else
    ShowLevelList();
}

void winGame::btnLevelList_NeedIcon(int32_t retinaMultiple) {
  const fw::PicturePtr source = LargeLevelSelector();
  if (!source || source->Width() < 1 || source->Height() < 1) return;
  fw::PicturePtr pic = fw::Picture::Create(source->Width(), source->Height());
  if (!pic) return;
  pic->GetGraphics().DrawPicture(source, 0, 0);
  const double s = std::min(std::max(16.0 / pic->Width(), 1.0), 16.0 / pic->Height());
  btnLevelList->SetIcon(ImagePlayUtilityLibrary::Scale(pic, s * retinaMultiple), true);
}

void winGame::cLevelSelector_Action() {
  if (DoingAnimation()) return;
  // The level comes from the selected entry itself (its key), so a level
  // list that changed length since the grid was filled cannot be read past
  // its end.
  const int32_t index = cLevelSelector->SelectedItem();
  if (index < 0 || index >= cLevelSelector->ItemCount()) return;
  const std::string key = cLevelSelector->Item[index].data;
  ToggleLevelList();
  PuzzleObject p;
  LevelManager::SetFromKey(p, key);
  // Rendered once at full size, which leaves its gradient layers in the
  // picture cache for the slide-in; bounded like the board's pictures, so it
  // neither makes nor reads a layer larger than the screens show.
  p.LargestSide = PictureLimits::LargestSquare(RetinaMultiple());
  (void)p.Image();
  NewPuzzle(false, p.ToString());
}
