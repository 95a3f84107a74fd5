// The control tree of a window: locks, visibility, stacking, mouse routing,
// focus, repaint coalescing and drawing outside Paint.
#include <cairo.h>

#include <functional>
#include <map>
#include <memory>

#include "framework/ui/Native.h"
#include "ui_test_support.h"

namespace {

using fw::Canvas;
using fw::Rect;
using namespace fw::headless;

class WindowTest : public HeadlessTest {};

// Records every mouse and focus event of a canvas as text.
struct Recorder {
  std::vector<std::string> log;
  void Attach(Canvas* c, const std::string& name, bool capture = true) {
    c->MouseDown = [=, this](int x, int y) {
      log.push_back(name + " down " + std::to_string(x) + "," + std::to_string(y));
      return capture;
    };
    c->MouseDrag = [=, this](int x, int y) { log.push_back(name + " drag " + std::to_string(x) + "," + std::to_string(y)); };
    c->MouseUp = [=, this](int x, int y) { log.push_back(name + " up " + std::to_string(x) + "," + std::to_string(y)); };
    c->MouseEnter = [=, this] { log.push_back(name + " enter"); };
    c->MouseExit = [=, this] { log.push_back(name + " exit"); };
    c->GotFocus = [=, this] { log.push_back(name + " got focus"); };
    c->LostFocus = [=, this] { log.push_back(name + " lost focus"); };
    c->DoubleClick = [=, this](int x, int y) { log.push_back(name + " double " + std::to_string(x) + "," + std::to_string(y)); };
  }
};

TEST_F(WindowTest, EdgeLocksFollowTheWindowSize) {
  struct Case {
    const char* locks;  // L T R B
    Rect at587x471;
    Rect at392x275;
    Rect at800x600;
  };
  const Case cases[] = {
      {"LTRB", {19, 10, 549, 441}, {19, 10, 354, 245}, {19, 10, 762, 570}},
      {"LT", {20, 11, 128, 128}, {20, 11, 128, 128}, {20, 11, 128, 128}},
      {"TR", {550, 7, 30, 30}, {355, 7, 30, 30}, {763, 7, 30, 30}},
      {"LB", {25, 249, 128, 99}, {25, 53, 128, 99}, {25, 378, 128, 99}},
      {"", {167, 49, 400, 400}, {167, 49, 400, 400}, {167, 49, 400, 400}},
      {"TRB", {1163, 49, 12, 413}, {968, 49, 12, 217}, {1376, 49, 12, 542}},
  };
  TestWindow w(587, 471);
  std::vector<Canvas*> controls;
  for (const Case& c : cases) {
    Canvas* k = w.Add(c.at587x471.Left, c.at587x471.Top, c.at587x471.Width, c.at587x471.Height);
    std::string l = c.locks;
    k->LockLeft = l.find('L') != std::string::npos;
    k->LockTop = l.find('T') != std::string::npos;
    k->LockRight = l.find('R') != std::string::npos;
    k->LockBottom = l.find('B') != std::string::npos;
    controls.push_back(k);
  }
  w.Show();
  // By code, then by the user, and back: the distances are kept exactly.
  w.SetBounds(w.Left(), w.Top(), 392, 275);
  for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i]->Bounds(), cases[i].at392x275) << cases[i].locks;
  UserResize(w, 800, 600, 3);
  for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i]->Bounds(), cases[i].at800x600) << cases[i].locks;
  w.SetBounds(w.Left(), w.Top(), 587, 471);
  for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i]->Bounds(), cases[i].at587x471) << cases[i].locks;
}

TEST_F(WindowTest, ChildrenKeepTheirDistancesToTheirParentsEdges) {
  struct Case {
    const char* parentLocks;
    Rect parent;
    const char* childLocks;
    Rect child;
    Rect childAt787x371;  // after the window grew by 200 and shrank by 100
  };
  const Case cases[] = {
      // A panel held to the bottom left takes its top-left-locked contents along.
      {"LB", {25, 249, 128, 99}, "LT", {33, 254, 113, 20}, {33, 154, 113, 20}},
      {"LB", {3, 445, 278, 35}, "LT", {9, 451, 60, 18}, {9, 351, 60, 18}},
      // A panel held to the top right: contents locked either way go with it.
      {"TR", {274, 9, 110, 26}, "TR", {281, 13, 79, 16}, {481, 13, 79, 16}},
      {"TR", {274, 9, 110, 26}, "LT", {290, 14, 10, 10}, {490, 14, 10, 10}},
      // Contents of a panel that stretches: as if held to the window.
      {"LTRB", {19, 10, 549, 441}, "LB", {25, 249, 128, 99}, {25, 149, 128, 99}},
      {"LTRB", {19, 10, 549, 441}, "LTRB", {20, 20, 500, 400}, {20, 20, 700, 300}},
      {"LTRB", {19, 10, 549, 441}, "", {167, 49, 400, 400}, {167, 49, 400, 400}},
      {"LTRB", {601, 10, 577, 455}, "TRB", {1163, 49, 12, 413}, {1363, 49, 12, 313}},
  };
  auto lock = [](fw::Control* c, const std::string& l) {
    c->LockLeft = l.find('L') != std::string::npos;
    c->LockTop = l.find('T') != std::string::npos;
    c->LockRight = l.find('R') != std::string::npos;
    c->LockBottom = l.find('B') != std::string::npos;
  };
  for (const Case& c : cases) {
    TestWindow w(587, 471);
    Canvas* parent = w.Add(c.parent.Left, c.parent.Top, c.parent.Width, c.parent.Height);
    lock(parent, c.parentLocks);
    Canvas* child = w.Add(c.child.Left, c.child.Top, c.child.Width, c.child.Height, parent);
    lock(child, c.childLocks);
    w.Show();
    w.SetBounds(w.Left(), w.Top(), 787, 371);
    EXPECT_EQ(child->Bounds(), c.childAt787x371) << c.parentLocks << " / " << c.childLocks;
    UserResize(w, 587, 471, 4);
    EXPECT_EQ(child->Bounds(), c.child) << c.parentLocks << " / " << c.childLocks << " back at the first size";
  }
}

