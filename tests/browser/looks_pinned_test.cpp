// The looks of the level browser and the overlays, pixel by pixel at
// retina multiples 1 and 2: the level panel's card, the pill behind the
// game-type tiles and the sound slider, the instructions picture and its
// close mark, and the sizes the top-row buttons fit their icons to.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/DeviceSurface.h"
#include "support/GameWindowFixture.h"
#include "app/ResourceItems.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/ImagePlayUtilityLibrary.h"
#include "effects/RetinaSupport.h"
#include "records/Preferences.h"

namespace {

namespace hl = fw::headless;

uint32_t Rgb(const fw::PicturePtr& p, int x, int y) { return p->Surface().Pixel(x, y) & 0xFFFFFF; }

// A canvas of w x h points at a retina multiple, filled with one colour,
// to draw the expected look through the framework's own primitives.
using Reference = test_support::DeviceSurface;

class LooksTest : public GameWindowTest {
 protected:
  winGame& StartAt(int rm) {
    hb.SetRetinaMultiple(rm);
    winGame& w = Start();
    CloseLaunchInstructions(w);
    hb.Advance(50);
    return w;
  }
  // Started at the multiple, with the sound slider opened by a click.
  winGame& StartWithSoundSliderAt(int rm) {
    winGame& w = StartAt(rm);
    hl::SendClick(w, w.btnSound->Left() + 15, w.btnSound->Top() + 15);
    hb.Advance(50);
    EXPECT_TRUE(w.cSound->Visible());
    return w;
  }
};

// The level panel: a card of &h1F1F1F with a one-pixel rim of &hEEEEEE and
// corners rounded with arcs of 16 points. Where the grid and the scroll bar
// leave the panel bare (its edge strips), every pixel is the card's, the
// rim's, or, outside the rounding, neither.
TEST_F(LooksTest, LevelPanelIsADarkCardWithALightRimAndCornersOfSixteen) {
  constexpr uint32_t kOutside = 0xFF00FF;
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    winGame& w = StartAt(rm);
    w.btnLevelList_Action();
    hb.Advance(1500);
    ASSERT_TRUE(w.cLevelListContainer->Visible());
    w.cLevelListContainer->Refresh();
    hb.RunPending();
    const fw::PicturePtr frame = hb.LastFrame(w);
    ASSERT_NE(frame, nullptr);
    const fw::Rect p = w.cLevelListContainer->Bounds();
    Reference ref(p.Width, p.Height, rm, kOutside);
    ref.g().ForeColor = 0x1F1F1F;
    ref.g().FillRoundRect(0, 0, p.Width, p.Height, 16, 16);
    ref.g().ForeColor = 0xEEEEEE;
    ref.g().DrawRoundRect(0, 0, p.Width, p.Height, 16, 16);
    int card = 0, rim = 0, outside = 0;
    auto check = [&](int dx, int dy) {  // device pixels inside the panel
      const uint32_t want = ref.Pixel(dx, dy);
      const uint32_t got = Rgb(frame, p.Left * rm + dx, p.Top * rm + dy);
      if (want == 0x1F1F1F || want == 0xEEEEEE) {
        EXPECT_EQ(got, want) << dx << "," << dy;
        (want == 0x1F1F1F ? card : rim)++;
      } else if (want == kOutside) {
        EXPECT_NE(got, 0x1F1F1Fu) << dx << "," << dy;
        EXPECT_NE(got, 0xEEEEEEu) << dx << "," << dy;
        ++outside;
      }
    };
    // The bare strips: left of the grid, above it, below it, right of the
    // scroll bar.
    const int left = (w.cLevelSelector->Left() - p.Left) * rm;
    const int top = (w.cLevelSelector->Top() - p.Top) * rm;
    const int bottom = (p.Top + p.Height - w.cLevelSelector->Top() - w.cLevelSelector->Height()) * rm;
    const int right = (p.Left + p.Width - w.scrLevel->Left() - w.scrLevel->Width()) * rm;
    const int W = p.Width * rm, H = p.Height * rm;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < left; ++x) check(x, y);
      for (int x = W - right; x < W; ++x) check(x, y);
    }
    for (int x = left; x < W - right; ++x) {
      for (int y = 0; y < top; ++y) check(x, y);
      for (int y = H - bottom; y < H; ++y) check(x, y);
    }
    EXPECT_GT(card, 100);
    EXPECT_GT(rim, 100);
    EXPECT_GT(outside, 4 * rm * rm);
    Restart();
  }
}

