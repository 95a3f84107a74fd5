// The window-bounds keeper's view of real windows and screens: a framework
// window as a BoundsWindow, the framework's screens as a ScreenList and the
// application's open windows as a WindowList.
#pragma once

#include <map>
#include <memory>

#include "framework/ui/Window.h"
#include "records/BoundsWindow.h"

class FrameworkBoundsWindow : public BoundsWindow {
 public:
  explicit FrameworkBoundsWindow(fw::Window& w) : w_(w) {}
  int32_t Left() const override { return w_.Left(); }
  int32_t Top() const override { return w_.Top(); }
  int32_t Width() const override { return w_.Width(); }
  int32_t Height() const override { return w_.Height(); }
  void SetLeft(int32_t v) override { w_.SetLeft(v); }
  void SetTop(int32_t v) override { w_.SetTop(v); }
  void SetWidth(int32_t v) override { w_.SetWidth(v); }
  void SetHeight(int32_t v) override { w_.SetHeight(v); }
  int32_t MinWidth() const override { return w_.MinWidth(); }
  int32_t MinHeight() const override { return w_.MinHeight(); }
  int32_t MaxWidth() const override { return w_.MaxWidth(); }
  int32_t MaxHeight() const override { return w_.MaxHeight(); }
  bool IsNativeFullScreen() const override { return w_.IsNativeFullScreen(); }
  fw::Window& Window() const { return w_; }

 private:
  fw::Window& w_;
};

class FrameworkScreens : public ScreenList {
 public:
  int32_t ScreenCount() const override;
  ScreenRect Screen(int32_t index) const override;
  ScreenRect AvailableScreen(int32_t index) const override;
};

class FrameworkWindows : public WindowList {
 public:
  int32_t WindowCount() const override;
  BoundsWindow* Window(int32_t index) const override;

 private:
  mutable std::map<fw::Window*, std::unique_ptr<FrameworkBoundsWindow>> adapters_;
};

// Hands the real screens and windows to the window-bounds keeper, once.
void InstallWindowBoundsAdapters();
// Takes them back (tests, end of the process).
void RemoveWindowBoundsAdapters();