TEST_F(WindowTest, ChildrenMoveWithTheirParentAndStayWithItAfterwards) {
  TestWindow w(587, 471);
  Canvas* panel = w.Add(25, 249, 128, 99);
  panel->LockLeft = panel->LockBottom = true;
  Canvas* inside = w.Add(33, 254, 113, 20, panel);
  inside->LockLeft = inside->LockTop = true;
  panel->SetLeft(-200);  // code moves the parent (a slide): its children come along
  EXPECT_EQ(inside->Left(), -192);
  w.SetHeight(771);      // then the window grows: the child keeps its place in the panel
  EXPECT_EQ(panel->Top(), 549);
  EXPECT_EQ(inside->Bounds(), (Rect{-192, 554, 113, 20}));
  panel->SetLeft(25);
  EXPECT_EQ(inside->Left(), 33);
}

TEST_F(WindowTest, AControlIsHiddenWhileAParentIsHidden) {
  TestWindow w;
  Canvas* outer = w.Add(0, 0, 200, 200);
  Canvas* inner = w.Add(10, 10, 100, 100, outer);
  Canvas* leaf = w.Add(20, 20, 50, 50, inner);
  int leafPaints = 0;
  leaf->Paint = [&](fw::Graphics&, const std::vector<Rect>&) { ++leafPaints; };
  w.Show();
  hb.RunPending();
  ASSERT_EQ(leafPaints, 1);

  outer->SetVisible(false);
  EXPECT_FALSE(leaf->Visible());
  EXPECT_TRUE(leaf->VisibleSetting());
  EXPECT_EQ(w.HitTest(30, 30), nullptr);
  leaf->Refresh();
  w.Refresh();
  hb.RunPending();
  EXPECT_EQ(leafPaints, 1);

  leaf->SetVisible(false);
  outer->SetVisible(true);
  EXPECT_TRUE(inner->Visible());
  EXPECT_FALSE(leaf->Visible());
  leaf->SetVisible(true);
  EXPECT_TRUE(leaf->Visible());
  EXPECT_EQ(w.HitTest(30, 30), leaf);
}

TEST_F(WindowTest, LaterControlsLieAboveAndOnlyShownEnabledOnesAreHit) {
  TestWindow w;
  Canvas* below = w.Add(0, 0, 100, 100, nullptr, "below");
  Canvas* above = w.Add(50, 50, 100, 100, nullptr, "above");
  Canvas* clipped = w.Add(90, 0, 50, 40, below, "clipped");  // partly outside its parent
  auto* button = w.Add<fw::PushButton>(60, 60, 20, 20, nullptr, "button");
  Canvas* overButton = w.Add(55, 55, 40, 40, nullptr, "over button");  // made later, drawn below the widget

  EXPECT_EQ(w.HitTest(75, 75)->Name(), "button");  // native widgets lie above every canvas
  EXPECT_EQ(w.HitTest(58, 58)->Name(), "over button");
  EXPECT_EQ(w.HitTest(52, 52)->Name(), "above");
  EXPECT_EQ(w.HitTest(10, 10)->Name(), "below");
  EXPECT_EQ(w.HitTest(95, 10)->Name(), "clipped");
  EXPECT_EQ(w.HitTest(120, 10), nullptr);  // inside the child, outside its parent
  EXPECT_EQ(w.HitTest(100, 10), nullptr);  // right edges are outside

  overButton->SetVisible(false);
  button->SetVisible(false);
  above->SetEnabled(false);
  EXPECT_EQ(w.HitTest(58, 58)->Name(), "below");
  EXPECT_EQ(w.HitTest(120, 120), nullptr);
  (void)clipped;
}

TEST_F(WindowTest, ANativeWidgetHidesUnderAnyLaterCanvasThatPaintsOverItsWholeRectangle) {
  TestWindow w(587, 471);
  Canvas* holder = w.Add(3, 445, 278, 35, nullptr, "holder");
  auto* button = w.Add<fw::PushButton>(9, 451, 60, 18, holder, "button");
  Canvas* later = w.Add(0, 400, 587, 71, nullptr, "later");
  later->Paint = [](fw::Graphics& g, const std::vector<Rect>&) { g.FillRect(0, 0, g.Width(), g.Height()); };
  later->SetVisible(false);
  w.Show();
  EXPECT_TRUE(button->ShownOnScreen()) << "the holder, made before it, lies below";
  // The widget shows beyond its shrunken holder; a later control over that
  // part still covers it.
  holder->SetHeight(3);
  later->SetVisible(true);
  EXPECT_FALSE(button->ShownOnScreen());
  later->SetBounds(0, 468, 587, 3);  // touching its bottom row only
  EXPECT_FALSE(button->ShownOnScreen());
  later->SetTop(469);
  EXPECT_TRUE(button->ShownOnScreen());
  // Shown, or moved, where a later control already lies: hidden at once.
  later->SetBounds(0, 0, 100, 100);
  button->SetVisible(false);
  button->SetBounds(10, 10, 60, 18);
  button->SetVisible(true);
  EXPECT_FALSE(button->ShownOnScreen());
  button->SetTop(200);
  EXPECT_TRUE(button->ShownOnScreen());
  button->SetTop(90);
  EXPECT_FALSE(button->ShownOnScreen());
}

// A class of its own draws in Event_Paint; it may say that it paints nothing.
struct OwnDrawing : Canvas {
  using Canvas::Canvas;
  bool paints = true;
  void Event_Paint(fw::Graphics& g, const std::vector<Rect>&) override { g.FillRect(0, 0, 4, 4); }
  bool Paints() const override { return paints; }
};
struct OwnClass : Canvas {
  using Canvas::Canvas;
};

