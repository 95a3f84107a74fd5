// The application object: start-up, the application-wide menu handlers and
// shut-down. It keeps no game state of its own (the game lives in winGame),
// only the lock that keeps a second game of the player from starting.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "framework/FolderLock.h"
#include "framework/ui/Application.h"
#include "framework/ui/Menu.h"
#include "framework/ui/Timer.h"
#include "records/Preferences.h"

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
  // Opens the address in the browser; where none takes it, a message gives
  // the address to open by hand.
  void ShowAddress(const std::string& url);

  // The player's records and settings to the preferences file, on a
  // background thread (after a solve, an import, before the review prompt),
  // so that no frame waits for the disk or for another game's lock beside
  // the file. The settings are taken now; a failed write is told to the
  // player once for each cause in a row; the game goes on with what it holds
  // and tries again at the next change and at quit.
  void SaveProgressSoon();
  // The save at quit, once, on this thread, with every window off the
  // screen first (the write may wait up to a minute for another game's
  // lock): a failure is told afterwards in a message of its own, or in one
  // line on standard error when a termination signal asked for the quit,
  // and the program ends with status 1. A start that comes from its
  // beginning waits for it instead of being refused or handed over to this
  // game; the settings folder is let go as soon as the write has ended,
  // before that message, so that such a game waits neither for the
  // player's answer nor for this one's picture cache.
  void SaveProgressForQuit();

  // How long a start waits for a running game that holds the settings
  // folder to begin its quit (a quitting one is waited for until its records
  // are written).
  static constexpr std::chrono::milliseconds kInstanceLockWait{2000};
  // How often a background save is looked after until it has finished.
  static constexpr int kSaveWatchMs = 100;

 private:
  // One game per player, so that no game writes its records over another's:
  // held on the settings folder from start-up until the records are written
  // at quit, marked as leaving from the quit's start.
  fw::FolderLock instanceLock_;
  bool anotherGameRuns_ = false;  // this start found the lock held and ends

  // Tells a settings file that the start found but could not read whole.
  void TellUnreadSettings();
  // Tells a failed save (nothing for a successful one; behind a link, the
  // file the write was for and the link), unless the same cause was told
  // last, every file that something else wrote that it kept aside and where
  // it kept the settings file the start could not read whole;
  // atQuit says what the quit loses.
  void TellSaveOutcome(const Preferences::SaveOutcome& outcome, bool atQuit);
  void saveWatch_Action();
  fw::Timer saveWatch_;
  std::optional<std::error_code> toldFailure_;  // the cause told last, until a save succeeds
  bool savedForQuit_ = false;
  bool quitSaveFailed_ = false;
};

// The running application object (nullptr when there is none).
App* GetApp();

// The one menu bar of the application and its window, built at the first call.
std::shared_ptr<fw::MenuBar> MenuBar1();
// Forgets the menu bar, so that the next call builds a fresh one (tests).
void ResetMenuBar1();
// The item of that name anywhere in the menu bar.
fw::MenuItem* FileFullscreen();
