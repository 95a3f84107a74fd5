// The font names the game asks for ("Gill Sans", "Impact", "Helvetica") are
// mapped to free look-alikes by an alias file shipped in the Resources
// folder. Both backends load it when they are installed, before any text is
// drawn, so tests measure text with the faces the game shows.
#pragma once

#include <filesystem>

namespace fw {

// The alias file in the Resources folder.
std::filesystem::path FontAliasFile();

// Adds the rules of a fontconfig file to the process's current font
// configuration and makes the next text drawn use them. False when the file
// is missing or unreadable: text then falls back to fontconfig's own choices.
bool LoadFontAliases(const std::filesystem::path& file);
bool LoadFontAliases();  // FontAliasFile()

}  // namespace fw
