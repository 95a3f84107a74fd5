// The sound-volume slider: opening and closing its panel, the volume from the
// pointer, the button's icon, and the volume reaching the sounds played.
#include <gtest/gtest.h>

#include "support/GameWindowFixture.h"
#include "browser/GameSounds.h"
#include "browser/OverlayGeometry.h"

namespace {

using fw::headless::HeadlessBackend;

class GameSoundsTest : public ::testing::Test {
 protected:
  GameSoundsTest() : hb(fw::headless::Install()) {}
  ~GameSoundsTest() override {
    Preferences::SoundVolume = 0;
    fw::SetBackend(nullptr);
  }
  HeadlessBackend& hb;
};

}  // namespace

// The volume setting reaches the sound just before it plays; a stored value
// out of range is kept within 0 to 100, and silence plays nothing at all.
TEST_F(GameSoundsTest, EachPlayTakesTheVolumeSetting) {
  SoundPtr flip = FlipPiece();
  ASSERT_NE(flip, nullptr);
  struct Case {
    int32_t setting;
    bool played;
    int volume;
  } cases[] = {{12, true, 12}, {100, true, 100}, {1, true, 1}, {0, false, 0}, {-5, false, 0}, {250, true, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    hb.SoundsPlayed.clear();
    Preferences::SoundVolume = c.setting;
    EXPECT_EQ(PlaySound(flip), c.played);
    ASSERT_EQ(hb.SoundsPlayed.size(), c.played ? 1u : 0u);
    if (c.played) {
      EXPECT_EQ(hb.SoundsPlayed[0].File.filename(), "FlipPiece.mp3");
      EXPECT_EQ(hb.SoundsPlayed[0].Volume, c.volume);
    }
    EXPECT_EQ(flip->Volume(), c.volume);
  }
  hb.SoundsPlayed.clear();
  Preferences::SoundVolume = 50;
  EXPECT_FALSE(PlaySound(nullptr));
  EXPECT_TRUE(hb.SoundsPlayed.empty());
}

namespace {

namespace hl = fw::headless;

class SoundSliderTest : public GameWindowTest {
 protected:
  // Launched, the overlay closed, the volume at 12, nothing played yet.
  winGame& StartReady() {
    winGame& w = Start();
    w.ToggleInstructions(false);
    hb.Advance(50);
    hb.SoundsPlayed.clear();
    return w;
  }
  // Window coordinates of a point of a control.
  static int X(const fw::Control* c, int dx) { return c->Left() + dx; }
  static int Y(const fw::Control* c) { return c->Top() + c->Height() / 2; }

  // The button as it renders for the icon step of a volume.
  std::vector<uint32_t> ButtonLook(winGame& w, int32_t volume) {
    const int32_t kept = Preferences::SoundVolume;
    Preferences::SoundVolume = volume;
    w.btnSound_NeedIcon(1);
    w.btnSound->Render();
    Preferences::SoundVolume = kept;
    return Pixels(w.btnSound->pBuffer);
  }
  // The same, pressed (the look while the panel is open).
  std::vector<uint32_t> PressedButtonLook(winGame& w, int32_t volume) {
    w.btnSound->DisplayPressed = true;
    std::vector<uint32_t> look = ButtonLook(w, volume);
    w.btnSound->DisplayPressed = false;
    return look;
  }
  // The button as the window last showed it.
  std::vector<uint32_t> ButtonOnScreen(winGame& w) {
    std::vector<uint32_t> out;
    fw::PicturePtr frame = hb.LastFrame(w);
    if (!frame) return out;
    const fw::Control* b = w.btnSound;
    for (int y = b->Top(); y < b->Top() + b->Height(); ++y)
      for (int x = b->Left(); x < b->Left() + b->Width(); ++x) out.push_back(frame->Surface().Pixel(x, y) & 0xFFFFFF);
    return out;
  }
  static std::vector<uint32_t> Pixels(const fw::PicturePtr& p) {
    std::vector<uint32_t> out;
    if (!p) return out;
    for (int y = 0; y < p->Height(); ++y)
      for (int x = 0; x < p->Width(); ++x) out.push_back(p->Surface().Pixel(x, y) & 0xFFFFFF);
    return out;
  }
};

// Pointer paths against the volume, the panel, the button's icon and the
// sound played when the panel closes.
TEST_F(SoundSliderTest, PointerPathsSetTheVolumeAndCloseThePanel) {
  struct Case {
    const char* path;
    std::function<void(winGame&, hl::HeadlessBackend&)> act;
    int32_t volume;      // afterwards
    bool panelOpen;      // afterwards
    int played;          // FlipPiece plays
  };
  const Case cases[] = {
      {"click on the button leaves the panel open",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(600);
       },
       12, true, 0},
      {"click on the button, then a click on the slider",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(600);
         hl::SendClick(w, X(w.sldSound, 60), Y(w.sldSound));
       },
       75, false, 1},
      {"click on the button, then a drag on the slider released outside to the right",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(300);
         hl::SendDrag(w, X(w.sldSound, 10), Y(w.sldSound), X(w.sldSound, 300), Y(w.sldSound) + 80);
       },
       100, false, 1},
      {"a press at the slider's left edge and release outside to the left gives silence",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(300);
         hl::SendDrag(w, X(w.sldSound, 0), Y(w.sldSound), X(w.sldSound, -50), Y(w.sldSound));
       },
       0, false, 0},
      {"a press on the cover closes at once",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(300);
         hl::SendMouseDown(w, 100, 300);
         EXPECT_FALSE(w.cSound->Visible());
         hl::SendMouseUp(w, 100, 300);
         hb.Advance(300);
       },
       12, false, 0},
      {"a press on a control above the cover closes within 100 ms",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(300);
         hl::SendMouseDown(w, X(w.cLevels, 74), Y(w.cLevels));
         hb.Advance(100);
         EXPECT_FALSE(w.cSound->Visible());
         hl::SendMouseUp(w, X(w.cLevels, 74), Y(w.cLevels));
       },
       12, false, 0},
      {"a second press on the button closes, and the button shows that press",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(300);
         hl::SendMouseDown(w, X(w.btnSound, 15), Y(w.btnSound));
         EXPECT_FALSE(w.cSound->Visible());
         EXPECT_TRUE(w.btnSound->IsMouseDown());
         hl::SendMouseUp(w, X(w.btnSound, 15), Y(w.btnSound));
       },
       12, false, 0},
      {"press on the button, drag onto the panel, release",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendMouseDown(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(250);  // the first tick sees the button held
         hl::SendMouseMove(w, X(w.sldSound, 20), Y(w.sldSound));
         hb.Advance(100);
         EXPECT_EQ(Preferences::SoundVolume, 25);
         hl::SendMouseMove(w, X(w.sldSound, 40), Y(w.sldSound));
         hb.Advance(100);
         EXPECT_TRUE(w.cSound->Visible());
         hl::SendMouseUp(w, X(w.sldSound, 40), Y(w.sldSound));
         hb.Advance(100);
       },
       50, false, 1},
      {"press on the button, drag up to the button's left edge",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendMouseDown(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(250);
         hl::SendMouseMove(w, X(w.btnSound, 0), Y(w.btnSound));
         hb.Advance(100);
         hl::SendMouseUp(w, X(w.btnSound, 0), Y(w.btnSound));
         hb.Advance(100);
       },
       100, false, 1},
      {"press on the button held and released without reaching the panel",
       [](winGame& w, hl::HeadlessBackend& hb) {
         hl::SendMouseDown(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(250);
         hl::SendMouseMove(w, X(w.btnSound, 15), Y(w.btnSound) + 100);
         hb.Advance(300);
         hl::SendMouseUp(w, X(w.btnSound, 15), Y(w.btnSound) + 100);
         hb.Advance(100);
       },
       12, false, 0},
      {"nothing happens while an animation runs, the button does not even show the press",
       [](winGame& w, hl::HeadlessBackend& hb) {
         w.bAnimating = true;
         const std::vector<uint32_t> before = Pixels(w.btnSound->pBuffer);
         hl::SendMouseDown(w, X(w.btnSound, 15), Y(w.btnSound));
         EXPECT_FALSE(w.btnSound->IsMouseDown());
         EXPECT_EQ(Pixels(w.btnSound->pBuffer), before);
         hl::SendMouseUp(w, X(w.btnSound, 15), Y(w.btnSound));
         hb.Advance(300);
         w.bAnimating = false;
       },
       12, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    winGame& w = StartReady();
    Preferences::SoundVolume = 12;
    const std::vector<uint32_t> expectedLook = ButtonLook(w, c.volume);
    ButtonLook(w, 12);
    c.act(w, hb);
    EXPECT_EQ(Preferences::SoundVolume, c.volume);
    EXPECT_EQ(w.cSound->Visible(), c.panelOpen);
    // The cover lies over the window exactly while the panel is open.
    EXPECT_EQ(w.cSoundCover->Visible() && w.cSoundCover->Bounds().Intersects(fw::Rect{0, 0, w.Width(), w.Height()}),
              c.panelOpen);
    EXPECT_EQ(w.btnSound->DisplayPressed, c.panelOpen);
    EXPECT_EQ(w.tmrSound->Mode() != fw::Timer::kModeOff, c.panelOpen);
    if (c.panelOpen) {
      EXPECT_EQ(w.tmrSound->Period(), 100);
      EXPECT_EQ(w.cSoundCover->Bounds(), (fw::Rect{0, 0, w.Width(), w.Height()}));
    }
    ASSERT_EQ(static_cast<int>(hb.SoundsPlayed.size()), c.played);
    for (const auto& s : hb.SoundsPlayed) {
      EXPECT_EQ(s.File.filename(), "FlipPiece.mp3");
      EXPECT_EQ(s.Volume, c.volume);
    }
    if (!c.panelOpen) {
      hb.Advance(100);
      EXPECT_EQ(Pixels(w.btnSound->pBuffer), expectedLook) << "the button shows the icon of the new volume";
    }
    Restart();
  }
}