// The pill behind the game-type tiles (76 x 26, built once at multiple 1)
// and behind the sound slider (110 x 26 points, at the device size): a
// light upper and a dark lower gradient, a black outline with a &h5A5A5A
// line at the bottom, and corners cut with arcs of 8 points.
TEST_F(LooksTest, PillsHaveTheirGradientsOutlinesAndCorners) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    winGame& w = StartWithSoundSliderAt(rm);
    ASSERT_TRUE(w.cSound->Visible());
    struct Pill {
      const char* what;
      fw::PicturePtr pic;
      int width, height, m;
    };
    std::vector<Pill> pills = {{"sound slider", WinGameAccess::pSoundBackground(w), 110 * rm, 26 * rm, rm}};
    if (rm == 1) pills.push_back({"game-type selector", w.cLevels->Backdrop(), 76, 26, 1});
    for (const Pill& pill : pills) {
      SCOPED_TRACE(pill.what);
      const fw::PicturePtr& p = pill.pic;
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(p->Width(), pill.width);
      ASSERT_EQ(p->Height(), pill.height);
      const int W = pill.width, H = pill.height, m = pill.m, mid = W / 2;
      // Outlines: black along the top and both sides and above the bottom
      // line, the grey line at the very bottom.
      for (int i = 0; i < m; ++i) {
        EXPECT_EQ(Rgb(p, mid, i), 0x000000u);
        EXPECT_EQ(Rgb(p, i, H / 2), 0x000000u);
        EXPECT_EQ(Rgb(p, W - 1 - i, H / 2), 0x000000u);
        EXPECT_EQ(Rgb(p, mid, H - 2 * m + i), 0x000000u);
        EXPECT_EQ(Rgb(p, mid, H - 1 - i), 0x5A5A5Au);
      }
      // Gradients: the upper half from &h7B7B7B to &h4A4A4A, the lower
      // from &h353535 to &h292929, each as the wipe service makes it.
      const int upperHeight = H / 2;
      fw::PicturePtr upper = ImagePlayEffectsLibrary::GradientWipe(1, upperHeight, true, {0x7B7B7B, 0x4A4A4A});
      fw::PicturePtr lower = ImagePlayEffectsLibrary::GradientWipe(1, H - upperHeight, true, {0x353535, 0x292929});
      for (int y = m; y < upperHeight; ++y) EXPECT_EQ(Rgb(p, mid, y), Rgb(upper, 0, y)) << y;
      for (int y = upperHeight; y < H - 2 * m; ++y) EXPECT_EQ(Rgb(p, mid, y), Rgb(lower, 0, y - upperHeight)) << y;
      // Corners: the mask is a rounded rectangle with arcs of 8 points.
      fw::PicturePtr shape = fw::Picture::Create(W, H);
      fw::Graphics& sg = shape->Mask()->GetGraphics();
      sg.ClearRect(0, 0, W, H);
      sg.ForeColor = 0x000000;
      sg.FillRoundRect(0, 0, W, H, 8 * m, 8 * m);
      for (int y = 0; y < 8 * m; ++y)
        for (int x = 0; x < 8 * m; ++x) {
          EXPECT_EQ(p->AlphaAt(x, y), shape->AlphaAt(x, y)) << x << "," << y;
          EXPECT_EQ(p->AlphaAt(W - 1 - x, H - 1 - y), shape->AlphaAt(W - 1 - x, H - 1 - y)) << x << "," << y;
        }
    }
    Restart();
  }
}

