// Renders every control in each of its looks at multiples 1 and 2 into one
// sheet per multiple. The sheets are written as PNG files when
// TESSORA_CONTROL_PICTURES names a folder, for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/cButtonBlack.h"
#include "controls/cCustomScrollbar.h"
#include "controls/cSelectorButton.h"
#include "controls/ShadowText.h"
#include "controls_helpers.h"
#include "framework/Fonts.h"

namespace {

using controls_test::WindowFixture;

// A play triangle on white, as the game's silhouettes are made.
fw::PicturePtr Triangle(int size) {
  fw::PicturePtr p = fw::Picture::Create(size, size);
  p->GetGraphics().ForeColor = 0x000000;
  p->GetGraphics().FillPolygon({size / 4, size / 6, size - size / 5, size / 2, size / 4, size - size / 6});
  return p;
}

// Two squares with a transparent margin, like the selector's icons.
fw::PicturePtr Squares(int w, int h, int m) {
  fw::PicturePtr p = fw::Picture::Create(w, h);
  p->GetGraphics().ForeColor = 0x000000;
  p->GetGraphics().FillRect(0, 0, w, h);
  fw::Graphics& mg = p->Mask(true)->GetGraphics();
  mg.ClearRect(0, 0, w, h);
  mg.ForeColor = 0x000000;
  mg.FillRect(3 * m, 3 * m, 5 * m, 7 * m);
  mg.FillRect(10 * m, 3 * m, 5 * m, 7 * m);
  return p;
}

TEST(ControlPictures, EveryLookAtBothMultiples) {
  const char* folder = std::getenv("TESSORA_CONTROL_PICTURES");
  // For a person's eyes the label shows in the font the game maps "Impact"
  // to (fontconfig keeps what it loads to the end of the process).
  if (folder) fw::LoadFontAliases();
  for (int m : {1, 2}) {
    SCOPED_TRACE(m);
    WindowFixture w(260, 140);
    w.win->SetBackColor(0x2B2B2B);
    cButtonBlack* buttons[4];
    for (int i = 0; i < 4; ++i) {
      buttons[i] = w.Add(std::make_unique<cButtonBlack>(), 10 + 40 * i, 10, 30, 30);
      cButtonBlack* b = buttons[i];
      b->NeedIcon = [b, i](int32_t rm) { b->SetIcon(Triangle(16 * rm), i != 3); };
    }
    buttons[1]->DisplayPressed = true;
    buttons[2]->SetEnabled(false);
    auto* caption = w.Add(std::make_unique<cButtonBlack>(), 170, 10, 60, 22);
    caption->SetCaption("OK");
    caption->NeedIcon = [](int32_t) {};
    cSelectorButton* tiles[3];
    for (int i = 0; i < 3; ++i) {
      tiles[i] = w.Add(std::make_unique<cSelectorButton>(), 10 + 30 * i, 60, 24, 19);
      tiles[i]->GetIcon = [](int32_t rm) { return Squares(18 * rm, 13 * rm, rm); };
    }
    tiles[1]->SetIsSelected(true);
    auto* label = w.Add(std::make_unique<ShadowText>(), 110, 56, 93, 28);
    label->TextFont = "Impact";
    label->SetText("LEVEL 12");
    auto* bar = w.Add(std::make_unique<cCustomScrollbar>(), 235, 10, 12, 120);
    bar->SetPageStep(120 * m);
    bar->SetMaximum(300 * m);
    bar->SetValue(150 * m);
    w.Show(m);
    // Pressing the third tile shows its pressed look.
    tiles[2]->Event_MouseDown(5, 5);
    w.Flush();

    fw::PicturePtr sheet = w.Frame();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Width(), 260 * m);
    // Pressed and released buttons differ below their middle.
    EXPECT_NE(w.Pixel((10 + 5) * m, 32 * m), w.Pixel((50 + 5) * m, 32 * m));
    if (folder) {
      const auto path = std::filesystem::path(folder) / ("controls-x" + std::to_string(m) + ".png");
      EXPECT_TRUE(sheet->Save(path)) << path;
    }
  }
}

}  // namespace