// While the volume is still being chosen (the button held and dragged over
// the panel, or the slider itself held), the button already shows the icon
// of the new volume: pressed, and changing on screen exactly when the
// volume crosses into another step.
TEST_F(SoundSliderTest, TheIconFollowsTheVolumeWhileTheSliderIsHeld) {
  struct Step {
    int sliderX;
    int32_t volume;
  };
  struct Gesture {
    const char* name;
    bool fromTheButton;  // press-drag from the button; else a press on the open slider
    std::vector<Step> steps;
  } gestures[] = {
      {"press on the button, drag over the panel", true,
       {{20, 25}, {0, 0}, {60, 75}, {35, 44}, {1, 1}}},
      {"press on the slider, drag along it", false, {{60, 75}, {0, 0}, {20, 25}, {40, 50}}},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    winGame& w = StartReady();
    Preferences::SoundVolume = 12;
    std::vector<std::vector<uint32_t>> expected;
    for (const Step& s : g.steps) expected.push_back(PressedButtonLook(w, s.volume));
    ButtonLook(w, 12);
    hl::SendMouseDown(w, X(w.btnSound, 15), Y(w.btnSound));
    if (!g.fromTheButton) {
      hl::SendMouseUp(w, X(w.btnSound, 15), Y(w.btnSound));
      hb.Advance(300);
    } else {
      hb.Advance(250);  // the first tick sees the button held
    }
    std::vector<std::vector<uint32_t>> onScreen;
    for (size_t i = 0; i < g.steps.size(); ++i) {
      const Step& s = g.steps[i];
      SCOPED_TRACE(s.volume);
      if (g.fromTheButton) {
        hl::SendMouseMove(w, X(w.sldSound, s.sliderX), Y(w.sldSound));
      } else if (i == 0) {
        hl::SendMouseDown(w, X(w.sldSound, s.sliderX), Y(w.sldSound));
      } else {
        hl::SendMouseMove(w, X(w.sldSound, s.sliderX), Y(w.sldSound));
      }
      hb.Advance(100);
      ASSERT_EQ(Preferences::SoundVolume, s.volume);
      ASSERT_TRUE(w.cSound->Visible()) << "still held";
      EXPECT_EQ(Pixels(w.btnSound->pBuffer), expected[i]);
      onScreen.push_back(ButtonOnScreen(w));
      for (size_t j = 0; j < i; ++j) {
        const bool sameStep = VolumeIconFor(g.steps[j].volume) == VolumeIconFor(s.volume);
        EXPECT_EQ(onScreen[j] == onScreen[i], sameStep) << "steps " << j << " and " << i;
      }
    }
    hl::SendMouseUp(w, X(w.sldSound, g.steps.back().sliderX), Y(w.sldSound));
    hb.Advance(200);
    EXPECT_FALSE(w.cSound->Visible());
    EXPECT_EQ(Pixels(w.btnSound->pBuffer), ButtonLook(w, g.steps.back().volume)) << "released";
    Restart();
  }
}

