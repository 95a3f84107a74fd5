// Drawing the board and the piece, and the info line.
#include <string>

#include "app/GameWindow.h"
#include "effects/FillRectPlusModule.h"
#include "effects/GlobalMethods.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/PictureLimits.h"
#include "effects/RetinaSupport.h"
#include "framework/Core.h"
#include "framework/Random.h"
#include "play/BoardVeil.h"
#include "records/AchievementManager.h"
#include "records/LevelManager.h"
#include "records/Preferences.h"

namespace {

// A text with its drop shadow: black one unit lower, then the colour.
void ShadowedString(fw::Graphics& g, const std::string& text, double x, double y, fw::Color colour) {
  g.ForeColor = 0x000000;
  g.DrawString(text, x, y + 1);
  g.ForeColor = colour;
  // ForeColor is left at the text colour on return.
  g.DrawString(text, x, y);
}

}  // namespace

// With g given, draws into it; with g null, draws onto the board control's own graphics and does
// nothing while an animation runs. A null g during a resize, or while a drag, wheel or key timer
// runs, switches the puzzle to low resolution and starts tmrDisableFastRender; noFastRender skips
// that switch.
void winGame::DrawGameBoard(fw::Graphics* g, bool noFastRender) {
  if (!g && DoingAnimation()) return;
  if (!pBoardPuzzle) return;
  if (!g && !noFastRender &&
      (bResizing || tmrKeyboardScroller->Mode() > 0 || tmrMouseMove->Mode() > 0 || tmrMouseWheel->Mode() > 0)) {
    pBoardPuzzle->SetNoHighRes(true);
    tmrDisableFastRender->SetMode(2);
  }
  if (g) {
    DrawBoardInto(*g);
    return;
  }
  if (auto own = cGameBoard->Graphics()) DrawBoardInto(*own);
}

// Running or solved boards drop the blur and the cached paused look, so the next pause builds both
// from the image as it is then.
void winGame::DrawBoardInto(fw::Graphics& g) {
  bool paused = isGamePaused();
  if (!paused || bIsPuzzleSolved) {
    pBoardBlur.reset();
    pausedLook_.reset();
    DrawBoardLook(g, paused);
    return;
  }
  if (!pBoardBlur) {
    // A new blur makes the cached look stale, since that look was drawn from the previous blur.
    pBoardBlur = ImagePlayEffectsLibrary::Blur(pBoardPuzzle->Image(), 10, 2);
    pausedLook_.reset();
  }
  // The hint arrow moves: a board that shows it is drawn afresh.
  if (tmrHandAnimation->Mode() != 0) {
    DrawBoardLook(g, paused);
    return;
  }
  // Drawn once per pause and size at the device pixels of g (ten device
  // pixels are then ten pixels of the picture), then copied.
  // Beyond the screens' size the look is drawn at that size and stretched.
  int32_t rm = RetinaSupport::GetRetinaMultiple(g);
  // Example: a 300 by 200 context at multiple 2 asks FitScreens for 600 by 400; whatever size it
  // returns is what the cache is compared against below.
  const PictureLimits::Size look = PictureLimits::FitScreens(g.Width() * rm, g.Height() * rm, rm);
  int32_t pw = look.width;
  int32_t ph = look.height;
  // The look is redrawn only when its size differs; every other paint during the same pause reuses
  // it.
  if (!pausedLook_ || pausedLook_->Width() != pw || pausedLook_->Height() != ph) {
    pausedLook_ = fw::Picture::Create(pw, ph);
    if (pausedLook_) DrawBoardLook(pausedLook_->GetGraphics(), paused);
  }
  // A failed picture creation falls back to drawing straight into g.
  if (!pausedLook_) {
    DrawBoardLook(g, paused);
    return;
  }
  g.AntiAlias = false;
  g.DrawPicture(pausedLook_, 0, 0, g.Width(), g.Height(), 0, 0, pw, ph, false);
}

