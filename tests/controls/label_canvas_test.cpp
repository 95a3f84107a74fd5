/*
 * Tests three controls. DrawIntoCanvas hands the Graphics it paints or draws into to its owner's
 * Paint handler. ShadowText repaints only when its text changes, and draws a black copy of its
 * line one unit below the coloured one, placed by Align. AnimationTimer keeps animation fields
 * that its Action reads when the headless backend fires it. Each test adds the control to a
 * WindowFixture at a fixed position, shows it at a multiple, and reads pixels or frame counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "controls/AnimationTimer.h"
#include "controls/DrawIntoCanvas.h"
#include "controls/ShadowText.h"
#include "controls_helpers.h"

namespace {

using controls_test::WindowFixture;

// Paint first receives the window's graphics for the 40-wide canvas, then the graphics of the
// 70-wide snapshot passed to Draw, so the handler fills whatever target it is given; a canvas with
// no handler draws nothing.
TEST(DrawIntoCanvas, PaintAndDrawRaiseTheOwnersHandlerWithTheirContext) {
  WindowFixture w;
  auto* canvas = w.Add(std::make_unique<DrawIntoCanvas>("cGameBoard"), 10, 10, 40, 30);
  std::vector<int> widths;
  canvas->Paint = [&](fw::Graphics& g) {
    widths.push_back(g.Width());
    g.ForeColor = 0x00FF00;
    g.FillRect(0, 0, g.Width(), g.Height());
  };
  w.Show(1);
  EXPECT_EQ(widths, std::vector<int>{40});
  EXPECT_EQ(w.Pixel(10, 10), 0x00FF00u);

  fw::PicturePtr snapshot = fw::Picture::Create(70, 50);
  canvas->Draw(snapshot->GetGraphics());
  EXPECT_EQ(widths, (std::vector<int>{40, 70}));
  EXPECT_EQ(fw::Opaque(snapshot->Surface().Pixel(69, 49)), 0x00FF00u);

  DrawIntoCanvas unhandled;
  unhandled.Draw(snapshot->GetGraphics());  // nothing happens
}

struct LabelWindow : WindowFixture {
  LabelWindow() {
    label = Add(std::make_unique<ShadowText>("stLevel"), 10, 10, 93, 28);
    label->TextFont = "Impact";
    label->SetText("NEEDS INIT");
  }
  ShadowText* label;
};

TEST(ShadowText, TextRepaintsOnlyWhenItChanges) {
  LabelWindow w;
  w.Show(1);
  struct Case {
    const char* text;
    bool repaints;
  };
  // In these cases, a text that differs from the shown one only in letter case causes no repaint;
  // "Level 4" repaints once, its repeat does not, and the empty text repaints.
  const Case cases[] = {{"NEEDS INIT", false}, {"needs init", false}, {"Level 4", true}, {"Level 4", false}, {"", true}};
  for (const Case& c : cases) {
    const int frames = w.Frames();
    w.label->SetText(c.text);
    w.Flush();
    EXPECT_EQ(w.Frames() - frames, c.repaints ? 1 : 0) << c.text;
  }
  EXPECT_EQ(w.label->Text(), "");
  // The fields are read by the next paint only.
  const int frames = w.Frames();
  w.label->TextColor = 0xFF0000;
  w.label->TextSize = 20;
  w.label->Align = 2;
  w.Flush();
  EXPECT_EQ(w.Frames(), frames);
}

// The box around the pixels of a frame that pass a test.
struct Extent {
  // The sides start inverted so the first hit sets every one of them; right stays -1 when no pixel
  // passes, which the tests check before using a box.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
template <class F>
Extent Find(const fw::PicturePtr& f, F test) {
  Extent e;
  for (int y = 0; y < f->Height(); ++y)
    for (int x = 0; x < f->Width(); ++x)
      if (test(x, y)) {
        e.left = std::min(e.left, x);
        e.top = std::min(e.top, y);
        e.right = std::max(e.right, x);
        e.bottom = std::max(e.bottom, y);
      }
  return e;
}
fw::Color At(const fw::PicturePtr& f, int x, int y) { return fw::Opaque(f->Surface().Pixel(x, y)); }

// 0x808080 is the background these tests treat as empty. Pixels that differ between the white and
// the red frame are the text; any non-background pixel in either frame is ink, and the ink that
// reaches m rows lower is the shadow.
TEST(ShadowText, ShadowIsTheTextInBlackOneUnitLower) {
  for (int m : {1, 2}) {
    SCOPED_TRACE(m);
    LabelWindow w;
    w.label->SetText("Hint 2");
    w.Show(m);
    const fw::PicturePtr white = w.Frame();
    // The text alone is what changes with its colour; the shadow stays.
    w.label->TextColor = 0xFF0000;
    w.label->Refresh();
    w.Flush();
    const fw::PicturePtr red = w.Frame();
    const Extent text = Find(white, [&](int x, int y) { return At(white, x, y) != At(red, x, y); });
    const Extent ink = Find(white, [&](int x, int y) { return At(white, x, y) != 0x808080 || At(red, x, y) != 0x808080; });
    ASSERT_GE(text.right, 0);
    EXPECT_EQ(ink.bottom, text.bottom + m) << "one point lower";
    EXPECT_EQ(ink.top, text.top);
    EXPECT_EQ(ink.left, text.left) << "not shifted sideways";
    EXPECT_EQ(ink.right, text.right);
    const Extent black = Find(white, [&](int x, int y) { return At(white, x, y) == 0x000000; });
    EXPECT_GE(black.right, 0) << "the shadow is black";
    // Align 0 starts the line one point inside the label.
    EXPECT_GE(text.left, (10 + 1) * m);
    EXPECT_LE(text.left, (10 + 4) * m);
  }
}

TEST(ShadowText, AlignmentPlacesTheLine) {
  struct Case {
    int align;
    bool nearLeft, nearRight, belowTop;
  };
  // Align 0, 1 and 2 put the line at the left, the middle and the right; 7 is none of these.
  const Case cases[] = {{0, true, false, true}, {1, false, false, true}, {2, false, true, true}, {7, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    LabelWindow w;
    w.label->SetText("ygp");  // letters that reach below the baseline
    w.label->Align = c.align;
    w.Show(1);
    const fw::PicturePtr f = w.Frame();
    const Extent any = Find(f, [&](int x, int y) { return At(f, x, y) != 0x808080; });
    ASSERT_GE(any.right, 0);
    EXPECT_EQ(any.left <= 10 + 4, c.nearLeft);
    EXPECT_EQ(any.right >= 10 + 93 - 4, c.nearRight);
    // An unknown Align puts the baseline on the top edge: only descenders show.
    EXPECT_EQ(any.bottom > 10 + 12, c.belowTop);
  }
}

// The fields start at 0 and false; after Advance(10) fires the timer with period 10, Action reads
// 7 + 20 = 27.
TEST(AnimationTimer, CarriesItsFieldsForTheOwnersAction) {
  fw::headless::HeadlessBackend& hb = fw::headless::Install();
  AnimationTimer t;
  EXPECT_EQ(t.Mode(), 0);
  EXPECT_EQ(t.AnimDuration, 0);
  EXPECT_EQ(t.AnimEndTick, 0);
  EXPECT_FALSE(t.AnimOut);
  t.AnimDuration = 20;
  t.AnimEndTick = 7;
  int seen = 0;
  t.Action = [&] { seen = t.AnimEndTick + t.AnimDuration; };
  t.SetPeriod(10);
  t.SetMode(fw::Timer::kModeMultiple);
  hb.Advance(10);
  EXPECT_EQ(seen, 27);
}

}  // namespace
