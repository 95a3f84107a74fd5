// A window larger than every screen (the window manager may give any size):
// no picture the game makes is larger than the largest screen shows, and the
// board still fills its area, drawn from a picture of that size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/BoardLayout.h"
#include "support/GameWindowFixture.h"
#include "effects/PictureLimits.h"
#include "framework/headless/Input.h"
#include "play/play_test_support.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/RenderRules.h"

namespace {

class OversizeWindowTest : public GameWindowTest {
 protected:
  // Every picture of the window and its board puzzle that is held now.
  std::vector<std::pair<std::string, fw::PicturePtr>> HeldPictures(winGame& w) {
    std::vector<std::pair<std::string, fw::PicturePtr>> held = {
        {"backdrop", WinGameAccess::pBack(w)},
        {"beam", WinGameAccess::pBackGameHighlight(w)},
        {"board", w.pBoardPuzzle->Image()},
        {"blurred board", WinGameAccess::pBoardBlur(w)},
        {"paused look", WinGameAccess::pausedLook(w)},
        {"cross-fade", WinGameAccess::pCrossFadeTemp(w)},
        {"instructions", WinGameAccess::pInstructions(w)},
    };
    for (size_t i = 0; i < w.pBoardPuzzle->pCache.size(); ++i)
      held.emplace_back("board layer " + w.pBoardPuzzle->sCacheKey[i], w.pBoardPuzzle->pCache[i]);
    return held;
  }

  void ExpectWithin(winGame& w, int maxWidth, int maxHeight, const std::string& when) {
    for (auto& [name, pic] : HeldPictures(w)) {
      if (!pic) continue;
      EXPECT_LE(pic->Width(), maxWidth) << name << ", " << when;
      EXPECT_LE(pic->Height(), maxHeight) << name << ", " << when;
    }
  }
};

TEST_F(OversizeWindowTest, PicturesStayWithinTheLargestScreenAndTheBoardFillsItsArea) {
  fw::ScreenInfo small{0, 0, 640, 480, 0, 0, 640, 480};
  fw::ScreenInfo larger{640, 0, 800, 600, 640, 0, 800, 600};
  // A third, as large, so that the screens together reach to 2000 x 1500 and
  // the whole window stays in its backing surface for the frames below.
  fw::ScreenInfo third{1200, 900, 800, 600, 1200, 900, 800, 600};
  hb.SetScreens({small, larger, third});
  winGame& w = Start();
  CloseLaunchInstructions(w);
  // Larger than both screens together, as a window manager may make it.
  w.DispatchResized(2000, 1500);
  hb.Advance(1500);
  hb.RunPending();
  ASSERT_EQ(w.Width(), 2000);
  ASSERT_GT(w.cGameBoard->Width(), 800) << "the board's area is beyond the screens";

  ExpectWithin(w, 800, 600, "after the resize");
  EXPECT_TRUE(FrameShowsBoard(hb.LastFrame(w), w)) << "the board fills its area";
  // A drag over the board: low resolution while it lasts, then the full one.
  const int bx = w.cGameBoard->Left() + 100, by = w.cGameBoard->Top() + 100;
  fw::headless::SendDrag(w, bx, by, bx + 300, by + 200, 8);
  hb.Advance(3000);
  hb.RunPending();
  ExpectWithin(w, 800, 600, "after a drag");
  // A board asked for at more than that (a stored resolution, or the
  // controller's cap for the board's area) is rendered at that.
  w.pBoardPuzzle->SetWidth(1600);
  w.pBoardPuzzle->SetHeight(1600);
  w.Refresh(true);
  hb.RunPending();
  fw::PicturePtr board = w.pBoardPuzzle->Image();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->Width(), 600) << "the largest square the largest screen shows";
  EXPECT_TRUE(FrameShowsBoard(hb.LastFrame(w), w)) << "the board fills its area";
  const fw::PicturePtr back = WinGameAccess::pBack(w);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 800);
  EXPECT_EQ(back->Height(), 600);

  // Paused: the blurred board and its drawn look.
  ASSERT_TRUE(fw::headless::SendKey(w, "p"));
  hb.Advance(100);
  hb.RunPending();
  ASSERT_NE(WinGameAccess::pausedLook(w), nullptr);
  ExpectWithin(w, 800, 600, "paused");
  ASSERT_TRUE(fw::headless::SendKey(w, "p"));
  hb.Advance(100);

  // A turn of the colours fades from a picture of the board.
  w.CrossFadeSetup();
  ASSERT_NE(WinGameAccess::pCrossFadeTemp(w), nullptr);
  ExpectWithin(w, 800, 600, "cross-fade");
  w.CrossFadeAnimate();
  hb.Advance(500);

  // A new puzzle slides in; then the instructions open over the window.
  ASSERT_TRUE(fw::headless::SendKey(w, "n"));
  hb.Advance(1500);
  ASSERT_TRUE(fw::headless::SendKey(w, "i"));
  hb.Advance(1500);
  ASSERT_NE(WinGameAccess::pInstructions(w), nullptr);
  ExpectWithin(w, 800, 600, "new puzzle and instructions");
  ASSERT_TRUE(fw::headless::SendKey(w, "i"));
  hb.Advance(1500);
  hb.RunPending();
  EXPECT_TRUE(FrameShowsBoard(hb.LastFrame(w), w)) << "the board fills its area after a new puzzle";

  // The level list: its grid, larger than the screens, is drawn straight
  // into the window (its empty end shows the grid's background).
  ASSERT_TRUE(fw::headless::SendKey(w, "l"));
  hb.Advance(3000);
  hb.RunPending();
  ASSERT_TRUE(w.cLevelSelector->Visible());
  const fw::Rect grid = w.cLevelSelector->Bounds();
  ASSERT_GT(grid.Width, 800);
  fw::PicturePtr frame = hb.LastFrame(w);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Surface().Pixel(grid.Left + grid.Width - 10, grid.Top + grid.Height - 10), 0x1F1F1Fu);
  ExpectWithin(w, 800, 600, "level list");
  EXPECT_EQ(w.cLevelSelector->BufferPicture(), nullptr) << "no picture of the grid's size";
  ASSERT_TRUE(fw::headless::SendKey(w, "\x1B"));
  hb.Advance(3000);

  // Back within the screens, pictures follow the window again.
  w.DispatchResized(700, 520);
  hb.Advance(1500);
  hb.RunPending();
  EXPECT_EQ(WinGameAccess::pBack(w)->Width(), 700);
  EXPECT_EQ(WinGameAccess::pBack(w)->Height(), 520);
  EXPECT_TRUE(FrameShowsBoard(hb.LastFrame(w), w));
}

