// The game window's menu items and their handlers.
#include "app/GameWindow.h"
#include "app/App.h"
#include "records/Preferences.h"

fw::MenuItem* winGame::FileNew() {
  return MenuBar1()->Find("FileNew");
}

fw::MenuItem* winGame::FileFullscreen() {
  return MenuBar1()->Find("FileFullscreen");
}

fw::MenuItem* winGame::FileAbout() {
  return MenuBar1()->Find("FileAbout");
}

void winGame::AddMenuHandlers() {
  AddMenuHandler("FileNew", [this] { return _FileNew_Action(); });
  AddMenuHandler("FileAbout", [this] { return _FileAbout_Action(); });
  AddMenuHandler("FileFullscreen", [this] { return _FileFullscreen_Action(); });
}

bool winGame::_FileNew_Action() {
  NewPuzzle(false, "");
  return true;
}

bool winGame::_FileAbout_Action() {
  ToggleInstructions(false);
  return true;
}

bool winGame::_FileFullscreen_Action() {
  // A full-screen request the window manager never answered ends here.
  SettleFullScreenRequest();
  if (!bResizing) SetFullscreen(!Preferences::Fullscreen);
  return true;
}
