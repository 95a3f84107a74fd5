// The level grid in a headless window, a fake thumbnail source, and a look
// at the grid's private state.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/ImageGrid.h"
#include "controls_helpers.h"
#include "support/TempHome.h"

struct ImageGridTestAccess {
  static double KeyToHash(const std::string& key) { return ImageGrid::KeyToHash(key); }
  static const fw::PicturePtr& Buffer(const ImageGrid& g) { return g.pBuffer; }
  static int32_t ItemWidth(const ImageGrid& g) { return g.itemWidth; }
};

namespace grid_test {

inline fw::PicturePtr Solid(int w, int h, fw::Color c) {
  fw::PicturePtr p = fw::Picture::Create(w, h);
  p->GetGraphics().ForeColor = c;
  p->GetGraphics().FillRect(0, 0, w, h);
  return p;
}

// Hands out solid pictures of the size asked and remembers every request.
struct FakePreviews : ImageGridPreviewSource {
  struct Request {
    std::string key;
    std::string text;
    int32_t size;
  };
  std::vector<Request> requests;
  fw::Color colour = 0x30A050;
  bool none = false;

  fw::PicturePtr GetPreview(const std::string& levelKey, const std::string& puzzleText, int32_t size) override {
    requests.push_back({levelKey, puzzleText, size});
    return none ? nullptr : Solid(size, size, colour);
  }
};

// The game's grid, 556 x 415 points, filling a window of its size, so a
// frame pixel at multiple 1 is a buffer pixel.
struct GridWindow : controls_test::WindowFixture {
  explicit GridWindow(int width = 556, int height = 415) : WindowFixture(width, height) {
    grid = Add(std::make_unique<ImageGrid>("cLevelSelector"), 0, 0, width, height);
    grid->ScrollChanged = [this] { ++scrollChanges; };
    grid->Action = [this] { ++actions; };
  }

  // Runs the grid's Open without painting, as the game window does before
  // it fills the list.
  void Open() { win->Construct(); }

  // n enabled entries with level keys "1 <i> 0 F".
  void AddEntries(int n) {
    for (int i = 0; i < n; ++i) grid->AddItem("1 " + std::to_string(i) + " 0 F", "", true, "");
  }

  fw::Rect Cell(int i) const {
    const ImageGridItem& it = grid->Item[i];
    return fw::Rect{it.x, it.y, it.w, it.h};
  }

  ImageGrid* grid;
  int scrollChanges = 0;
  int actions = 0;
};

}  // namespace grid_test