// The sound pill reaches the screen as its picture is, one picture pixel
// per device pixel at both multiples: where the pill is opaque and no
// control lies over it, the window shows exactly the picture's pixel.
TEST_F(LooksTest, SoundPillIsShownPixelForPixel) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    winGame& w = StartWithSoundSliderAt(rm);
    ASSERT_TRUE(w.cSound->Visible());
    w.cSound->Refresh();
    hb.RunPending();
    const fw::PicturePtr frame = hb.LastFrame(w);
    const fw::PicturePtr& pill = WinGameAccess::pSoundBackground(w);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(pill, nullptr);
    const fw::Rect c = w.cSound->Bounds();
    const fw::Control* const above[] = {w.sldSound, w.btnSound};
    auto covered = [&](int dx, int dy) {
      for (const fw::Control* over : above) {
        const fw::Rect r = over->Bounds();
        const int x = c.Left + dx / rm, y = c.Top + dy / rm;
        if (x >= r.Left && x < r.Left + r.Width && y >= r.Top && y < r.Top + r.Height) return true;
      }
      return false;
    };
    int compared = 0, wrong = 0;
    for (int dy = 0; dy < c.Height * rm; ++dy)
      for (int dx = 0; dx < c.Width * rm; ++dx) {
        if (covered(dx, dy) || pill->AlphaAt(dx, dy) != 255) continue;
        ++compared;
        if (Rgb(frame, c.Left * rm + dx, c.Top * rm + dy) != Rgb(pill, dx, dy) && wrong++ < 3) {
          ADD_FAILURE() << "device pixel " << dx << "," << dy;
        }
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(compared, 200 * rm * rm);
    Restart();
  }
}