TEST_F(SoundSliderTest, IconStepsAndWedgeFollowTheVolume) {
  EXPECT_EQ(VolumeIconFor(0), VolumeIcon::Off);
  EXPECT_EQ(VolumeIconFor(1), VolumeIcon::Low);
  EXPECT_EQ(VolumeIconFor(50), VolumeIcon::Low);
  EXPECT_EQ(VolumeIconFor(51), VolumeIcon::High);
  EXPECT_EQ(VolumeIconFor(100), VolumeIcon::High);
  EXPECT_EQ(SoundVolumeFromX(-5, 79), 0);
  EXPECT_EQ(SoundVolumeFromX(0, 79), 0);
  EXPECT_EQ(SoundVolumeFromX(40, 79), 50);
  EXPECT_EQ(SoundVolumeFromX(79, 79), 100);
  EXPECT_EQ(SoundVolumeFromX(500, 79), 100);
  // The white part of the wedge: Int(width x volume / 100), the volume kept
  // within 0 to 100; silence leaves no white column at either multiple.
  struct Fill {
    int32_t width, volume, white;
  };
  for (const Fill& f : {Fill{79, 0, 0}, Fill{158, 0, 0}, Fill{79, 1, 0}, Fill{158, 1, 1}, Fill{79, 30, 23},
                        Fill{158, 30, 47}, Fill{79, 100, 79}, Fill{158, 100, 158}, Fill{79, -5, 0},
                        Fill{158, 150, 158}}) {
    EXPECT_EQ(SoundWedgeFill(f.width, f.volume), f.white) << f.width << " " << f.volume;
  }

  winGame& w = StartReady();
  const auto off = ButtonLook(w, 0), low = ButtonLook(w, 1), low50 = ButtonLook(w, 50), high = ButtonLook(w, 51);
  EXPECT_NE(off, low);
  EXPECT_EQ(low, low50);
  EXPECT_NE(low, high);

  // The wedge: white up to the volume's share of the width, black beyond,
  // inside a triangle rising to the right; built at device resolution.
  Preferences::SoundVolume = 30;
  hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
  hb.Advance(50);
  WinGameAccess::RenderSoundSlider(w);
  fw::PicturePtr wedge = WinGameAccess::pSoundSliderBuffer(w);
  ASSERT_NE(wedge, nullptr);
  ASSERT_EQ(wedge->Width(), 79);
  ASSERT_EQ(wedge->Height(), 16);
  const int j = SoundWedgeFill(79, 30);
  EXPECT_EQ(j, 23);
  EXPECT_EQ(wedge->Surface().Pixel(j - 1, 15) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(wedge->Surface().Pixel(j, 15) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(wedge->AlphaAt(1, 0), 0) << "above the slope";
  EXPECT_EQ(wedge->AlphaAt(77, 14), 255) << "below the slope";
  EXPECT_EQ(wedge->AlphaAt(8, 15), 255);
}

// Every pixel of the wedge at either multiple: the right triangle from the
// bottom left to the top right corner of the slider, smoothed as the mask
// fills that polygon, white up to the volume's share of the width and black
// beyond, down to its first row and column.
TEST_F(SoundSliderTest, WedgeIsTheRisingTriangleWhiteUpToTheVolumeAtBothMultiples) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    hb.SetRetinaMultiple(rm);
    winGame& w = StartReady();
    Preferences::SoundVolume = 30;
    hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
    hb.Advance(50);
    WinGameAccess::RenderSoundSlider(w);
    const fw::PicturePtr wedge = WinGameAccess::pSoundSliderBuffer(w);
    ASSERT_NE(wedge, nullptr);
    const int W = 79 * rm, H = 16 * rm, j = rm == 1 ? 23 : 47;  // Int(W * 30 / 100)
    ASSERT_EQ(wedge->Width(), W);
    ASSERT_EQ(wedge->Height(), H);
    fw::PicturePtr shape = fw::Picture::Create(W, H);
    fw::Graphics& sg = shape->Mask()->GetGraphics();
    sg.ClearRect(0, 0, W, H);
    sg.ForeColor = 0x000000;
    sg.FillPolygon({0, H, W, 0, W, H});
    int shown = 0, wrongAlpha = 0, wrongColour = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int a = wedge->AlphaAt(x, y);
        if (a != shape->AlphaAt(x, y) && wrongAlpha++ < 3) ADD_FAILURE() << "alpha at " << x << "," << y;
        if (a == 0) continue;
        ++shown;
        const uint32_t want = x < j ? 0xFFFFFFu : 0x000000u;
        if ((wedge->Surface().Pixel(x, y) & 0xFFFFFF) != want && wrongColour++ < 3)
          ADD_FAILURE() << "colour at " << x << "," << y;
      }
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_EQ(wrongColour, 0);
    EXPECT_GT(shown, W * H / 2);
    Restart();
  }
}