// Only a later canvas that paints hides a widget beneath it: a container
// with no Paint handler, no backdrop and no Opaque promise draws nothing
// there, so the widget stays shown and takes the clicks; what paints inside
// such a container still hides it where it shows.
TEST_F(WindowTest, ANativeWidgetHidesOnlyUnderALaterCanvasThatPaints) {
  enum Kind { kPlain, kHandler, kBackdrop, kOpaque, kOwnClass, kOwnClassSaysNothing };
  struct Case {
    const char* what;
    Kind container;                      // the later canvas over the widget
    Rect child;                          // a painting child of it (empty: none)
    bool containerShown, hidden;
  };
  const Rect none{0, 0, 0, 0};
  const Case cases[] = {
      {"a plain container", kPlain, none, true, false},
      {"a Paint handler", kHandler, none, true, true},
      {"a backdrop", kBackdrop, none, true, true},
      {"an Opaque promise", kOpaque, none, true, true},
      {"a class of its own", kOwnClass, none, true, true},
      {"a class of its own that paints nothing", kOwnClassSaysNothing, none, true, false},
      {"a hidden canvas that paints", kHandler, none, false, false},
      {"a plain container with a painting child over the widget", kPlain, {45, 65, 10, 10}, true, true},
      {"a plain container with a painting child beside the widget", kPlain, {120, 120, 20, 20}, true, false},
      {"a painting child over the widget outside its parent", kPlain, {10, 55, 25, 30}, true, false},
      {"a hidden container with a painting child over the widget", kPlain, {45, 65, 10, 10}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w(200, 200);
    // The widget reaches out of the container to the left.
    auto* button = w.Add<fw::PushButton>(20, 60, 40, 20, nullptr, "button");
    Canvas* container = c.container == kOwnClass ? w.Add<OwnClass>(40, 50, 100, 100)
                        : c.container == kOwnClassSaysNothing ? w.Add<OwnDrawing>(40, 50, 100, 100)
                                                              : w.Add(40, 50, 100, 100);
    if (c.container == kOwnClassSaysNothing) static_cast<OwnDrawing*>(container)->paints = false;
    if (c.container == kHandler) container->Paint = [](fw::Graphics&, const std::vector<Rect>&) {};
    if (c.container == kBackdrop) container->SetBackdrop(fw::Picture::Create(4, 4));
    if (c.container == kOpaque) container->Opaque = true;
    if (!c.child.IsEmpty()) w.Add<OwnClass>(c.child.Left, c.child.Top, c.child.Width, c.child.Height, container);
    container->SetVisible(c.containerShown);
    w.Show();
    EXPECT_EQ(button->ShownOnScreen(), !c.hidden);
    EXPECT_EQ(w.HitTest(57, 62) == button, !c.hidden) << "a hidden widget takes no clicks";
  }
}

// A class of its own that takes presses in its Event_MouseDown and paints
// nothing (a cover that catches the next press).
struct OwnCover : Canvas {
  using Canvas::Canvas;
  std::vector<std::string>* log = nullptr;
  bool Event_MouseDown(int, int) override {
    log->push_back("canvas");
    return false;
  }
  bool Paints() const override { return false; }
  bool TakesPresses() const override { return true; }
};

// While a canvas that takes presses lies over a native widget made before
// it, the widget takes no press anywhere on it: over the canvas the press is
// the canvas's, beside it it passes on to what lies beneath (here the
// window). The widget stays shown unless the canvas paints. A press that
// reaches a push button or a check box works it (a click pushes, a click
// toggles), as the toolkit's widget does.
TEST_F(WindowTest, ACanvasThatTakesPressesTakesThemOverTheNativeWidgetBeneathIt) {
  enum Where { kOver, kBeside, kUnder, kChildOver };
  enum Kind { kPlain, kOwnCover };
  struct Case {
    const char* what;
    Where where;
    Kind kind;
    bool paints, presses, shown;
    bool widgetShown;
    const char* onBoth;     // a click where the widget and the canvas's place overlap
    const char* onWidget;   // a click on the widget beside the canvas
  };
  const Case cases[] = {
      {"a pressing canvas over it that paints nothing", kOver, kPlain, false, true, true, true, "canvas", "window"},
      {"a pressing canvas over it that paints", kOver, kPlain, true, true, true, false, "canvas", "window"},
      {"a pressing canvas beside it", kBeside, kPlain, false, true, true, true, "widget", "widget"},
      {"a pressing canvas beside it that paints", kBeside, kPlain, true, true, true, true, "widget", "widget"},
      {"a pressing canvas under it", kUnder, kPlain, false, true, true, true, "widget", "widget"},
      {"a pressing canvas under it that paints", kUnder, kPlain, true, true, true, true, "widget", "widget"},
      {"a hidden pressing canvas over it", kOver, kPlain, false, true, false, true, "widget", "widget"},
      {"a canvas over it that paints nothing and takes no presses", kOver, kPlain, false, false, true, true,
       "widget", "widget"},
      {"a canvas over it that paints and takes no presses", kOver, kPlain, true, false, true, false, "nobody",
       "window"},
      {"a class of its own over it that takes presses and paints nothing", kOver, kOwnCover, false, true, true, true,
       "canvas", "window"},
      {"a pressing child of a plain container over it", kChildOver, kPlain, false, true, true, true, "canvas",
       "window"},
  };
  for (bool checkBox : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (checkBox ? ", a check box" : ", a push button"));
      TestWindow w(200, 200);
      std::vector<std::string> log;
      const Rect place = c.where == kBeside ? Rect{100, 50, 60, 60} : Rect{40, 50, 100, 100};
      auto addCanvas = [&](fw::Control* parent, const Rect& r) -> Canvas* {
        if (c.kind == kOwnCover) {
          auto* cover = w.Add<OwnCover>(r.Left, r.Top, r.Width, r.Height, parent);
          cover->log = &log;
          return cover;
        }
        Canvas* k = w.Add(r.Left, r.Top, r.Width, r.Height, parent);
        if (c.paints) k->Paint = [](fw::Graphics& g, const std::vector<Rect>&) { g.FillRect(0, 0, 2, 2); };
        if (c.presses) k->MouseDown = [&log](int, int) {
          log.push_back("canvas");
          return false;
        };
        return k;
      };
      Canvas* canvas = c.where == kUnder ? addCanvas(nullptr, place) : nullptr;
      // The widget reaches out of the canvas's place to the left.
      fw::NativeControl* widget;
      if (checkBox) {
        auto* box = w.Add<fw::CheckBox>(20, 60, 40, 20);
        box->Action = [&log] { log.push_back("widget"); };
        widget = box;
      } else {
        auto* button = w.Add<fw::PushButton>(20, 60, 40, 20);
        button->Action = [&log] { log.push_back("widget"); };
        widget = button;
      }
      if (c.where == kOver || c.where == kBeside) canvas = addCanvas(nullptr, place);
      if (c.where == kChildOver)
        canvas = addCanvas(w.Add(place.Left, place.Top, place.Width, place.Height), Rect{45, 55, 10, 20});
      canvas->SetVisible(c.shown);
      w.Show();
      EXPECT_EQ(widget->ShownOnScreen(), c.widgetShown);

      auto pressAt = [&](int x, int y) {
        log.clear();
        w.presses.clear();
        SendClick(w, x, y);
        if (!w.presses.empty()) log.push_back("window");
        EXPECT_LE(log.size(), 1u);
        return log.empty() ? std::string("nobody") : log[0];
      };
      EXPECT_EQ(pressAt(50, 65), c.onBoth);
      EXPECT_EQ(pressAt(30, 65), c.onWidget);
    }
  }
}