// The title band: black, as tall as the title picture plus one pixel, with
// "Tessora" (Gill Sans 320) and the version (72, bold) lettered in a
// gradient from white at the top to &h7F7F7F at the bottom. Asked for the
// height of illustration and title together, the picture is drawn at
// scale 1, so every row's lightest letter pixel is the gradient's.
TEST_F(LooksTest, InstructionsPictureHasItsTitleBandLetteringAndGradient) {
  // A screen that shows the whole picture, so it is not made smaller.
  fw::ScreenInfo large;
  large.Width = large.AvailableWidth = 2400;
  large.Height = large.AvailableHeight = 1800;
  hb.SetScreens({large});
  winGame& w = Start();
  fw::PicturePtr scratch = fw::Picture::Create(1, 1);
  fw::Graphics& sg = scratch->GetGraphics();
  sg.TextFont = "Gill Sans";
  sg.TextSize = 320;
  const int titleHeight = fw::Int(sg.TextHeight());
  const int nameWidth = fw::Int(sg.StringWidth("Tessora"));
  sg.TextSize = 72;
  sg.Bold = true;
  const std::string version =
      " " + std::to_string(fw::Application::MajorVersion()) + "." + std::to_string(fw::Application::MinorVersion()) +
      (fw::Application::BugVersion() > 0 ? "." + std::to_string(fw::Application::BugVersion()) : "");
  const int versionWidth = fw::Int(sg.StringWidth(version));
  const fw::PicturePtr visual = VisualInstructions();
  ASSERT_NE(visual, nullptr);

  w.BuildInstructionsImage(visual->Height() + titleHeight);
  const fw::PicturePtr p = WinGameAccess::pInstructions(w);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Width(), visual->Width());
  EXPECT_EQ(p->Height(), visual->Height() + titleHeight);

  const fw::PicturePtr gradient =
      ImagePlayEffectsLibrary::GradientWipe(nameWidth + versionWidth, titleHeight, true, {0xFFFFFF, 0x7F7F7F});
  const int titleLeft = fw::Int(p->Width() / 2.0 - (nameWidth + versionWidth) / 2.0);
  int lettered = 0, exact = 0;
  for (int y = 0; y < titleHeight; ++y) {
    uint32_t lightest = 0;
    for (int x = 0; x < p->Width(); ++x) lightest = std::max(lightest, Rgb(p, x, y) & 0xFF);
    if (lightest == 0) continue;
    ++lettered;
    // Rows that only edges of letters reach are darker.
    const uint32_t want = Rgb(gradient, std::max(0, -titleLeft), y) & 0xFF;
    EXPECT_LE(lightest, want) << "row " << y;
    exact += lightest == want;
  }
  EXPECT_GT(lettered, titleHeight / 3);
  EXPECT_GE(exact, lettered * 9 / 10);
  // The top row lies above every letter and the row under the title is
  // still the band's; the illustration follows whole, from its first row.
  for (int x = 0; x < p->Width(); ++x) {
    ASSERT_EQ(Rgb(p, x, 0), 0x000000u) << x;
    ASSERT_EQ(Rgb(p, x, titleHeight), 0x000000u) << x;
  }
  fw::PicturePtr art = fw::Picture::Create(visual->Width(), visual->Height());
  art->GetGraphics().DrawPicture(visual, 0, 0);
  for (int x = 0; x < p->Width(); ++x) {
    ASSERT_EQ(Rgb(p, x, titleHeight + 1), Rgb(art, x, 0)) << x;
    ASSERT_EQ(Rgb(p, x, p->Height() - 1), Rgb(art, x, visual->Height() - 2)) << x;
  }
  int artDiffering = 0;
  for (int y = titleHeight + 1; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) artDiffering += Rgb(p, x, y) != Rgb(art, x, y - titleHeight - 1);
  EXPECT_EQ(artDiffering, 0) << "the illustration row by row";
  // The lettering is centred: the version ends as far from the right as
  // "Tessora" begins from the left, give or take the letters' bearings.
  int inkLeft = p->Width(), inkRight = -1;
  for (int y = 0; y < titleHeight; ++y)
    for (int x = 0; x < p->Width(); ++x)
      if ((Rgb(p, x, y) & 0xFF) > 0x40) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
  EXPECT_NEAR(inkLeft, std::max(0, titleLeft), 12);
  EXPECT_NEAR(inkRight, std::min(p->Width() - 1, titleLeft + nameWidth + versionWidth), 12);

  // Pixel for pixel, the band is that title at its natural size, centred on
  // black: the gradient seen through "Tessora" and, on its baseline right
  // after it, the version, so a version lettered a size larger or smaller
  // shows in its letters and in where the whole title sits.
  const fw::PicturePtr title =
      ImagePlayEffectsLibrary::GradientWipe(nameWidth + versionWidth, titleHeight, true, {0xFFFFFF, 0x7F7F7F});
  ASSERT_NE(title, nullptr);
  fw::Graphics& mg = title->Mask()->GetGraphics();
  mg.ClearRect(0, 0, title->Width(), title->Height());
  mg.TextFont = "Gill Sans";
  mg.TextSize = 320;
  const double ascent = mg.TextAscent();
  mg.AntiAlias = true;
  mg.ForeColor = 0x000000;
  mg.DrawString("Tessora", 0, ascent);
  mg.Bold = true;
  mg.TextSize = 72;
  mg.DrawString(version, nameWidth, ascent);
  fw::PicturePtr band = fw::Picture::Create(p->Width(), titleHeight + 1);
  band->GetGraphics().ForeColor = 0x000000;
  band->GetGraphics().FillRect(0, 0, band->Width(), band->Height());
  band->GetGraphics().DrawPicture(title, titleLeft, 0);
  int differing = 0;
  for (int y = 0; y < band->Height(); ++y)
    for (int x = 0; x < band->Width(); ++x) differing += Rgb(p, x, y) != Rgb(band, x, y);
  EXPECT_EQ(differing, 0);
}