TEST_F(SoundSliderTest, WedgeAndPanelAtRetinaMultipleTwo) {
  hb.SetRetinaMultiple(2);
  winGame& w = StartReady();
  hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
  hb.Advance(50);
  ASSERT_NE(WinGameAccess::pSoundSliderBuffer(w), nullptr);
  EXPECT_EQ(WinGameAccess::pSoundSliderBuffer(w)->Width(), 158);
  EXPECT_EQ(WinGameAccess::pSoundSliderBuffer(w)->Height(), 32);
  ASSERT_NE(WinGameAccess::pSoundBackground(w), nullptr);
  EXPECT_EQ(WinGameAccess::pSoundBackground(w)->Width(), 220);
  EXPECT_EQ(WinGameAccess::pSoundBackground(w)->Height(), 52);
}

// Dragged to and fro, the slider repaints with the backdrop beneath it: the
// wedge's smoothed slope shows over the pill exactly as a fresh paint of
// the whole window shows it, not blended again over its own last look.
TEST_F(SoundSliderTest, WedgeAfterADragLooksAsAFreshPaint) {
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    hb.SetRetinaMultiple(rm);
    winGame& w = StartReady();
    Preferences::SoundVolume = 10;
    hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
    hb.Advance(300);
    const int y = Y(w.sldSound);
    hl::SendMouseDown(w, X(w.sldSound, 8), y);
    hb.Advance(20);
    for (int x = 8; x < 75; x += 3) {
      hl::SendMouseMove(w, X(w.sldSound, x), y);
      hb.Advance(20);
    }
    for (int x = 75; x > 20; x -= 7) {
      hl::SendMouseMove(w, X(w.sldSound, x), y);
      hb.Advance(20);
    }
    ASSERT_TRUE(w.cSound->Visible());
    ASSERT_EQ(Preferences::SoundVolume, SoundVolumeFromX(26, w.sldSound->Width()));
    const fw::Rect r = w.sldSound->Bounds();
    auto shown = [&] {
      std::vector<uint32_t> out;
      const fw::PicturePtr f = hb.LastFrame(w);
      for (int dy = r.Top * rm; dy < (r.Top + r.Height) * rm; ++dy)
        for (int dx = r.Left * rm; dx < (r.Left + r.Width) * rm; ++dx)
          out.push_back(f->Surface().Pixel(dx, dy) & 0xFFFFFF);
      return out;
    };
    const std::vector<uint32_t> dragged = shown();
    w.Refresh(true);
    hb.RunPending();
    const std::vector<uint32_t> fresh = shown();
    ASSERT_EQ(dragged.size(), fresh.size());
    int different = 0;
    for (size_t i = 0; i < fresh.size(); ++i) different += dragged[i] != fresh[i];
    EXPECT_EQ(different, 0);
    hl::SendMouseUp(w, X(w.sldSound, 26), y);
    Restart();
  }
}

