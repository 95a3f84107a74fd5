// The application object: start-up, the application-wide menu handlers and
// shut-down. It keeps no game state of its own (the game lives in winGame),
// only the lock that keeps a second game of the player from starting.
#pragma once

#include <chrono>
#include <memory>

#include "framework/FolderLock.h"
#include "framework/ui/Application.h"
#include "framework/ui/Menu.h"

class App : public fw::Application {
 public:
  App();
  ~App() override;

  void Event_Open() override;
  void Event_Close() override;
  void Event_Activate() override;

  // Menu handlers of the application (the window has its own).
  bool _FileCloseWindow_Action();
  bool _HelpFeedback_Action();
  bool _HelpHomepage_Action();
  bool _HelpFacebook_Action();

  // True while the game is on screen (a window mapped and not minimised).
  bool Visible();
  // Opens the social network's share page for the product's page.
  void ShareOnFacebook();

  // How long a start waits for the game that holds the settings folder: one
  // that is just quitting lets go once its files are written.
  static constexpr std::chrono::milliseconds kInstanceLockWait{2000};

 private:
  // One game per player, so that no game writes its records over another's:
  // held on the settings folder from start-up until the last file is
  // written at quit.
  fw::FolderLock instanceLock_;
  bool anotherGameRuns_ = false;  // this start found the lock held and ends
};

// The running application object (nullptr when there is none).
App* GetApp();

// The one menu bar of the application and its window, built at the first call.
std::shared_ptr<fw::MenuBar> MenuBar1();
// Forgets the menu bar, so that the next call builds a fresh one (tests).
void ResetMenuBar1();
// The item of that name anywhere in the menu bar.
fw::MenuItem* FileFullscreen();