// At rest the overlay shows its whole picture scaled by one factor to fit
// the window's height and its width less 10, centred, its bottom on the
// window's bottom, drawn smoothly.
TEST_F(LooksTest, InstructionsOverlayShowsItsWholePictureInItsPlace) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    winGame& w = StartAt(rm);
    w.ToggleInstructions(false);
    hb.Advance(50);
    w.cInstructions->Refresh();
    hb.RunPending();
    const fw::PicturePtr frame = hb.LastFrame(w);
    const fw::PicturePtr p = WinGameAccess::pInstructions(w);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(p, nullptr);
    const int W = w.Width(), H = w.Height();
    const double s = std::min(double(H) / p->Height(), double(W - 10) / p->Width());
    const int width = fw::Int(s * p->Width()), height = fw::Int(s * p->Height());
    const int left = fw::Int(W / 2.0 - width / 2.0), top = H - height;
    Reference want(W, H, rm, 0x000000);
    want.g().AntiAlias = true;
    RetinaSupport::SetInterpolation(want.g(), fw::kInterpolationMedium);
    want.g().DrawPicture(p, left, top, width, height, 0, 0, p->Width(), p->Height());
    int off = 0;
    for (int y = top * rm; y < (top + height) * rm; ++y)
      for (int x = left * rm; x < (left + width) * rm; ++x) {
        if (x >= (W - 26) * rm && y < 27 * rm) continue;  // the close mark
        const uint32_t a = want.Pixel(x, y), b = Rgb(frame, x, y);
        for (int shift : {0, 8, 16})
          if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) ++off;
      }
    EXPECT_EQ(off, 0);
    Restart();
  }
}

// Asked for more than the largest screen shows (a window taller than the
// screens), the picture is made as large as the screen allows and holds the
// same whole: the title band over the whole illustration, as if asked for
// that height.
TEST_F(LooksTest, InstructionsPictureBeyondTheScreensHoldsTheWholePictureSmaller) {
  fw::ScreenInfo small;
  small.Width = small.AvailableWidth = 640;
  small.Height = small.AvailableHeight = 480;
  hb.SetScreens({small});
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    winGame& w = StartAt(rm);
    w.BuildInstructionsImage(rm * 1500);
    const fw::PicturePtr limited = WinGameAccess::pInstructions(w);
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(limited->Height(), rm * 480);
    w.BuildInstructionsImage(limited->Height());
    const fw::PicturePtr fitting = WinGameAccess::pInstructions(w);
    ASSERT_NE(fitting, nullptr);
    ASSERT_EQ(fitting->Height(), limited->Height());
    ASSERT_NEAR(fitting->Width(), limited->Width(), 1);
    const int width = std::min(fitting->Width(), limited->Width());
    int differing = 0;
    for (int y = 0; y < limited->Height(); ++y)
      for (int x = 0; x < width; ++x) differing += Rgb(limited, x, y) != Rgb(fitting, x, y);
    EXPECT_EQ(differing, 0);
    Restart();
  }
}

// The picture is built for the window's height plus 10 at the device
// multiple, built anew when the window grows taller, kept when its height
// stays or shrinks; the close mark sits 25 points from the right and 6 from
// the top.
TEST_F(LooksTest, InstructionsPictureFollowsATallerWindowAndShowsTheCloseMark) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    winGame& w = StartAt(rm);
    w.ToggleInstructions(false);
    hb.Advance(50);
    ASSERT_TRUE(w.cInstructions->Visible());
    ASSERT_NE(WinGameAccess::pInstructions(w), nullptr);
    EXPECT_EQ(WinGameAccess::pInstructions(w)->Height(), rm * (471 + 10));
    const fw::PicturePtr opened = WinGameAccess::pInstructions(w);
    w.cInstructions->Refresh();
    hb.RunPending();
    EXPECT_EQ(WinGameAccess::pInstructions(w), opened) << "a repaint at the same height draws the same picture";

    hl::UserResize(w, 587, 531);
    hb.Advance(50);
    w.cInstructions->Refresh();
    hb.RunPending();
    const fw::PicturePtr taller = WinGameAccess::pInstructions(w);
    ASSERT_NE(taller, nullptr);
    EXPECT_EQ(taller->Height(), rm * (531 + 10));
    hl::UserResize(w, 587, 471);
    hb.Advance(50);
    w.cInstructions->Refresh();
    hb.RunPending();
    EXPECT_EQ(WinGameAccess::pInstructions(w), taller) << "a taller picture stays";

    // The close mark over the black top of the overlay.
    const fw::PicturePtr frame = hb.LastFrame(w);
    ASSERT_NE(frame, nullptr);
    Reference mark(20, 20, rm, 0x000000);
    mark.g().DrawPicture(InstructionsClose(), 0, 0, 20, 20, 0, 0, InstructionsClose()->Width(),
                         InstructionsClose()->Height());
    const int left = (w.Width() - 25) * rm, top = 6 * rm;
    int marked = 0, off = 0;
    for (int y = 0; y < 20 * rm; ++y)
      for (int x = 0; x < 20 * rm; ++x) {
        const uint32_t want = mark.Pixel(x, y), got = Rgb(frame, left + x, top + y);
        if (want != 0) ++marked;
        for (int shift : {0, 8, 16})
          if (std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) > 24) ++off;
      }
    EXPECT_GT(marked, 20 * rm * rm);
    EXPECT_LE(off, 2 * rm * rm);
    Restart();
  }
}

