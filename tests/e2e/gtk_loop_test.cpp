// The event loop and timers of the GTK backend (needs an X display: run by
// run_under_xvfb.sh). No test measures time: each waits for what must
// happen and a guard timer ends a run that hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "framework/Clock.h"
#include "framework/gtk/GtkBackend.h"
#include "framework/gtk/GtkWindowPeer.h"
#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Timer.h"
#include "framework/ui/Window.h"

namespace {

class LoopApp : public fw::Application {
 public:
  std::function<void()> OnOpen;
  int opens = 0;
  int closes = 0;
  void Event_Open() override {
    ++opens;
    if (OnOpen) OnOpen();
  }
  void Event_Close() override { ++closes; }
};

class GtkLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int run = 0;
    fw::gtk::BackendOptions options;
    options.AppId = "org.example.Tessora.LoopTest" + std::to_string(++run);
    options.LoadFontAliases = false;
    auto backend = fw::gtk::CreateBackend(options);
    ASSERT_NE(backend, nullptr) << "no X display";
    fw::SetBackend(std::move(backend));
  }
  void TearDown() override { fw::SetBackend(nullptr); }

  // Runs the loop with a guard: a run that hangs ends with exit code 99.
  int RunGuarded(LoopApp& app) {
    fw::Timer guard;
    guard.SetPeriod(20000);
    guard.Action = [&] { app.Quit(99); };
    auto open = app.OnOpen;
    app.OnOpen = [&, open] {
      guard.SetMode(fw::Timer::kModeSingle);
      if (open) open();
    };
    return app.Run();
  }
};

TEST_F(GtkLoopTest, RunRaisesOpenAndQuitEndsItWithTheExitCode) {
  LoopApp app;
  fw::Timer t;
  t.SetPeriod(1);
  t.Action = [&] { app.Quit(7); };
  app.OnOpen = [&] { t.SetMode(fw::Timer::kModeSingle); };
  EXPECT_EQ(RunGuarded(app), 7);
  EXPECT_EQ(app.opens, 1);
  EXPECT_EQ(app.closes, 1);
}

TEST_F(GtkLoopTest, QuitInsideOpenEndsTheRunAtOnce) {
  LoopApp app;
  app.OnOpen = [&] { app.Quit(3); };
  EXPECT_EQ(RunGuarded(app), 3);
  EXPECT_EQ(app.closes, 1);
}

TEST_F(GtkLoopTest, SingleShotFiresOnceAndMayArmItselfAgain) {
  LoopApp app;
  fw::Timer once, rearm, end;
  int onceCount = 0, rearmCount = 0;
  once.SetPeriod(5);
  once.Action = [&] { ++onceCount; };
  rearm.SetPeriod(5);
  rearm.Action = [&] {
    if (++rearmCount < 3) rearm.SetMode(fw::Timer::kModeSingle);
  };
  // Ends the run well after both could have fired more often.
  end.SetPeriod(5);
  int endBeats = 0;
  end.Action = [&] {
    if (rearmCount >= 3 && ++endBeats > 10) app.Quit(0);
  };
  app.OnOpen = [&] {
    once.SetMode(fw::Timer::kModeSingle);
    rearm.SetMode(fw::Timer::kModeSingle);
    end.SetMode(fw::Timer::kModeMultiple);
  };
  EXPECT_EQ(RunGuarded(app), 0);
  EXPECT_EQ(onceCount, 1);
  EXPECT_EQ(rearmCount, 3);
  EXPECT_EQ(once.Mode(), fw::Timer::kModeOff);
}

