// A started game on the headless backend for the game benchmarks: private
// HOME and XDG folders, the application opened and the start-up step run.
// Each benchmark program makes one and keeps it to its end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/GameWindow.h"
#include "framework/headless/HeadlessBackend.h"
#include "puzzle/CacheFileWriter.h"

class HeadlessGameBench {
 public:
  // With a screen size, one screen of that size, so that large windows fit.
  explicit HeadlessGameBench(const std::string& prefix, int screenWidth = 0, int screenHeight = 0)
      : hb(fw::headless::Install()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    root = ::mkdtemp(tmpl.data());
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    if (screenWidth > 0) {
      fw::ScreenInfo s;
      s.Width = s.AvailableWidth = screenWidth;
      s.Height = s.AvailableHeight = screenHeight;
      hb.SetScreens({s});
    }
    app = std::make_unique<App>();
    hb.Launch(*app);
    hb.Advance(10);
    w = &winGame::Get();
  }
  ~HeadlessGameBench() {
    CacheFileWriter::Flush();
    winGame::Destroy();
    app.reset();
    fw::SetBackend(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  HeadlessGameBench(const HeadlessGameBench&) = delete;
  HeadlessGameBench& operator=(const HeadlessGameBench&) = delete;

  fw::headless::HeadlessBackend& hb;
  std::filesystem::path root;
  std::unique_ptr<App> app;
  winGame* w = nullptr;
};
