// A fresh headless backend for every test, removed afterwards so that no
// test sees another's clock, timers or recorders.
#pragma once

#include <gtest/gtest.h>

#include "framework/headless/HeadlessBackend.h"
#include "framework/headless/Input.h"
#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Timer.h"
#include "framework/ui/Window.h"

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() : hb(fw::headless::Install()) {}
  ~HeadlessTest() override { fw::SetBackend(nullptr); }
  fw::headless::HeadlessBackend& hb;
};

// A window whose controls tests add by hand; it records its own events.
class TestWindow : public fw::Window {
 public:
  TestWindow(int width = 300, int height = 200) { SetBounds(100, 100, width, height); }

  template <class T = fw::Canvas>
  T* Add(int left, int top, int width, int height, fw::Control* parent = nullptr, const std::string& name = "") {
    auto c = std::make_unique<T>(name);
    c->SetBounds(left, top, width, height);
    return AddControl(std::move(c), parent);
  }

  bool Event_KeyDown(const std::string& key) override {
    keys.push_back(key);
    return true;
  }
  bool Event_MouseDown(int x, int y) override {
    presses.push_back({x, y});
    return false;
  }
  bool Event_MouseWheel(int, int, int, int dy) override {
    wheel.push_back(dy);
    return true;
  }
  void Event_Paint(fw::Graphics&, const std::vector<fw::Rect>&) override { ++paints; }

  std::vector<std::string> keys;
  std::vector<std::pair<int, int>> presses;
  std::vector<int> wheel;
  int paints = 0;
};