TEST_F(GtkLoopTest, RepeatingTimersOfPeriodZeroAndMoreRunUntilTurnedOff) {
  for (int period : {0, 3}) {
    SCOPED_TRACE(period);
    LoopApp app;
    fw::Timer repeat, after;
    int beats = 0, afterBeats = 0;
    repeat.SetPeriod(period);
    repeat.Action = [&] {
      if (++beats == 5) {
        repeat.SetMode(fw::Timer::kModeOff);
        after.SetMode(fw::Timer::kModeMultiple);
      }
    };
    after.SetPeriod(5);
    after.Action = [&] {
      if (++afterBeats == 5) app.Quit(0);
    };
    app.OnOpen = [&] { repeat.SetMode(fw::Timer::kModeMultiple); };
    EXPECT_EQ(RunGuarded(app), 0);
    EXPECT_EQ(beats, 5) << "a timer turned off in its Action never fires again";
  }
}

TEST_F(GtkLoopTest, DoEventsInsideAnActionNeverRunsThatActionAgain) {
  LoopApp app;
  fw::Timer busy, idle;
  int depth = 0, maxDepth = 0, beats = 0, idleBeats = 0;
  busy.SetPeriod(0);
  idle.SetPeriod(0);
  idle.Action = [&] { ++idleBeats; };
  busy.Action = [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // An animation loop: many passes while this Action runs. A period-0
    // timer that keeps itself armed must not make a pass endless.
    for (int i = 0; i < 20; ++i) app.DoEvents(-1);
    --depth;
    if (++beats == 3) app.Quit(0);
  };
  app.OnOpen = [&] {
    busy.SetMode(fw::Timer::kModeMultiple);
    idle.SetMode(fw::Timer::kModeMultiple);
  };
  EXPECT_EQ(RunGuarded(app), 0);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_GT(idleBeats, 0) << "other timers still run inside the passes";
}

TEST_F(GtkLoopTest, DestroyingAnArmedTimerCancelsIt) {
  LoopApp app;
  int fired = 0;
  auto doomed = std::make_unique<fw::Timer>();
  doomed->SetPeriod(1);
  doomed->Action = [&] { ++fired; };
  fw::Timer end;
  end.SetPeriod(30);
  end.Action = [&] { app.Quit(0); };
  app.OnOpen = [&] {
    doomed->SetMode(fw::Timer::kModeMultiple);
    doomed.reset();
    end.SetMode(fw::Timer::kModeSingle);
  };
  EXPECT_EQ(RunGuarded(app), 0);
  EXPECT_EQ(fired, 0);
}

TEST_F(GtkLoopTest, TimersSlowerThanTheirPeriodStillLetTheWindowRepaint) {
  // A repeating timer whose Action takes longer than its period is due again
  // as soon as it returns; the window must still be painted between beats,
  // as a slow machine would otherwise show no frame until the timer stops.
  LoopApp app;
  fw::Window window;
  window.SetBounds(100, 100, 200, 150);
  auto* canvas = window.AddControl(std::make_unique<fw::Canvas>("board"));
  canvas->SetBounds(10, 10, 100, 100);
  int paints = 0, beats = 0, paintsWhileBusy = 0;
  fw::Timer slow;
  slow.SetPeriod(5);
  slow.Action = [&] {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(12);
    while (std::chrono::steady_clock::now() < until) {
    }
    canvas->Refresh();
    if (++beats == 60) {
      paintsWhileBusy = paints;
      app.Quit(0);
    }
  };
  canvas->Paint = [&](fw::Graphics&, const std::vector<fw::Rect>&) {
    // The timer starts with the first frame.
    if (++paints == 1) slow.SetMode(fw::Timer::kModeMultiple);
  };
  app.OnOpen = [&] { window.Show(); };
  EXPECT_EQ(RunGuarded(app), 0);
  EXPECT_GT(paintsWhileBusy, 5) << "the slow timer kept the window from repainting";
}

