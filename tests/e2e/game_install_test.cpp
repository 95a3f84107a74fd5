// The installed game: `cmake --install` into a fresh prefix gives a game
// that runs from the installed tree (its pictures and level data found
// there, not in the build tree), a valid desktop entry and its icon.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameE2e.h"
#include "GameLooks.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GameInstallE2e, InstalledTreeRunsWithDesktopEntryAndIcon) {
  fs::path build = fs::path(TESSORA_BINARY).parent_path().parent_path();
  GameRun home;  // a private home, and a prefix inside it
  fs::path prefix = home.Home() / "prefix with space";
  RunResult install = e2e::Run({"cmake", "--install", build.string(), "--prefix", prefix.string()}, std::chrono::seconds(120));
  ASSERT_EQ(install.status, 0) << install.out;

  fs::path link = prefix / "bin" / "tessora";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(prefix / "lib/tessora/Resources/kLevelsData"));
  EXPECT_TRUE(fs::exists(prefix / "lib/tessora/Resources/fonts.conf"));
  fs::path desktop = prefix / "share/applications/org.example.Tessora.desktop";
  ASSERT_TRUE(fs::exists(desktop));
  std::string entry = Slurp(desktop);
  EXPECT_NE(entry.find("\nExec=tessora\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=org.example.Tessora\n"), std::string::npos);
  EXPECT_NE(entry.find("\nCategories=Game;"), std::string::npos);
  fs::path icon = prefix / "share/icons/hicolor/256x256/apps/org.example.Tessora.png";
  ASSERT_TRUE(fs::exists(icon));
  fw::PicturePtr iconPicture = fw::Picture::Open(icon);
  ASSERT_NE(iconPicture, nullptr);
  EXPECT_EQ(iconPicture->Width(), 256);
  EXPECT_EQ(iconPicture->Height(), 256);
  if (e2e::Run({"sh", "-c", "command -v desktop-file-validate"}).status == 0) {
    RunResult valid = e2e::Run({"desktop-file-validate", desktop.string()});
    EXPECT_EQ(valid.status, 0) << valid.out;
  }

  // The installed program, started through its link, reads the Resources
  // folder beside its own folder in the installed tree; it shows the game,
  // takes the icon of the installed theme and quits cleanly.
  Child game;
  ASSERT_TRUE(game.Start({link.string()}, {"HOME=" + home.Home().string(), "XDG_CONFIG_HOME=" + home.ConfigFolder().string(),
                                          "XDG_CACHE_HOME=" + home.CacheFolder().string(), "SDL_AUDIODRIVER=dummy",
                                          "XDG_DATA_DIRS=" + (prefix / "share").string() + ":/usr/share"}));
  RunResult found = e2e::Run(
      {"xdotool", "search", "--sync", "--onlyvisible", "--all", "--pid", std::to_string(game.Pid()), "--name", "^Tessora$"});
  ASSERT_EQ(found.status, 0) << "the installed game opened no window";
  std::string window = found.out.substr(0, found.out.find('\n'));
  RunResult wmIcon;
  WaitUntil([&] {
    wmIcon = e2e::Run({"xprop", "-id", window, "_NET_WM_ICON"});
    return wmIcon.out.find("_NET_WM_ICON(CARDINAL)") != std::string::npos;
  });
  EXPECT_EQ(wmIcon.out.find("not found"), std::string::npos) << "the window shows no icon";
  EXPECT_NE(wmIcon.out.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << wmIcon.out.substr(0, 200);
  // Quit once started, the puzzle made: its board shows when the first
  // start's instructions are closed.
  ASSERT_TRUE(Xdotool({"windowactivate", "--sync", window}));
  const fw::Rect frame = WindowFrame(window);
  const fw::Rect content{frame.Left, frame.Bottom() - 471, frame.Width, 471};
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return InstructionsCloseMarkShown(s, content); }));
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  ASSERT_TRUE(ShotWhen([&](const fw::PicturePtr& s) { return BoardShown(s, content); }));
  ASSERT_TRUE(Xdotool({"key", "ctrl+q"}));
  ASSERT_EQ(game.WaitForExit(), 0);
  StoredSettings s = home.ReadSettings();
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.gameMode, "level");
  EXPECT_FALSE(s.gameWindowState.empty());
}

}  // namespace