// The volume set on the slider is the one the game's sounds play at, and it
// is kept in the preferences file for the next launch.
TEST_F(SoundSliderTest, VolumeReachesSoundsAndThePreferencesFile) {
  winGame& w = StartReady();
  hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
  hb.Advance(300);
  hl::SendClick(w, X(w.sldSound, 20), Y(w.sldSound));
  ASSERT_EQ(Preferences::SoundVolume, 25);
  hb.SoundsPlayed.clear();
  EXPECT_TRUE(PlaySound(LevelUp()));
  ASSERT_EQ(hb.SoundsPlayed.size(), 1u);
  EXPECT_EQ(hb.SoundsPlayed[0].Volume, 25);
  // The new puzzle's slide-in plays at it too.
  hb.SoundsPlayed.clear();
  w.NewPuzzle(false, "");
  ASSERT_EQ(hb.SoundsPlayed.size(), 1u);
  EXPECT_EQ(hb.SoundsPlayed[0].File.filename(), "FlipPiece.mp3");
  EXPECT_EQ(hb.SoundsPlayed[0].Volume, 25);
  // Silence: nothing is played, and the game goes on.
  hl::SendClick(w, X(w.btnSound, 15), Y(w.btnSound));
  hb.Advance(300);
  hl::SendClick(w, X(w.sldSound, 0), Y(w.sldSound));
  ASSERT_EQ(Preferences::SoundVolume, 0);
  hb.SoundsPlayed.clear();
  w.NewPuzzle(false, "");
  hb.Advance(100);
  EXPECT_TRUE(hb.SoundsPlayed.empty());
  EXPECT_FALSE(w.bAnimating);
  Restart();
  Start();
  EXPECT_EQ(Preferences::SoundVolume, 0);
}

}  // namespace