TEST_F(GtkLoopTest, AnAnimationLoopPresentsOncePerRefreshAndRunsEventsBetweenFrames) {
  // The loop of the game's animations: draw, present at once, let events
  // run. Each pass waits for the display's next refresh (60 Hz here, as on
  // most displays, on the grid of the ticks), so no two passes present within
  // one tick; the waiting runs the timers that come due meanwhile.
  LoopApp app;
  fw::Window window;
  window.SetBounds(100, 100, 200, 150);
  auto* canvas = window.AddControl(std::make_unique<fw::Canvas>("board"));
  canvas->SetBounds(10, 10, 100, 100);
  constexpr int kPasses = 30;
  std::multiset<int32_t> presentedTicks;
  int beats = 0, beatsDuringLoop = 0;
  fw::Timer beat, start;
  beat.SetPeriod(2);
  beat.Action = [&] { ++beats; };
  start.SetPeriod(10);
  start.Action = [&] {
    beat.SetMode(fw::Timer::kModeMultiple);
    const int before = beats;
    for (int i = 0; i < kPasses; ++i) {
      if (auto g = canvas->Graphics()) {
        g->ForeColor = fw::Color(static_cast<uint32_t>(i * 8) << 16);
        g->FillRect(0, 0, 100, 100);
      }
      // The tick the pass presents in, taken as it asks to present: the
      // present itself may end in the next tick on a busy machine.
      presentedTicks.insert(fw::Ticks());
      window.UpdateNow();
      app.DoEvents(-1);
    }
    beatsDuringLoop = beats - before;
    app.Quit(0);
  };
  bool started = false;
  canvas->Paint = [&](fw::Graphics&, const std::vector<fw::Rect>&) {
    // The loop starts once the window is on screen.
    if (!started) start.SetMode(fw::Timer::kModeSingle);
    started = true;
  };
  app.OnOpen = [&] { window.Show(); };
  EXPECT_EQ(RunGuarded(app), 0);
  ASSERT_EQ(presentedTicks.size(), static_cast<size_t>(kPasses));
  int repeated = 0;
  for (int32_t t : std::set<int32_t>(presentedTicks.begin(), presentedTicks.end()))
    repeated += static_cast<int>(presentedTicks.count(t)) - 1;
  EXPECT_EQ(repeated, 0) << "passes presented within a tick that had a frame already";
  EXPECT_GT(beatsDuringLoop, kPasses / 2) << "the passes ran the timer while they waited";
}

// The colour of a screen pixel as the X server holds it now.
uint32_t ScreenPixel(int x, int y) {
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (!pb) return 0xDEADBEEF;
  const guchar* p = gdk_pixbuf_read_pixels(pb);
  const uint32_t colour = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  g_object_unref(pb);
  return colour;
}

// A window with one canvas filled with a colour of the test's, and the
// screen pixel at the canvas's middle.
struct ColourWindow {
  fw::Window window;
  fw::Canvas* canvas = nullptr;
  uint32_t colour = 0x000000;
  ColourWindow() {
    window.SetBounds(100, 100, 200, 150);
    canvas = window.AddControl(std::make_unique<fw::Canvas>("board"));
    canvas->SetBounds(10, 10, 100, 100);
    canvas->Paint = [this](fw::Graphics& g, const std::vector<fw::Rect>&) {
      g.ForeColor = fw::Color(colour);
      g.FillRect(0, 0, 100, 100);
    };
  }
  uint32_t OnScreen() const { return ScreenPixel(window.Left() + 60, window.Top() + 60); }
};