// The board, the piece and a level chosen from the list draw no layer
// larger than the largest screen shows, so none is stored either: the
// index and the files of the cache stay within it.
TEST_F(OversizeWindowTest, NoLayerIsStoredLargerThanTheLargestScreen) {
  hb.SetScreens({fw::ScreenInfo{0, 0, 320, 240, 0, 0, 320, 240}});
  winGame& w = Start();
  CloseLaunchInstructions(w);
  hb.Advance(1500);
  ASSERT_TRUE(fw::headless::SendKey(w, "n"));
  hb.Advance(1500);
  w.btnLevelList_Action();
  // The slide, then the previews drawn into the list.
  for (int i = 0; i < 100 && WinGameAccess::DoingAnimation(w); ++i) hb.Advance(100);
  ASSERT_TRUE(w.cLevelsContainer->Visible());
  ASSERT_GT(w.cLevelSelector->ItemCount(), 0);
  w.cLevelSelector->SetSelectedItem(0);  // the first level, open to every player
  w.cLevelSelector_Action();
  ASSERT_TRUE(w.bNewPuzzleWhenScoreAnimDone) << "the level was taken";
  hb.Advance(3000);
  hb.RunPending();
  CacheFileWriter::Flush();

  ASSERT_FALSE(CacheModule::IndexEntries().empty());
  for (const CacheModule::IndexEntry& e : CacheModule::IndexEntries())
    for (int32_t width : e.widths.item) EXPECT_LE(width, 240) << e.key;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CacheFolder())) {
    const fw::PictureHeader header = fw::Picture::ReadHeader(entry.path());
    if (header.format == fw::PictureHeader::kNone) continue;
    ++files;
    EXPECT_LE(header.width, 240) << entry.path().filename();
  }
  EXPECT_GT(files, 3);
}

TEST_F(OversizeWindowTest, ScreensAndRetinaMultipleSetTheLimit) {
  fw::ScreenInfo wide{0, 0, 1920, 1080, 0, 0, 1920, 1080};
  fw::ScreenInfo tall{1920, 0, 1080, 1920, 1920, 0, 1080, 1920};
  fw::ScreenInfo small{0, 1080, 1024, 768, 0, 1080, 1024, 768};
  hb.SetScreens({small, wide});
  EXPECT_EQ(PictureLimits::LargestScreen(1), (PictureLimits::Size{1920, 1080}));
  EXPECT_EQ(PictureLimits::LargestScreen(2), (PictureLimits::Size{3840, 2160}));
  EXPECT_EQ(PictureLimits::LargestSquare(1), 1080);
  hb.SetScreens({wide, tall});
  EXPECT_EQ(PictureLimits::LargestScreen(0), (PictureLimits::Size{1920, 1080})) << "the first of equals, multiple 1";
}

TEST(PictureLimitsFit, ScalesDownKeepingProportionsAndNeverUp) {
  struct Case {
    int w, h;
    PictureLimits::Size limit, fit;
  };
  const Case cases[] = {
      {800, 600, {1920, 1080}, {800, 600}},      // fits: unchanged
      {1920, 1080, {1920, 1080}, {1920, 1080}},  // exactly the screen
      {16000, 12000, {1920, 1080}, {1440, 1080}},
      {12000, 16000, {1920, 1080}, {810, 1080}},
      {4000, 1000, {1920, 1080}, {1920, 480}},
      {11959, 11959, {1920, 1080}, {1080, 1080}},
      {100000, 1, {1920, 1080}, {1920, 1}},      // never below one pixel
      {0, 500, {1920, 1080}, {0, 500}},          // no picture is made of it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureLimits::Fit(c.w, c.h, c.limit), c.fit) << c.w << " x " << c.h;
  }
}

TEST(PictureLimitsFit, TheBoardsResolutionCapNeverPassesTheLargestSide) {
  EXPECT_EQ(RenderRules::ResolutionCap(1039, 1080), 1080);
  EXPECT_EQ(RenderRules::ResolutionCap(700, 1080), 900);
  EXPECT_EQ(RenderRules::ResolutionCap(11959, 0), 12100) << "no bound given";
  RenderRules::ResolutionInput in;
  in.width = 800;
  in.maximumResolution = 11959;
  in.largestSide = 1080;
  EXPECT_EQ(RenderRules::ChooseResolution(in).size, 1080);
}

}  // namespace