std::vector<uint32_t> Pixels(const fw::PicturePtr& p) {
  std::vector<uint32_t> out;
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) out.push_back(p->Surface().Pixel(x, y) & 0xFFFFFF);
  return out;
}

// The level-list, info and sound buttons scale their pictures to fit 16,
// 15 and 15 points, at the device multiple.
TEST_F(LooksTest, TopRowButtonsFitTheirIconsToTheirSizes) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    winGame& w = StartAt(rm);
    Preferences::SoundVolume = 80;
    const struct {
      const char* what;
      cButtonBlack* button;
      fw::PicturePtr picture;
      double fit;
      void (winGame::*needIcon)(int32_t);
    } buttons[] = {
        {"level list", w.btnLevelList, LargeLevelSelector(), 16, &winGame::btnLevelList_NeedIcon},
        {"info", w.btnInfo, HelpImage(), 15, &winGame::btnInfo_NeedIcon},
        {"sound", w.btnSound, LargeVolumeHigh(), 15, &winGame::btnSound_NeedIcon},
    };
    for (const auto& b : buttons) {
      SCOPED_TRACE(b.what);
      ASSERT_NE(b.picture, nullptr);
      (w.*b.needIcon)(rm);
      b.button->Render();
      const std::vector<uint32_t> got = Pixels(b.button->pBuffer);
      // The same button with the icon the fit gives.
      const double f = std::min(std::max(b.fit / b.picture->Width(), 1.0), b.fit / b.picture->Height());
      b.button->SetIcon(ImagePlayUtilityLibrary::Scale(ImagePlayUtilityLibrary::CopyPicture(b.picture), f * rm), true);
      b.button->Render();
      EXPECT_TRUE(got == Pixels(b.button->pBuffer));
    }
    Restart();
  }
}

// The slider's wedge and the level icon are made at device pixels and
// shown one picture pixel per device pixel, at both multiples.
TEST_F(LooksTest, SliderAndLevelIconShowTheirPicturesPixelForPixel) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    winGame& w = StartAt(rm);
    Preferences::SoundVolume = 50;
    hl::SendClick(w, w.btnSound->Left() + 15, w.btnSound->Top() + 15);
    w.cLevelIcon->SetVisible(true);
    w.cLevelIcon->Refresh();
    hb.Advance(50);
    const struct {
      const char* what;
      fw::Control* canvas;
      fw::PicturePtr picture;
    } shown[] = {
        {"slider", w.sldSound, WinGameAccess::pSoundSliderBuffer(w)},
        {"level icon", w.cLevelIcon, WinGameAccess::pLevelIcon(w)},
    };
    const fw::PicturePtr frame = hb.LastFrame(w);
    ASSERT_NE(frame, nullptr);
    for (const auto& s : shown) {
      SCOPED_TRACE(s.what);
      ASSERT_NE(s.picture, nullptr);
      ASSERT_EQ(s.picture->Width(), s.canvas->Width() * rm);
      int opaque = 0, different = 0;
      for (int y = 0; y < s.picture->Height(); ++y)
        for (int x = 0; x < s.picture->Width(); ++x) {
          if (s.picture->AlphaAt(x, y) != 255) continue;
          ++opaque;
          different += Rgb(frame, s.canvas->Left() * rm + x, s.canvas->Top() * rm + y) != Rgb(s.picture, x, y);
        }
      EXPECT_GT(opaque, 20 * rm * rm);
      EXPECT_EQ(different, 0);
    }
    Restart();
  }
}

}  // namespace