void winGame::DrawBoardLook(fw::Graphics& g, bool paused) {
  // Only a paused, unsolved board shows the blur; a solved board stays sharp although its clock is
  // stopped.
  fw::PicturePtr pic = paused && !bIsPuzzleSolved ? pBoardBlur : pBoardPuzzle->Image();
  int32_t rm = RetinaSupport::GetRetinaMultiple(g);
  int32_t w = g.Width();
  int32_t h = g.Height();

  g.AntiAlias = false;
  // The image is stretched over the whole context; with no image, only the frame and any arrow are
  // drawn.
  if (pic) g.DrawPicture(pic, 0, 0, w, h, 0, 0, pic->Width(), pic->Height());
  if (tmrHandAnimation->Mode() != 0) DrawHintArrow(&g);
  g.PenWidth = 1;
  g.PenHeight = 1;
  g.ForeColor = 0xFFFFFF;
  g.DrawRect(0, 0, w, h);
  // Past this point the board is paused or solved: a 30 percent black veil, then the headline and
  // detail texts.
  if (!paused) return;

  FillRectPlusModule::FillRectPlusSetup(0x000000, 0.3);
  FillRectPlusModule::FillRectPlus(g, 0, 0, w, h);

  bool solved = IsPuzzleSolved();
  bool levelMode = fw::TextEquals(Preferences::GameMode, "level");
  std::string headline;
  if (solved) {
    // Zero means no phrase yet: one is drawn from 1 to the count (1 to 7, or 1 to 3 with a
    // highscore) and kept, so redraws of the same win show the same phrase.
    if (iWinPhrase == 0) {
      fw::Random random;
      iWinPhrase = random.InRange(1, BoardVeil::WinPhraseCount(IsHighscore));
    }
    headline = BoardVeil::WinPhrase(iWinPhrase, IsHighscore);
  } else {
    headline = "Paused";
  }
  g.TextFont = "Impact";
  g.TextSize = BoardVeil::HeadlineSize(w, h, solved);
  g.Bold = false;
  g.Italic = false;
  g.AntiAlias = true;
  // The free look-alike of the heavy condensed face is wider than the face
  // the sizes were chosen for: a phrase that would run past the board's
  // edges is set smaller, so it stays whole.
  double headWidth = g.StringWidth(headline);
  // Example: w 400 gives a limit of 376; a 470-wide headline scales the size by 376/470, which is
  // 0.8, and is then measured again for centring. The positive-width test keeps the division from
  // dividing by zero.
  if (headWidth > w * 0.94 && headWidth > 0) {
    g.TextSize = g.TextSize * (w * 0.94) / headWidth;
    headWidth = g.StringWidth(headline);
  }
  int32_t x = BoardVeil::CentredLeft(w, headWidth);
  double headAscent = g.TextAscent();
  double headHeight = g.TextHeight();
  // y is kept, because the resume line below is placed from it.
  int32_t y = BoardVeil::HeadlineBaseline(h, headHeight, headAscent, rm, solved, levelMode);
  ShadowedString(g, headline, x, y, 0xFFFFFF);

  g.TextFont = "Helvetica";
  g.TextSize = BoardVeil::DetailSize(w, h);
  if (solved) {
    // Outside level mode, a solved board shows only its headline.
    if (!levelMode) return;
    // c is the centre line: values start at it, labels end at it, and the labels' trailing spaces
    // leave the gap.
    int32_t c = fw::Int(w / 2.0);
    int32_t y1 = BoardVeil::RatingRowBaseline(h, g.TextAscent(), rm);
    std::string stars = AchievementManager::GetRatingText(LevelManager::GetKey(pBoardPuzzle->ToString()));
    ShadowedString(g, stars, c, y1, 0xFFFFFF);
    ShadowedString(g, "Rating  ", BoardVeil::LabelLeft(c, g.StringWidth("Rating  ")), y1, 0xFFFFFF);
    int32_t y2 = BoardVeil::TimeRowBaseline(y1, g.TextHeight(), g.TextAscent());
    ShadowedString(g, GlobalMethods::TicksToTime(pBoardPuzzle->GameTimeTotal()), c, y2, 0xFFFFFF);
    ShadowedString(g, "Time  ", BoardVeil::LabelLeft(c, g.StringWidth("Time  ")), y2, 0xFFFFFF);
    return;
  }
  const std::string resume = "Click to Resume";
  int32_t rx = BoardVeil::CentredLeft(w, g.StringWidth(resume));
  int32_t ry = BoardVeil::ResumeBaseline(y, headAscent, headHeight, g.TextAscent(), rm);
  ShadowedString(g, resume, rx, ry, 0xCCCCCC);
}

void winGame::cGameBoard_Paint(fw::Graphics& g) {
  gameBoard_RetinaMultiple = RetinaSupport::GetRetinaMultiple(g);
  if (pBoardPuzzle) {
    pBoardPuzzle->MaximumResolution = cGameBoard->Width() * gameBoard_RetinaMultiple;
    pBoardPuzzle->LargestSide = PictureLimits::LargestSquare(gameBoard_RetinaMultiple);
  }
  DrawGameBoard(&g, false);
}

void winGame::cCurrentPiece_Paint(fw::Graphics& g) {
  if (!pPiecePuzzle) return;
  pPiecePuzzle->LargestSide = PictureLimits::LargestSquare(RetinaSupport::GetRetinaMultiple(g));
  int32_t w = g.Width();
  int32_t h = g.Height();
  g.AntiAlias = false;
  fw::PicturePtr pic = pPiecePuzzle->Image();
  if (pic) g.DrawPicture(pic, 0, 0, w, h, 0, 0, pic->Width(), pic->Height());
  g.ForeColor = 0xBFBFBF;
  g.PenWidth = 1;
  g.PenHeight = 1;
  g.DrawRect(0, 0, w, h);
  if (isGamePaused()) {
    FillRectPlusModule::FillRectPlusSetup(0x000000, 0.35);
    FillRectPlusModule::FillRectPlus(g, 0, 0, w, h);
  }
}

void winGame::UpdateInfo() {
  if (!pBoardPuzzle) return;
  // The debug text is built only when its panel shows and a piece exists; the time line below is
  // refreshed either way.
  if (stDebug->Visible() && pPiecePuzzle) {
    auto n = [](int64_t v) { return std::to_string(v); };
    const PuzzleObject& p = *pPiecePuzzle;
    const PuzzleObject& b = *pBoardPuzzle;
    std::string eol = "\n";
    std::string text = "Piece:" + eol + "X: " + n(p.SlideHorizontal()) + ", Y: " + n(p.SlideVertical()) +
                       ", Hue: " + n(p.HueShift()) + eol + "X: " + n(p.SlideHorizontalDisplayed()) +
                       ", Y: " + n(p.SlideVerticalDisplayed()) + eol + "Board:" + eol + "X: " +
                       n(b.SlideHorizontal()) + ", Y: " + n(b.SlideVertical()) + ", Hue: " + n(b.HueShift()) + eol +
                       "X: " + n(b.SlideHorizontalDisplayed()) + ", Y: " + n(b.SlideVerticalDisplayed()) + eol +
                       "Distance: " + n(fw::Int(b.DistanceTraveled));
    stDebug->SetText(text);
  }
  std::string t = pBoardPuzzle->GameTimeLength();
  // Set only when it changes, since each game-clock tick calls this.
  if (stInfo->Text() != t) stInfo->SetText(t);
}
