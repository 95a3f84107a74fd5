// The example window, driven like a user would under the headless backend.
#include "example_window.h"
#include "ui_test_support.h"

namespace {

using namespace fw::headless;

// Fixture that adds a way to read one pixel of the window's last presented frame on top of the
// headless test base.
class ExampleTest : public HeadlessTest {
 protected:
  fw::Color FramePixel(const fw::Window& w, int x, int y) {
    // Keeps only the low 24 bits of the pixel, so the comparison with kBarColor ignores whatever
    // the top byte holds.
    return hb.LastFrame(w)->Surface().Pixel(x, y) & 0xFFFFFF;
  }
};

TEST_F(ExampleTest, TheBarFillsAndTheButtonCountsAndRestartsIt) {
  fw::Application app;
  example::ExampleWindow w;
  w.Show();
  // The expectations pin the fill rate. 450 ms of headless time gives 40, and 100 ms after a
  // restart gives 10.
  hb.Advance(450);
  EXPECT_EQ(w.Progress, 40);
  // At 40 the fill reaches past the pixel 80 beyond the bar's left edge at x=10, but not the one
  // 100 beyond it.
  EXPECT_EQ(FramePixel(w, 10 + 80, 70), example::ExampleWindow::kBarColor);
  EXPECT_NE(FramePixel(w, 10 + 100, 70), example::ExampleWindow::kBarColor);
  hb.Advance(1000);
  EXPECT_EQ(w.Progress, 100);
  // Once the bar is full, tmrFill reports mode 0 and the further advance leaves Progress at 100.
  EXPECT_EQ(w.tmrFill.Mode(), 0);

  SendMouseDown(w, 20, 20);
  EXPECT_TRUE(w.btnCount->Down());
  SendMouseMove(w, 200, 20);  // dragged off: no count on release
  EXPECT_FALSE(w.btnCount->Down());
  SendMouseUp(w, 200, 20);
  EXPECT_EQ(w.Count, 0);
  // A full click that stays on the button counts once and restarts the bar from 0.
  SendClick(w, 20, 20);
  EXPECT_EQ(w.Count, 1);
  EXPECT_EQ(w.Progress, 0);
  hb.Advance(100);
  EXPECT_EQ(w.Progress, 10);
  EXPECT_TRUE(SendKey(w, "+"));
  EXPECT_EQ(w.Count, 2);
}

TEST_F(ExampleTest, TheBarStretchesWithTheWindowAndEscapeQuits) {
  fw::Application app;
  example::ExampleWindow w;
  w.Show();
  UserResize(w, 400, 60);  // below the minimum height
  EXPECT_EQ(w.Height(), 80);
  // The bar follows the window's width with 20 pixels to spare: a width of 400 gives 380.
  EXPECT_EQ(w.cBar->Width(), 380);
  hb.Advance(2000);
  // Full fill paints up to near the right end of the stretched bar.
  EXPECT_EQ(FramePixel(w, 385, 70), example::ExampleWindow::kBarColor);
  EXPECT_EQ(hb.LastFrame(w)->Width(), 400);
  SendKey(w, "\x1B");
  EXPECT_TRUE(w.IsClosed());
  EXPECT_TRUE(app.IsQuitting());
}

}  // namespace
