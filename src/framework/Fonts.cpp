#include "framework/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <system_error>

#include "framework/Files.h"

namespace fw {

std::filesystem::path FontAliasFile() { return ResourcesFolder() / "fonts.conf"; }

bool LoadFontAliases(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  FcConfig* config = FcConfigGetCurrent();
  if (config == nullptr) return false;
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcFalse)) return false;
  // Pango caches font sets per description; a fresh default font map sees the
  // new rules even when text was drawn before.
  pango_cairo_font_map_set_default(nullptr);
  return true;
}

bool LoadFontAliases() { return LoadFontAliases(FontAliasFile()); }

}  // namespace fw
