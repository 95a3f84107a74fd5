// The shipped font aliases: the names the game asks for resolve to the free
// look-alikes once the alias file is loaded, also after text was drawn.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "framework/Fonts.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace {

struct Face {
  std::string family;
  PangoWeight weight;
  PangoStretch stretch;
};

Face Resolve(const std::string& family) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* wanted = pango_font_description_new();
  pango_font_description_set_family(wanted, family.c_str());
  pango_font_description_set_absolute_size(wanted, 20 * PANGO_SCALE);
  PangoFont* font = pango_font_map_load_font(map, context, wanted);
  Face face{"", PANGO_WEIGHT_NORMAL, PANGO_STRETCH_NORMAL};
  if (font != nullptr) {
    PangoFontDescription* got = pango_font_describe(font);
    face = {pango_font_description_get_family(got), pango_font_description_get_weight(got),
            pango_font_description_get_stretch(got)};
    pango_font_description_free(got);
    g_object_unref(font);
  }
  pango_font_description_free(wanted);
  g_object_unref(context);
  return face;
}

TEST(FontAliasTest, MissingFileIsReportedAndChangesNothing) {
  EXPECT_FALSE(fw::LoadFontAliases("/nonexistent/fonts.conf"));
}

TEST(FontAliasTest, GameFontsResolveToTheLookAlikes) {
  // Fonts looked up before the aliases are loaded must not pin the old
  // choices (Pango caches them).
  auto pic = fw::Picture::Create(40, 20);
  ASSERT_NE(pic, nullptr);
  pic->GetGraphics().TextFont = "Impact";
  pic->GetGraphics().DrawString("1", 2, 15);
  for (const char* family : {"Impact", "Gill Sans", "Helvetica"}) Resolve(family);

  ASSERT_TRUE(std::filesystem::exists(fw::FontAliasFile())) << fw::FontAliasFile();
  ASSERT_TRUE(fw::LoadFontAliases());

  Face impact = Resolve("Impact");
  EXPECT_EQ(impact.family, "DejaVu Sans");
  EXPECT_GE(impact.weight, PANGO_WEIGHT_BOLD);
  EXPECT_LT(impact.stretch, PANGO_STRETCH_NORMAL) << "a condensed face";

  EXPECT_EQ(Resolve("Gill Sans").family, "Gillius ADF");

  std::string helvetica = Resolve("Helvetica").family;
  EXPECT_TRUE(helvetica == "Nimbus Sans" || helvetica == "DejaVu Sans") << helvetica;
}

TEST(FontAliasTest, OtherFamiliesKeepTheirFaces) {
  // The system's generic families list "Helvetica" among their fallbacks; the
  // aliases must only act on the names the game asks for.
  const char* others[] = {"Sans", "Serif", "Monospace", "DejaVu Sans"};
  std::vector<std::string> before;
  for (const char* family : others) before.push_back(Resolve(family).family);
  ASSERT_TRUE(fw::LoadFontAliases());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Resolve(others[i]).family, before[i]) << others[i];
}

}  // namespace