// The widget takes presses again as soon as the cover over it goes or moves
// away, and not while a cover is shown over it or moved onto it.
TEST_F(WindowTest, AWidgetTakesPressesAgainOnceTheCoverOverItGoes) {
  TestWindow w(300, 200);
  int pushes = 0, covered = 0;
  auto* button = w.Add<fw::PushButton>(20, 60, 40, 20);
  button->Action = [&] { ++pushes; };
  Canvas* cover = w.Add(0, 0, 300, 200);
  cover->MouseDown = [&](int, int) {
    ++covered;
    cover->SetVisible(false);
    return false;
  };
  w.Show();
  EXPECT_TRUE(button->ShownOnScreen());
  EXPECT_TRUE(button->UnderPressingCanvas());
  SendClick(w, 30, 65);
  EXPECT_EQ(covered, 1) << "the cover takes the press and goes";
  EXPECT_EQ(pushes, 0);
  EXPECT_FALSE(button->UnderPressingCanvas());
  SendClick(w, 30, 65);
  EXPECT_EQ(pushes, 1);
  cover->SetBounds(100, 0, 200, 200);
  cover->SetVisible(true);
  EXPECT_TRUE(button->TakesPresses()) << "beside it";
  cover->SetLeft(59);
  EXPECT_FALSE(button->TakesPresses()) << "over its right column";
  button->SetEnabled(false);
  cover->SetLeft(60);
  EXPECT_FALSE(button->TakesPresses()) << "disabled";
  button->SetEnabled(true);
  EXPECT_TRUE(button->TakesPresses());
  SendClick(w, 30, 65);
  EXPECT_EQ(pushes, 2);
}

