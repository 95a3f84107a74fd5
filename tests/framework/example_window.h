// A small window written only against the framework's UI API, the way game
// windows are written: a drawn push button, a progress bar that a timer
// fills, and a key table. It runs unchanged on either backend.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Timer.h"
#include "framework/ui/Window.h"

namespace example {

// A drawn button: handles the canvas events itself and raises Action.
class ClickButton : public fw::Canvas {
 public:
  using fw::Canvas::Canvas;
  std::function<void()> Action;
  bool Down() const { return down_; }

  bool Event_MouseDown(int, int) override {
    SetDown(true);
    return true;  // the release comes here too
  }
  void Event_MouseDrag(int x, int y) override { SetDown(Inside(x, y)); }
  void Event_MouseUp(int x, int y) override {
    bool fire = down_ && Inside(x, y);
    SetDown(false);
    if (fire && Action) Action();
  }
  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>&) override {
    g.ForeColor = down_ ? 0x202020 : 0x606060;
    g.FillRoundRect(0, 0, g.Width(), g.Height(), 8, 8);
  }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
  void SetDown(bool d) {
    if (d == down_) return;
    down_ = d;
    Refresh(false);
  }
  bool down_ = false;
};

class ExampleWindow : public fw::Window {
 public:
  static constexpr fw::Color kBarColor = 0x00A000;

  ClickButton* btnCount = nullptr;
  fw::Canvas* cBar = nullptr;
  fw::Timer tmrFill;
  int Count = 0;
  int Progress = 0;  // percent

  void Layout() override {
    SetTitle("Example");
    SetBounds(200, 150, 240, 120);
    SetMinWidth(120);
    SetMinHeight(80);
    SetHasBackColor(true);
    SetBackColor(0x000000);
  }

  void CreateControls() override {
    btnCount = AddControl(std::make_unique<ClickButton>("btnCount"));
    btnCount->SetBounds(10, 10, 60, 30);
    btnCount->Action = [this] { btnCount_Action(); };

    cBar = AddControl(std::make_unique<fw::Canvas>("cBar"));
    cBar->SetBounds(10, 60, 220, 20);
    cBar->LockLeft = cBar->LockRight = true;
    cBar->Paint = [this](fw::Graphics& g, const std::vector<fw::Rect>&) { cBar_Paint(g); };

    tmrFill.SetPeriod(100);
    tmrFill.Action = [this] { tmrFill_Action(); };
  }

  void Event_Open() override { tmrFill.SetMode(fw::Timer::kModeMultiple); }

  bool Event_KeyDown(const std::string& key) override {
    if (key == "+") {
      ++Count;
      return true;
    }
    if (key == "\x1B") {
      Close();
      return true;
    }
    return false;
  }

  void Event_Close() override {
    if (fw::Application* app = fw::Application::Current()) app->Quit();
  }

 private:
  void btnCount_Action() {
    ++Count;
    Progress = 0;
    tmrFill.SetMode(fw::Timer::kModeMultiple);
  }

  void tmrFill_Action() {
    Progress = std::min(100, Progress + 10);
    // Shows the new width at once, without waiting for a paint.
    auto g = cBar->Graphics();
    cBar_Paint(*g);
    if (Progress == 100) tmrFill.SetMode(fw::Timer::kModeOff);
  }

  void cBar_Paint(fw::Graphics& g) {
    g.ForeColor = 0x303030;
    g.FillRect(0, 0, g.Width(), g.Height());
    g.ForeColor = kBarColor;
    g.FillRect(0, 0, g.Width() * Progress / 100, g.Height());
  }
};

}  // namespace example