TEST_F(GtkLoopTest, WhenShownRunsOnceWhatWasDrawnBeforeIsOnTheXServer) {
  // The promise the frame log's end lines rest on: what waits for WhenShown
  // runs only once everything drawn before it is on the X server, however
  // it gets there: a canvas's refresh shown directly at the next pass, a
  // drawing outside Paint, a refresh right after a presented frame (which
  // GTK's paint shows at the display's next refresh). Each round draws a
  // new colour and reads the screen in the callback.
  LoopApp app;
  ColourWindow w;
  constexpr int kRounds = 30;
  struct Seen {
    int way;
    uint32_t drawn, shown;
  };
  std::vector<Seen> seen;
  fw::Timer next;
  next.SetPeriod(1);
  std::function<void()> round = [&] {
    const int i = static_cast<int>(seen.size());
    const int way = i % 3;
    w.colour = 0x102030u + static_cast<uint32_t>(i) * 0x050709u;
    if (way == 0) {
      w.canvas->Refresh();
    } else if (way == 1) {
      if (auto g = w.canvas->Graphics()) {
        g->ForeColor = fw::Color(w.colour);
        g->FillRect(0, 0, 100, 100);
      }
    } else {
      w.window.UpdateNow();
      w.canvas->Refresh();
    }
    const uint32_t drawn = w.colour;
    w.window.Peer()->WhenShown([&, way, drawn] {
      seen.push_back({way, drawn, w.OnScreen()});
      if (seen.size() == kRounds)
        app.Quit(0);
      else
        next.SetMode(fw::Timer::kModeSingle);
    });
  };
  next.Action = [&] { round(); };
  bool started = false;
  fw::Timer start;
  start.SetPeriod(10);
  start.Action = [&] { round(); };
  app.OnOpen = [&] {
    w.window.Show();
    // The rounds begin once the window's first look is on screen.
    w.window.Peer()->WhenShown([&] {
      if (!started) start.SetMode(fw::Timer::kModeSingle);
      started = true;
    });
  };
  EXPECT_EQ(RunGuarded(app), 0);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kRounds));
  for (const Seen& s : seen)
    EXPECT_EQ(s.shown, s.drawn) << std::hex << "way " << s.way << ": drawn " << s.drawn << ", on screen " << s.shown;
}

TEST_F(GtkLoopTest, APaintOfGtksThatShowsEveryWantedAreaStillLetsWhenShownRun) {
  // A refresh asked for inside the display's frame (as a size change is
  // taken in its layout step), right after a presented frame, and a paint of
  // GTK's in that frame that covers it: nothing is left to show, and what
  // waits for WhenShown runs once that paint is over, however long no
  // other paint comes.
  LoopApp app;
  ColourWindow w;
  constexpr int kRounds = 10;
  int asked = 0, ran = 0;
  uint32_t shown = 0;
  GtkWidget* top = nullptr;
  fw::Timer next, late;
  late.SetPeriod(3000);
  late.Action = [&] { app.Quit(1); };
  std::function<void(GtkWidget*)> inFrame = [&](GtkWidget* widget) {
    ++asked;
    w.colour = 0x302010u + static_cast<uint32_t>(asked) * 0x070503u;
    w.window.UpdateNow();
    w.canvas->Refresh();
    gtk_widget_queue_draw(widget);
    late.SetMode(fw::Timer::kModeSingle);
    w.window.Peer()->WhenShown([&] {
      late.SetMode(fw::Timer::kModeOff);
      shown = w.OnScreen();
      if (++ran == kRounds)
        app.Quit(0);
      else
        next.SetMode(fw::Timer::kModeSingle);
    });
  };
  // The next round runs in the update step of GTK's next frame.
  next.SetPeriod(1);
  next.Action = [&] {
    gtk_widget_add_tick_callback(
        top,
        [](GtkWidget* widget, GdkFrameClock*, gpointer data) -> gboolean {
          (*static_cast<std::function<void(GtkWidget*)>*>(data))(widget);
          return G_SOURCE_REMOVE;
        },
        &inFrame, nullptr);
  };
  app.OnOpen = [&] {
    w.window.Show();
    top = GTK_WIDGET(static_cast<fw::gtk::GtkWindowPeer*>(w.window.Peer())->Toplevel());
    w.window.Peer()->WhenShown([&] { next.SetMode(fw::Timer::kModeSingle); });
  };
  EXPECT_EQ(RunGuarded(app), 0) << "round " << asked << ": WhenShown waited for a paint that never came";
  EXPECT_EQ(ran, kRounds);
  EXPECT_EQ(shown, w.colour);
}

}  // namespace
