/*
 * Drives a cButtonBlack pill button in a headless window and checks its look and its Action.
 * Pointer paths, a vetoing MouseDown handler, the delayed and immediate Push, the space key, icons
 * asked for through NeedIcon per retina multiple, the disabled and default looks, tiny sizes and
 * repeated renders are each traced. The look is read from the button's pBuffer or from the
 * window's pixels, and time only passes through the backend's Advance, so the delayed push fires
 * exactly when a test advances the clock past 100 ms.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/cButtonBlack.h"
#include "controls_helpers.h"
#include "support/DeviceSurface.h"

namespace {

using controls_test::WindowFixture;
namespace hl = fw::headless;

// The lower half is near black when pressed (0x07 to 0x00) and mid grey when
// not (0x35 to 0x29), so one pixel there tells the looks apart.
bool LooksPressed(const cButtonBlack& b) {
  // One pixel decides the look: the middle column, three quarters down. The 0x10 threshold lies
  // between the pressed range's top (0x07) and the unpressed range's bottom (0x29). A button with
  // no buffer counts as not pressed.
  const fw::PicturePtr& p = b.pBuffer;
  return p && fw::Red(p->Surface().Pixel(p->Width() / 2, p->Height() * 3 / 4)) < 0x10;
}

// A 30 by 30 button at (10, 10), so window points 10 through 40 lie on it. Action counts its runs
// and records whether the pressed look was showing while it ran. Show comes last, after Action is
// set.
struct ButtonWindow : WindowFixture {
  explicit ButtonWindow(int multiple = 1) {
    button = Add(std::make_unique<cButtonBlack>("btn"), 10, 10, 30, 30);
    button->Action = [this] {
      ++actions;
      pressedDuringAction = LooksPressed(*button);
    };
    Show(multiple);
  }
  cButtonBlack* button;
  int actions = 0;
  bool pressedDuringAction = false;
};

enum class Step { Down, Move, Up };
struct PointerStep {
  Step step;
  // pressedAfter is the look expected once this step has been sent, not before it.
  int x, y;  // window points; the button covers 10..40
  bool pressedAfter;
};
struct PointerCase {
  const char* name;
  std::vector<PointerStep> steps;
  int actions;
};

// Each case gets a fresh window, so no press or count carries over. IsMouseDown follows the button
// state wherever the pointer is, and only the release point decides the action. The edge case
// shows that 40 still counts as inside, while 41 in the fourth case counts as outside.
TEST(PillButton, PointerPathsDecideLookAndAction) {
  const std::vector<PointerCase> cases = {
      {"click", {{Step::Down, 20, 20, true}, {Step::Up, 20, 20, false}}, 1},
      {"drag out, release outside",
       {{Step::Down, 20, 20, true}, {Step::Move, 60, 20, false}, {Step::Up, 60, 20, false}}, 0},
      {"drag out and back in, release inside",
       {{Step::Down, 20, 20, true}, {Step::Move, 60, 20, false}, {Step::Move, 30, 30, true}, {Step::Up, 30, 30, false}},
       1},
      {"back in, then out again for the release",
       {{Step::Down, 20, 20, true}, {Step::Move, 5, 5, false}, {Step::Move, 20, 20, true}, {Step::Up, 41, 20, false}},
       0},
      {"release on the right and bottom edges", {{Step::Down, 20, 20, true}, {Step::Up, 40, 40, false}}, 1},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonWindow w;
    for (const PointerStep& s : c.steps) {
      if (s.step == Step::Down) {
        hl::SendMouseDown(*w.win, s.x, s.y);
        EXPECT_TRUE(w.button->IsMouseDown());
      } else if (s.step == Step::Move) {
        hl::SendMouseMove(*w.win, s.x, s.y);
      } else {
        hl::SendMouseUp(*w.win, s.x, s.y);
        EXPECT_FALSE(w.button->IsMouseDown());
      }
      EXPECT_EQ(LooksPressed(*w.button), s.pressedAfter);
    }
    EXPECT_EQ(w.actions, c.actions);
    // Checked only when an action ran, since pressedDuringAction otherwise keeps its initial
    // false.
    if (c.actions) {
      EXPECT_TRUE(w.pressedDuringAction) << "Action runs while the button still shows pressed";
    }
  }
}

TEST(PillButton, VetoedPressNeitherPressesNorActsButADragInsideShowsPressed) {
  ButtonWindow w;
  std::vector<std::pair<int, int>> asked;
  // Returning true vetoes the press. The handler receives button-local points: window (20, 25)
  // minus the button's origin (10, 10) gives (10, 15).
  w.button->MouseDown = [&](int x, int y) {
    asked.emplace_back(x, y);
    return true;
  };
  hl::SendMouseDown(*w.win, 20, 25);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{10, 15}}));
  EXPECT_FALSE(LooksPressed(*w.button));
  EXPECT_FALSE(w.button->IsMouseDown());
  // Even after the veto, a move inside the button shows the pressed look, yet the release runs no
  // action.
  hl::SendMouseMove(*w.win, 22, 25);
  EXPECT_TRUE(LooksPressed(*w.button));
  hl::SendMouseUp(*w.win, 22, 25);
  EXPECT_EQ(w.actions, 0);
  EXPECT_FALSE(LooksPressed(*w.button));

  // An owner that lets the press through gets the ordinary click.
  w.button->MouseDown = [](int, int) { return false; };
  // With the handler returning false, the press goes through and an ordinary click runs Action
  // once.
  hl::SendClick(*w.win, 20, 20);
  EXPECT_EQ(w.actions, 1);
}

// The space key and Push(false) take the same path: pressed at once, still no action at 99 ms, and
// one action at 100 ms while still pressed, after which the look is released.
TEST(PillButton, DelayedPushShowsPressedThenActsAfter100ms) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "space key" : "Push(False)");
    ButtonWindow w;
    if (byKey)
      EXPECT_TRUE(w.button->Event_KeyDown(" "));
    else
      w.button->Push(false);
    EXPECT_TRUE(LooksPressed(*w.button));
    w.hb.Advance(99);
    EXPECT_EQ(w.actions, 0);
    EXPECT_TRUE(LooksPressed(*w.button));
    w.hb.Advance(1);
    EXPECT_EQ(w.actions, 1);
    EXPECT_TRUE(w.pressedDuringAction);
    EXPECT_FALSE(LooksPressed(*w.button));
    w.hb.Advance(500);
    EXPECT_EQ(w.actions, 1) << "one shot per push";
  }
  ButtonWindow w;
  // A key other than space is not handled, and no action follows.
  EXPECT_FALSE(w.button->Event_KeyDown("a"));
  w.hb.Advance(200);
  EXPECT_EQ(w.actions, 0);
}

// Push(true) runs Action synchronously inside the call, with the pressed look showing, and has
// released the look by the time it returns.
TEST(PillButton, ImmediatePushActsWhilePressed) {
  ButtonWindow w;
  w.button->Push(true);
  EXPECT_EQ(w.actions, 1);
  EXPECT_TRUE(w.pressedDuringAction);
  EXPECT_FALSE(LooksPressed(*w.button));
}

// The button belongs to no window here. It is destroyed before the 100 ms delay ends, and
// advancing past that delay runs nothing.
TEST(PillButton, DestroyingTheButtonCancelsAPendingDelayedPush) {
  hl::HeadlessBackend& hb = hl::Install();
  int actions = 0;
  auto button = std::make_unique<cButtonBlack>();
  button->SetBounds(0, 0, 30, 30);
  button->Action = [&] { ++actions; };
  button->Push(false);
  button.reset();
  hb.Advance(200);
  EXPECT_EQ(actions, 0);
}

// The handler answers each request with a solid red icon 12 points square at the asked multiple.
// Centring it in 30 points puts it at (30 - 12) / 2 = 9, so it covers buffer pixels 9m to 21m - 1.
// Window pixel (25m, 25m) is the button's centre.
TEST(PillButton, NeedIconAtEachMultipleAndIconDrawnCentredUnscaled) {
  for (int m : {1, 2}) {
    SCOPED_TRACE(m);
    WindowFixture w;
    auto* b = w.Add(std::make_unique<cButtonBlack>(), 10, 10, 30, 30);
    std::vector<int> asked;
    b->NeedIcon = [&](int32_t multiple) {
      asked.push_back(multiple);
      fw::PicturePtr icon = fw::Picture::Create(12 * multiple, 12 * multiple);
      icon->GetGraphics().ForeColor = 0xFF0000;
      icon->GetGraphics().FillRect(0, 0, icon->Width(), icon->Height());
      b->SetIcon(icon, false);
    };
    w.Show(m);
    EXPECT_EQ(asked, std::vector<int>{m});
    ASSERT_TRUE(b->pBuffer);
    EXPECT_EQ(b->pBuffer->Width(), 30 * m);
    EXPECT_EQ(b->GetRetinaMultiple(), m);
    // The icon covers buffer pixels 9m .. 21m - 1.
    const fw::Color inside = fw::Opaque(b->pBuffer->Surface().Pixel(9 * m, 9 * m));
    const fw::Color outside = fw::Opaque(b->pBuffer->Surface().Pixel(9 * m - 1, 9 * m));
    EXPECT_EQ(inside, 0xFF0000u);
    EXPECT_NE(outside, 0xFF0000u);
    EXPECT_EQ(w.Pixel((10 + 15) * m, (10 + 15) * m), 0xFF0000u);

    b->Refresh();
    w.Flush();
    // A Refresh with an icon of the current multiple asks for nothing, but after ClearIcon the
    // next paint asks again.
    EXPECT_EQ(asked.size(), 1u) << "an icon of the right multiple is not asked for again";
    b->ClearIcon();
    b->Refresh();
    w.Flush();
    EXPECT_EQ(asked, (std::vector<int>{m, m}));

    // Moving to a display of the other multiple asks again and renders anew.
    const int other = 3 - m;
    w.hb.SetRetinaMultiple(other);
    w.Flush();
    EXPECT_EQ(asked.back(), other);
    EXPECT_EQ(b->pBuffer->Width(), 30 * other);
  }
}

// A template icon 10 by 10 lands at buffer (10, 10). Pixel x 12 falls in its black left half (x 10
// to 14), and x 17 falls in its white right half.
TEST(PillButton, TemplateIconShowsTheDarkShapeInWhite) {
  ButtonWindow w;
  fw::PicturePtr pic = fw::Picture::Create(10, 10);  // white
  pic->GetGraphics().ForeColor = 0x000000;
  pic->GetGraphics().FillRect(0, 0, 5, 10);
  w.button->SetIcon(pic, true);
  w.button->Render();
  // Icon at (10, 10) of the buffer: its black left half shows white, its
  // white right half lets the pill through.
  EXPECT_EQ(fw::Opaque(w.button->pBuffer->Surface().Pixel(12, 15)), 0xFFFFFFu);
  EXPECT_LT(fw::Red(w.button->pBuffer->Surface().Pixel(17, 15)), 0x80);
}

// The disabled look takes effect only once Flush paints again. The alpha check allows 64 plus or
// minus 2.
TEST(PillButton, DisabledButtonIsAboutAQuarterOpaqueFromTheNextPaint) {
  ButtonWindow w;
  EXPECT_EQ(w.button->pBuffer->AlphaAt(15, 15), 255);
  w.button->SetEnabled(false);
  w.Flush();
  EXPECT_NEAR(w.button->pBuffer->AlphaAt(15, 15), 64, 2);
  // The window shows it: mostly the grey background through a dark pill.
  EXPECT_GT(fw::Red(w.Pixel(25, 32)), 0x60);
  w.button->SetEnabled(true);
  w.Flush();
  EXPECT_EQ(w.button->pBuffer->AlphaAt(15, 15), 255);
}

// The button keeps one window while DefaultButton toggles. Each Render must rewrite the outline
// pixel at (15, 28): near 0x00 when default, near 0x11 otherwise.
TEST(PillButton, OuterOutlinesFollowDefaultButton) {
  ButtonWindow w;
  for (bool isDefault : {true, false}) {
    w.button->DefaultButton = isDefault;
    w.button->Render();
    // The inner outline's bottom row at the middle of the button.
    EXPECT_NEAR(fw::Red(w.button->pBuffer->Surface().Pixel(15, 28)), isDefault ? 0x00 : 0x11, 2);
  }
}

TEST(PillButton, TooSmallForItsGradientRendersAndPaintsNothing) {
  struct SizeCase {
    int width, height, multiple;
    bool rendered;
  };
  // The height counts in device pixels: 30 by 1 gives no buffer at multiple 1 but renders at
  // multiple 2 (60 by 2). The 1 by 2 case renders, while a zero width never does.
  const SizeCase cases[] = {{30, 1, 1, false}, {0, 30, 1, false}, {0, 0, 2, false}, {30, 1, 2, true}, {1, 2, 1, true}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.multiple);
    WindowFixture w;
    int painted = 0;
    auto* b = w.Add(std::make_unique<cButtonBlack>(), 10, 10, c.width, c.height);
    b->PaintBuffer = [&](fw::Graphics&) { ++painted; };
    w.Show(c.multiple);
    EXPECT_EQ(b->pBuffer != nullptr, c.rendered);
    EXPECT_EQ(painted > 0, c.rendered);
    b->Push(true);  // renders on the way: must not crash either
  }
}

// A button rendered again and again (the new-game glow renders 6.6 times a
// second) looks after every change exactly as a new button rendered once in
// the same state: nothing of an earlier look stays in the buffer or its
// mask, at both multiples and across a move to the other one.
TEST(PillButton, RenderedAgainAfterEachChangeLooksAsANewButton) {
  // The inputs that fix a look. Each Change edits a single State in turn, so the changes pile up.
  struct State {
    double glow = 0;
    bool pressed = false, isDefault = false, enabled = true;
    int width = 30, height = 30;
  };
  struct Change {
    const char* name;
    std::function<void(State&)> apply;
  };
  const Change changes[] = {
      {"glow low", [](State& s) { s.glow = 0.2; }},
      {"glow high", [](State& s) { s.glow = 0.45; }},
      {"pressed", [](State& s) { s.pressed = true; }},
      {"glow while pressed", [](State& s) { s.glow = 0.3; }},
      {"released", [](State& s) { s.pressed = false; }},
      {"default outline", [](State& s) { s.isDefault = true; }},
      {"disabled", [](State& s) { s.enabled = false; }},
      {"enabled again", [](State& s) { s.enabled = true; }},
      {"wider", [](State& s) { s.width = 44; }},
      {"taller", [](State& s) { s.height = 36; }},
      {"pressed again", [](State& s) { s.pressed = true; }},
  };
  // Applies the whole state to a button. PaintBuffer covers the buffer with a light green
  // RectShape centred at half the width and height, with glow times 100 as its second value.
  auto setUp = [](cButtonBlack& b, const State& s) {
    b.SetBounds(10, 10, s.width, s.height);
    b.DisplayPressed = s.pressed;
    b.DefaultButton = s.isDefault;
    b.SetEnabled(s.enabled);
    const double glow = s.glow;
    b.PaintBuffer = [glow](fw::Graphics& g) {
      fw::RectShape shade{0xDDFFDD, glow * 100, g.Width() / 2.0, g.Height() / 2.0, double(g.Width()),
                          double(g.Height())};
      g.DrawObject(shade, 0, 0);
    };
  };
  // Colour is compared without the top byte, and alpha is compared on its own, so a leftover in
  // the mask alone also counts as a difference.
  auto expectSameLook = [](const cButtonBlack& got, const cButtonBlack& want) {
    ASSERT_TRUE(got.pBuffer && want.pBuffer);
    const fw::Picture& a = *got.pBuffer;
    const fw::Picture& b = *want.pBuffer;
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        differing += (a.ConstRow(y)[x] & 0xFFFFFF) != (b.ConstRow(y)[x] & 0xFFFFFF) || a.AlphaAt(x, y) != b.AlphaAt(x, y);
    EXPECT_EQ(differing, 0);
  };
  // A button made now, in the state, rendered at the multiple by a paint.
  auto fresh = [&](const State& s, int m) {
    auto b = std::make_unique<cButtonBlack>("fresh");
    setUp(*b, s);
    test_support::DeviceSurface surface(s.width, s.height, m);
    b->Event_Paint(surface.g(), {});
    return b;
  };
  for (int m : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "multiple " << m);
    WindowFixture w(120, 80);
    auto* kept = w.Add(std::make_unique<cButtonBlack>("kept"), 10, 10, 30, 30);
    w.Show(m);
    State state;
    // The kept button renders after every change and must match a reference that was never
    // rendered before.
    for (const Change& change : changes) {
      SCOPED_TRACE(change.name);
      change.apply(state);
      setUp(*kept, state);
      kept->Render();
      expectSameLook(*kept, *fresh(state, m));
    }
    // Moved to a display of the other multiple.
    w.hb.SetRetinaMultiple(3 - m);
    kept->Refresh();
    w.Flush();
    expectSameLook(*kept, *fresh(state, 3 - m));
  }
}

}  // namespace