// Every kind of native widget takes no press under a canvas that takes
// presses: the canvas does, also over a drop-down menu or a label, which
// work nothing of their own on a press through the window. Once the canvas
// goes the widget is on top again. The window counts every press handed to
// it whoever takes it, and neither moves nor releases: a press the system
// shows that this count has not seen is still on its way.
TEST_F(WindowTest, EveryKindOfNativeWidgetTakesNoPressUnderAPressingCanvas) {
  struct Case {
    const char* kind;
    std::function<fw::NativeControl*(TestWindow&)> add;
  };
  const Case cases[] = {
      {"push button", [](TestWindow& w) { return w.Add<fw::PushButton>(20, 60, 60, 20); }},
      {"check box", [](TestWindow& w) { return w.Add<fw::CheckBox>(20, 60, 60, 20); }},
      {"drop-down menu", [](TestWindow& w) { return w.Add<fw::PopupMenu>(20, 60, 60, 20); }},
      {"label", [](TestWindow& w) { return w.Add<fw::Label>(20, 60, 60, 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TestWindow w(200, 200);
    fw::NativeControl* widget = c.add(w);
    Canvas* cover = w.Add(0, 0, 200, 200);
    int covered = 0;
    cover->MouseDown = [&](int, int) {
      ++covered;
      cover->SetVisible(false);
      return false;
    };
    w.Show();
    EXPECT_TRUE(widget->ShownOnScreen());
    EXPECT_FALSE(widget->TakesPresses());
    EXPECT_EQ(w.HitTest(50, 70), cover);
    EXPECT_EQ(w.PressesDispatched(), 0);
    SendMouseDown(w, 50, 70);
    SendMouseMove(w, 52, 70);
    SendMouseUp(w, 52, 70);
    EXPECT_EQ(covered, 1);
    EXPECT_EQ(w.PressesDispatched(), 1);
    EXPECT_EQ(w.HitTest(50, 70), widget);
    SendClick(w, 50, 70);
    EXPECT_EQ(covered, 1);
    EXPECT_EQ(w.PressesDispatched(), 2);
    SendClick(w, 150, 150);
    EXPECT_EQ(w.PressesDispatched(), 3) << "a press on the window itself";
  }
}

// A container that gains a backdrop paints from then on, and one that loses
// it stops: the widget beneath hides and shows at once.
TEST_F(WindowTest, ABackdropSetOrRemovedOnALaterContainerHidesOrShowsTheWidgetBeneath) {
  TestWindow w(200, 200);
  auto* box = w.Add<fw::CheckBox>(50, 60, 80, 18, nullptr, "box");
  Canvas* pane = w.Add(40, 50, 100, 100, nullptr, "pane");
  w.Show();
  ASSERT_TRUE(box->ShownOnScreen());
  pane->SetBackdrop(fw::Picture::Create(100, 100));
  EXPECT_FALSE(box->ShownOnScreen());
  pane->SetBackdrop(nullptr);
  EXPECT_TRUE(box->ShownOnScreen());
  // A canvas that paints, added after the window is shown, hides it as well.
  w.Add<OwnClass>(120, 70, 20, 20);
  EXPECT_FALSE(box->ShownOnScreen());
}

TEST_F(WindowTest, ACheckBoxCaptionReadsOnTheWindowsBackdrop) {
  struct Case {
    bool hasBackColor;
    fw::Color back, caption;
  };
  const Case cases[] = {
      {false, 0x000000, 0x000000},  // no back colour: a white window
      {true, 0x000000, 0xFFFFFF},   {true, 0x1F1F1F, 0xFFFFFF}, {true, 0x7F7F7F, 0xFFFFFF},
      {true, 0x808080, 0x000000},   {true, 0xFFFFFF, 0x000000}, {true, 0x0000FF, 0xFFFFFF},
      {true, 0xFFFF00, 0x000000},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.SetHasBackColor(c.hasBackColor);
    w.SetBackColor(c.back);
    auto* box = w.Add<fw::CheckBox>(10, 10, 100, 18);
    EXPECT_EQ(box->CaptionColor(), c.caption) << std::hex << c.back;
  }
  fw::CheckBox loose;
  EXPECT_EQ(loose.CaptionColor(), 0x000000u) << "outside a window";
}

TEST_F(WindowTest, ACapturingPressGetsItsDragsAndReleaseEvenOutside) {
  TestWindow w;
  Canvas* a = w.Add(10, 10, 50, 50);
  Canvas* b = w.Add(100, 10, 50, 50);
  Recorder r;
  r.Attach(a, "a");
  r.Attach(b, "b");
  w.Show();

  SendMouseMove(w, 20, 20);
  SendMouseDown(w, 20, 20);
  SendMouseMove(w, 120, 20);  // over b, still a's drag
  SendMouseUp(w, 130, 70);
  // Enter and exit wait for the release.
  EXPECT_EQ(r.log, (std::vector<std::string>{"a enter", "a down 10,10", "a drag 110,10", "a up 120,60", "a exit"}));

  // Without capture the release goes nowhere and enter/exit follow the pointer.
  r.log.clear();
  Recorder r2;
  r2.Attach(b, "b", false);
  SendMouseDown(w, 110, 20);
  SendMouseMove(w, 20, 20);
  SendMouseUp(w, 20, 20);
  EXPECT_EQ(r2.log, (std::vector<std::string>{"b enter", "b down 10,10", "b exit"}));
  EXPECT_EQ(r.log, (std::vector<std::string>{"a enter"}));

  // A press outside every control goes to the window.
  SendClick(w, 250, 150);
  EXPECT_EQ(w.presses, (std::vector<std::pair<int, int>>{{250, 150}}));
}

TEST_F(WindowTest, DoubleClickNeedsTwoQuickPressesAtOnePlace) {
  TestWindow w;
  Canvas* c = w.Add(10, 10, 50, 50);
  Recorder r;
  r.Attach(c, "c", true);
  w.Show();
  SendDoubleClick(w, 20, 30);
  EXPECT_EQ(r.log.back(), "c double 10,20");
  r.log.clear();
  hb.AdvanceTicks(31);
  SendClick(w, 20, 30);
  hb.AdvanceTicks(31);
  SendClick(w, 20, 30);
  SendClick(w, 40, 30);
  for (const auto& e : r.log) EXPECT_EQ(e.find("double"), std::string::npos) << e;
}

TEST_F(WindowTest, TheCursorIsTheOneOfTheControlUnderThePointer) {
  TestWindow w;
  Canvas* board = w.Add(10, 10, 50, 50);
  board->SetMouseCursor(fw::Cursors::HandOpen);
  w.Show();
  SendMouseMove(w, 20, 20);
  EXPECT_EQ(hb.WindowCursor(w), fw::Cursors::HandOpen);
  board->SetMouseCursor(fw::Cursors::HandClosed);  // changes at once under the pointer
  EXPECT_EQ(hb.WindowCursor(w), fw::Cursors::HandClosed);
  SendMouseMove(w, 100, 100);
  EXPECT_EQ(hb.WindowCursor(w), fw::Cursors::Standard);
}

TEST_F(WindowTest, UnusedWheelGoesToTheParentThenTheWindow) {
  TestWindow w;
  Canvas* panel = w.Add(10, 10, 200, 150);
  Canvas* grid = w.Add(20, 20, 100, 100, panel);
  std::vector<std::string> log;
  bool panelUses = true;
  grid->MouseWheel = [&](int x, int y, int, int dy) {
    log.push_back("grid " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(dy));
    return false;
  };
  panel->MouseWheel = [&](int x, int y, int, int dy) {
    log.push_back("panel " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(dy));
    return panelUses;
  };
  EXPECT_TRUE(SendWheel(w, 30, 40, 0, 3));
  EXPECT_EQ(log, (std::vector<std::string>{"grid 10,20 3", "panel 20,30 3"}));
  EXPECT_TRUE(w.wheel.empty());
  panelUses = false;
  SendWheel(w, 30, 40, 0, -1);
  EXPECT_EQ(w.wheel, (std::vector<int>{-1}));
}

TEST_F(WindowTest, KeysGoToTheFocusedControlThenTheWindow) {
  TestWindow w;
  Canvas* grid = w.Add(10, 10, 100, 100);
  Canvas* button = w.Add(150, 10, 30, 30);
  grid->AcceptFocus = true;
  std::vector<std::string> gridKeys;
  grid->KeyDown = [&](const std::string& k) {
    gridKeys.push_back(k);
    return k == "\r";
  };
  w.Show();
  grid->SetFocus();
  SendKey(w, "\r");
  SendKey(w, "x");
  EXPECT_EQ(gridKeys, (std::vector<std::string>{"\r", "x"}));
  EXPECT_EQ(w.keys, (std::vector<std::string>{"x"}));

  button->SetFocus();  // does not accept the focus: nothing changes
  EXPECT_EQ(w.Focus(), grid);
  w.SetFocus();
  SendKey(w, "\r");
  EXPECT_EQ(w.keys.back(), "\r");
  EXPECT_EQ(gridKeys.size(), 2u);
}

TEST_F(WindowTest, FocusLeavesAControlThatIsHiddenOrDisabled) {
  struct Case {
    const char* what;
    std::function<void(Canvas* parent, Canvas* grid)> takeAway;
  };
  const Case cases[] = {
      {"hidden", [](Canvas*, Canvas* g) { g->SetVisible(false); }},
      {"parent hidden", [](Canvas* p, Canvas*) { p->SetVisible(false); }},
      {"disabled", [](Canvas*, Canvas* g) { g->SetEnabled(false); }},
      {"parent disabled", [](Canvas* p, Canvas*) { p->SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w;
    Canvas* parent = w.Add(0, 0, 200, 200);
    Canvas* grid = w.Add(10, 10, 100, 100, parent);
    grid->AcceptFocus = true;
    Recorder r;
    r.Attach(grid, "grid");
    grid->KeyDown = [](const std::string&) { return true; };
    w.Show();
    grid->SetFocus();
    c.takeAway(parent, grid);
    EXPECT_EQ(w.Focus(), nullptr);
    EXPECT_EQ(r.log, (std::vector<std::string>{"grid got focus", "grid lost focus"}));
    SendKey(w, "a");
    EXPECT_EQ(w.keys, (std::vector<std::string>{"a"}));
    grid->SetFocus();  // refused while it cannot take keys
    EXPECT_EQ(w.Focus(), nullptr);
  }
}

TEST_F(WindowTest, RefreshRequestsAreCoalescedIntoOnePaint) {
  TestWindow w;
  Canvas* under = w.Add(0, 0, 200, 200);
  Canvas* board = w.Add(10, 10, 100, 100);
  Canvas* top = w.Add(50, 50, 100, 100);
  int underPaints = 0, boardPaints = 0, topPaints = 0;
  std::vector<Rect> boardAreas;
  under->Paint = [&](fw::Graphics&, const std::vector<Rect>&) { ++underPaints; };
  board->Paint = [&](fw::Graphics&, const std::vector<Rect>& areas) {
    ++boardPaints;
    boardAreas = areas;
  };
  top->Paint = [&](fw::Graphics&, const std::vector<Rect>&) { ++topPaints; };

  board->Refresh();  // before the window is shown: only recorded
  board->Refresh();
  EXPECT_EQ(boardPaints, 0);
  w.Show();
  hb.RunPending();
  EXPECT_EQ(boardPaints, 1);
  EXPECT_EQ(w.paints, 1);

  board->Refresh();
  board->Refresh();
  board->RefreshRect(5, 5, 10, 10);
  hb.RunPending();
  EXPECT_EQ(boardPaints, 2);
  EXPECT_EQ(boardAreas, (std::vector<Rect>{{0, 0, 100, 100}}));
  EXPECT_EQ(underPaints, 2);  // erasing repaints what lies beneath
  EXPECT_EQ(topPaints, 2);    // and what lies above

  board->Refresh(false);  // without erasing: from the board upwards only
  hb.RunPending();
  EXPECT_EQ(boardPaints, 3);
  EXPECT_EQ(underPaints, 2);
  EXPECT_EQ(topPaints, 3);
  EXPECT_EQ(w.paints, 2);
  hb.RunPending();
  EXPECT_EQ(boardPaints, 3);  // nothing pending, nothing painted
}

TEST_F(WindowTest, RepaintsFromAControlFollowPaintOrderNotCreationOrder) {
  TestWindow w;
  Canvas* pane = w.Add(0, 0, 200, 100);
  Canvas* cover = w.Add(0, 0, 200, 100);  // made before the pane's children, lies above them
  std::vector<Canvas*> items;
  for (int i = 0; i < 8; ++i) items.push_back(w.Add(i * 20, 10, 15, 15, pane));
  std::map<Canvas*, int> paints;
  for (Canvas* c : items) c->Paint = [&, c](fw::Graphics&, const std::vector<Rect>&) { ++paints[c]; };
  pane->Paint = [&](fw::Graphics&, const std::vector<Rect>&) { ++paints[pane]; };
  cover->Paint = [&](fw::Graphics&, const std::vector<Rect>&) { ++paints[cover]; };
  w.Show();
  hb.RunPending();
  paints.clear();

  // More separate requests than are kept apart: they merge into one area
  // painted from the lowest of the layers asked for.
  cover->Refresh(false);
  for (Canvas* c : items) c->Refresh(false);
  hb.RunPending();
  EXPECT_EQ(paints[pane], 0);
  EXPECT_EQ(paints[cover], 1);
  for (Canvas* c : items) EXPECT_EQ(paints[c], 1);
}

// Where an opaque canvas lies, neither the window nor the canvases beneath it
// are painted again; around it they are, and the frame shows both.
TEST_F(WindowTest, AnOpaqueCanvasHidesWhatLiesBeneathFromPainting) {
  TestWindow w(300, 200);
  Canvas* under = w.Add(0, 0, 300, 200);
  Canvas* cover = w.Add(100, 50, 100, 100);
  Canvas* above = w.Add(150, 100, 20, 20);
  std::vector<Rect> underAreas, windowAreas;
  int coverPaints = 0, abovePaints = 0;
  under->Paint = [&](fw::Graphics& g, const std::vector<Rect>& areas) {
    underAreas = areas;
    g.ForeColor = 0x00FF00;
    g.FillRect(0, 0, g.Width(), g.Height());
  };
  cover->Paint = [&](fw::Graphics& g, const std::vector<Rect>&) {
    ++coverPaints;
    g.ForeColor = 0xFF0000;
    g.FillRect(0, 0, g.Width(), g.Height());
  };
  above->Paint = [&](fw::Graphics&, const std::vector<Rect>&) { ++abovePaints; };
  w.Show();
  hb.RunPending();

  struct Case {
    bool opaque;
    std::vector<Rect> underAreas;  // what the canvas beneath repaints
  } cases[] = {
      {false, {{0, 0, 300, 200}}},
      {true, {{0, 0, 300, 50}, {0, 150, 300, 50}, {0, 50, 100, 100}, {200, 50, 100, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opaque);
    cover->Opaque = c.opaque;
    underAreas.clear();
    coverPaints = abovePaints = 0;
    w.Refresh();
    hb.RunPending();
    EXPECT_EQ(underAreas, c.underAreas);
    EXPECT_EQ(coverPaints, 1);
    EXPECT_EQ(abovePaints, 1);
    fw::PicturePtr frame = hb.LastFrame(w);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Surface().Pixel(150, 60) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame->Surface().Pixel(50, 60) & 0xFFFFFF, 0x00FF00u);
  }
  // Hidden, it hides nothing.
  cover->SetVisible(false);
  underAreas.clear();
  w.Refresh();
  hb.RunPending();
  EXPECT_EQ(underAreas, (std::vector<Rect>{{0, 0, 300, 200}}));
}

TEST_F(WindowTest, DrawingOutsidePaintShowsInTheNextFrame) {
  for (int multiple : {1, 2}) {
    SCOPED_TRACE(multiple);
    hb.SetRetinaMultiple(multiple);
    TestWindow w(100, 80);
    Canvas* board = w.Add(10, 20, 30, 30);
    Canvas* hidden = w.Add(60, 20, 30, 30);
    hidden->SetVisible(false);
    w.Show();
    hb.RunPending();
    int frames = hb.FrameCount(w);

    auto g = board->Graphics();
    g->ForeColor = 0xFF0000;
    g->FillRect(-50, -50, 500, 500);  // clipped to the board
    auto h = hidden->Graphics();
    h->ForeColor = 0x00FF00;
    h->FillRect(0, 0, 30, 30);  // a hidden control draws nothing
    EXPECT_EQ(hb.FrameCount(w), frames);
    hb.RunPending();
    ASSERT_EQ(hb.FrameCount(w), frames + 1);
    fw::PicturePtr f = hb.LastFrame(w);
    ASSERT_EQ(f->Width(), 100 * multiple);
    auto px = [&](int x, int y) { return f->Surface().Pixel(x * multiple, y * multiple) & 0xFFFFFF; };
    EXPECT_EQ(px(10, 20), 0xFF0000u);
    EXPECT_EQ(px(39, 49), 0xFF0000u);
    EXPECT_EQ(px(40, 50), 0xFFFFFFu);
    EXPECT_EQ(px(9, 19), 0xFFFFFFu);
    EXPECT_EQ(px(70, 30), 0xFFFFFFu);
    EXPECT_EQ(board->RetinaMultiple(), multiple);
  }
}

// A pass of the loop shows anew only the areas that changed: what a repaint
// asked for (merged into one once there are too many), what was drawn
// outside Paint (within the control, its parent and the part asked for).
// The rest of the frame keeps what it showed.
TEST_F(WindowTest, AFrameShowsAnewOnlyTheAreasThatChanged) {
  TestWindow w(300, 200);
  Canvas* panel = w.Add(100, 50, 150, 100);
  Canvas* inside = w.Add(90, 60, 40, 20, panel);  // sticks out of the panel on the left
  Canvas* small = w.Add(10, 10, 20, 20);
  w.Show();
  hb.RunPending();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<Rect> shown;
  } cases[] = {
      {"a control's repaint", [&] { small->Refresh(); }, {{10, 10, 20, 20}}},
      {"a control's repaint, not erasing", [&] { panel->Refresh(false); }, {{100, 50, 150, 100}}},
      {"a part of the window", [&] { w.RefreshRect(5, 6, 7, 8); }, {{5, 6, 7, 8}}},
      {"two controls", [&] { small->Refresh(); panel->RefreshRect(10, 10, 5, 5); }, {{10, 10, 20, 20}, {110, 60, 5, 5}}},
      {"too many areas",
       [&] { for (int i = 0; i < 9; ++i) w.RefreshRect(i * 20, 0, 5, 5); },
       {{0, 0, 5, 5}, {20, 0, 5, 5}, {40, 0, 5, 5}, {60, 0, 5, 5}, {80, 0, 5, 5}, {100, 0, 5, 5}, {120, 0, 5, 5},
        {140, 0, 5, 5}, {0, 0, 165, 5}}},
      {"drawing outside Paint", [&] { inside->Graphics()->FillRect(0, 0, 40, 20); }, {{100, 60, 30, 20}}},
      {"drawing in a part", [&] { small->Graphics(Rect{2, 3, 4, 50})->FillRect(0, 0, 20, 20); }, {{12, 13, 4, 17}}},
      {"the whole window", [&] { w.Refresh(); }, {{0, 0, 300, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    hb.RunPending();
    EXPECT_EQ(hb.LastFrameAreas(w), c.shown);
  }

  // Pixels changed outside the areas asked for stay as they were shown.
  auto g = small->Graphics(Rect{0, 0, 5, 5});
  g->ForeColor = 0xFF0000;
  g->FillRect(0, 0, 20, 20);
  cairo_t* cr = cairo_create(w.BackingSurface());
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 200, 150, 10, 10);
  cairo_fill(cr);
  cairo_destroy(cr);
  hb.RunPending();
  fw::PicturePtr frame = hb.LastFrame(w);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Surface().Pixel(12, 12) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(frame->Surface().Pixel(16, 16) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(frame->Surface().Pixel(205, 155) & 0xFFFFFF, 0xFFFFFFu);
}

// A window manager may give a window any size: the backing surface keeps no
// more than the screens together can show, over the screens, while drawing,
// locks and hit-testing keep the window's own size.
TEST_F(WindowTest, AWindowLargerThanTheScreensKeepsOnlyWhatTheyShow) {
  // Two monitors side by side: together 700 x 300.
  hb.SetScreens({fw::ScreenInfo{0, 0, 400, 300, 0, 0, 400, 300}, fw::ScreenInfo{400, 0, 300, 250, 400, 0, 300, 250}});
  for (int multiple : {1, 2}) {
    SCOPED_TRACE(multiple);
    hb.SetRetinaMultiple(multiple);
    TestWindow w(600, 280);
    w.SetHasBackColor(true);
    w.SetBackColor(0x203040);
    Canvas* near = w.Add(10, 20, 30, 30);
    Canvas* corner = w.Add(560, 240, 30, 30);  // follows the right and bottom edges
    corner->LockLeft = false;
    corner->LockTop = false;
    corner->LockRight = true;
    corner->LockBottom = true;
    Canvas* middle = w.Add(200, 180, 30, 30);  // 400 from the right, 100 from the bottom
    middle->LockLeft = false;
    middle->LockTop = false;
    middle->LockRight = true;
    middle->LockBottom = true;
    int cornerPaints = 0;
    auto fill = [](fw::Color c) {
      return [c](fw::Graphics& g, const std::vector<Rect>&) {
        g.ForeColor = c;
        g.FillRect(0, 0, g.Width(), g.Height());
      };
    };
    near->Paint = fill(0xFF0000);
    middle->Paint = fill(0xFFFF00);
    corner->Paint = [&](fw::Graphics& g, const std::vector<Rect>& areas) {
      ++cornerPaints;
      fill(0x00FF00)(g, areas);
    };
    w.Show();
    hb.RunPending();
    auto surfaceSize = [&] {
      return std::pair(cairo_image_surface_get_width(w.BackingSurface()),
                       cairo_image_surface_get_height(w.BackingSurface()));
    };
    // Spanning both monitors within their box: the whole window, as ever.
    EXPECT_EQ(w.BackingArea(), (Rect{0, 0, 600, 280}));
    EXPECT_EQ(surfaceSize(), std::pair(600 * multiple, 280 * multiple));

    struct Case {
      Rect bounds;  // the window in screen points
      Rect kept;    // the part of it the surface holds
    } cases[] = {
        {{0, 0, 16000, 12000}, {0, 0, 700, 300}},
        {{-15000, -11900, 16000, 12000}, {15000, 11700, 700, 300}},  // its lower edge on the screens: its last rows
        {{-200, 50, 1000, 200}, {200, 0, 700, 200}},                 // wider only
        {{300, 100, 16000, 12000}, {0, 0, 700, 300}},                // off to the lower right
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.bounds.Left);
      w.SetBounds(c.bounds.Left, c.bounds.Top, c.bounds.Width, c.bounds.Height);
      hb.RunPending();
      ASSERT_EQ(w.Width(), c.bounds.Width);
      EXPECT_EQ(w.BackingArea(), c.kept);
      EXPECT_EQ(surfaceSize(), std::pair(c.kept.Width * multiple, c.kept.Height * multiple));
      // The frame is the kept part: a window point p is at p - kept's corner.
      fw::PicturePtr f = hb.LastFrame(w);
      ASSERT_NE(f, nullptr);
      auto px = [&](int x, int y) {
        return f->Surface().Pixel((x - c.kept.Left) * multiple, (y - c.kept.Top) * multiple) & 0xFFFFFF;
      };
      auto kept = [&](int x, int y) { return c.kept.Contains(x, y); };
      EXPECT_EQ(corner->Left(), c.bounds.Width - 40) << "the lock follows the window's own size";
      EXPECT_EQ(w.HitTest(corner->Left() + 5, corner->Top() + 5), corner);
      EXPECT_EQ(w.HitTest(c.bounds.Width - 1, 0), nullptr);
      if (kept(15, 25)) {
        EXPECT_EQ(px(15, 25), 0xFF0000u);
        EXPECT_EQ(px(45, 25), 0x203040u);
      }
      if (kept(corner->Left(), corner->Top())) {
        EXPECT_EQ(px(corner->Left(), corner->Top()), 0x00FF00u);
        EXPECT_EQ(px(corner->Left() + 29, corner->Top() + 29), 0x00FF00u);
        EXPECT_EQ(px(corner->Left() - 1, corner->Top()), 0x203040u);
      }
      const int mx = middle->Left(), my = middle->Top();
      if (kept(mx, my)) {
        EXPECT_EQ(px(mx + 29, my + 29), 0xFFFF00u);
      }
      // Drawing outside Paint lands in the kept part at the same place.
      for (Canvas* target : {near, middle}) {
        auto g = target->Graphics();
        g->ForeColor = 0x0000FF;
        g->FillRect(0, 0, 5, 5);
      }
      hb.RunPending();
      f = hb.LastFrame(w);
      if (kept(10, 20)) {
        EXPECT_EQ(px(12, 22), 0x0000FFu);
        EXPECT_EQ(px(16, 26), 0xFF0000u);
      }
      if (kept(mx, my)) {
        EXPECT_EQ(px(mx + 2, my + 2), 0x0000FFu);
        EXPECT_EQ(px(mx + 6, my + 6), 0xFFFF00u);
        EXPECT_EQ(px(mx - 1, my + 2), 0x203040u);
      }
      EXPECT_TRUE(kept(10, 20) || kept(mx, my)) << "the case probes a part that shows";
    }
    // A canvas wholly beyond the kept part is not painted at all.
    w.SetBounds(0, 0, 16000, 12000);
    hb.RunPending();
    cornerPaints = 0;
    w.Refresh();
    hb.RunPending();
    EXPECT_EQ(cornerPaints, 0);
    // Moving the window brings another part onto the screens.
    w.SetBounds(-15300, -11700, 16000, 12000);
    hb.RunPending();
    EXPECT_EQ(w.BackingArea(), (Rect{15300, 11700, 700, 300}));
    EXPECT_EQ(cornerPaints, 1);
    // Back within the screens: the whole window again.
    w.SetBounds(20, 10, 500, 250);
    hb.RunPending();
    EXPECT_EQ(w.BackingArea(), (Rect{0, 0, 500, 250}));
    EXPECT_EQ(surfaceSize(), std::pair(500 * multiple, 250 * multiple));
    w.Close();
  }
}

TEST_F(WindowTest, AnAnimationLoopEndsUnderTheHeadlessClock) {
  fw::Application app;
  TestWindow w;
  Canvas* board = w.Add(0, 0, 100, 100);
  fw::Timer ticker;
  int tickerRuns = 0;
  ticker.Action = [&] { ++tickerRuns; };
  ticker.SetPeriod(50);
  ticker.SetMode(fw::Timer::kModeMultiple);
  w.Show();
  int passes = 0;
  const int32_t end = fw::Ticks() + 15;
  while (fw::Ticks() < end) {
    auto g = board->Graphics();
    g->FillRect(0, 0, passes % 100, 10);
    w.UpdateNow();
    app.DoEvents(-1);
    ASSERT_LT(++passes, 1000);
  }
  EXPECT_EQ(passes, 8);  // UpdateNow and DoEvents: a tick each
  EXPECT_GE(hb.FrameCount(w), passes);
  // 16 ticks = 266 ms; a repeating timer counts its period from each firing.
  EXPECT_GE(tickerRuns, 4);
}

}  // namespace
