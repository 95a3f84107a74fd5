// The application object. A program derives its App from Application and
// overrides the events; there is one instance at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/Menu.h"

namespace fw {

class Window;

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The running application object (nullptr when there is none).
  static Application* Current();

  // Runs the backend's event loop: raises Event_Open once the loop runs and
  // returns the exit code when Quit has been called.
  int Run();
  // Who asked for a quit: the player (a menu, a key, the close box) or the
  // system, through a termination signal (a logout, a shutdown), when
  // nobody may be there to answer a dialog.
  enum class QuitCause { kPlayer, kSignal };
  // Closes every open window (each raises its Close), then raises
  // Event_Close and ends the loop. Further calls do nothing.
  void Quit(int exitCode = 0, QuitCause cause = QuitCause::kPlayer);
  bool IsQuitting() const { return quitting_; }
  // The quit has begun, also when a window's own close comes before Quit:
  // later starts of the program are no longer handed over to this one.
  // Quit calls it too; further calls do nothing.
  void AnnounceQuit();
  // Why the application is quitting (kPlayer while it is not).
  QuitCause CauseOfQuit() const { return quitCause_; }
  int ExitCode() const { return exitCode_; }
  // Changes the exit code of a quit under way (from Event_Close).
  void SetExitCode(int exitCode) { exitCode_ = exitCode; }

  // One pass of the event loop that does not wait: due timers (never the
  // one whose Action is calling), input, repaints. The argument is accepted
  // for compatibility; any value makes one pass.
  void DoEvents(int milliseconds = -1);

  // The version of the program.
  static int MajorVersion();
  static int MinorVersion();
  static int BugVersion();
  static std::filesystem::path ExecutableFile();
  static std::filesystem::path ResourcesFolder();

  // The menu bar of the application and its windows.
  void SetMenuBar(std::shared_ptr<MenuBar> bar);
  std::shared_ptr<MenuBar> GetMenuBar() const { return menuBar_; }
  MenuItem* FindMenuItem(const std::string& name) const;
  void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
  // A menu item was chosen: the frontmost window's handler, then the
  // application's; an unhandled Quit item quits. True when handled.
  bool HandleMenuItem(const std::string& itemName);
  // A key typed with Ctrl, Alt or Super: the enabled menu item with that
  // shortcut is chosen. True when an item took it; the key of a disabled
  // item does nothing.
  bool HandleShortcut(const std::string& key, const Modifiers& mods);

  // The automatic rule for the items with AutoEnable: an item is enabled
  // only when something handles it, that is a handler of the frontmost
  // window or of the application, or the framework itself (the Quit and
  // About kinds); otherwise it is greyed and its shortcut does nothing. A
  // menu of the bar (an item with items) stays enabled, so that it opens
  // and shows what it holds. Items without AutoEnable keep the Enabled
  // their code gave them. Applied to the application's menu bar and to the
  // bars of the open windows whenever what it reads changes (a window
  // shows, closes or comes to the front; a handler is added) and before a
  // shortcut is looked up; the backends show it as a menu opens.
  void EnableMenuItems();
  bool MenuItemHandled(const MenuItem& item) const;

  // Open windows, frontmost first.
  int WindowCount() const { return static_cast<int>(windows_.size()); }
  Window* WindowAt(int index) const;
  // True while the application is on screen: a window is mapped and not
  // minimised.
  bool ProcessVisible() const;

  // Events.
  virtual void Event_Open() {}
  virtual void Event_Close() {}
  virtual void Event_Activate() {}
  virtual void Event_Deactivate() {}

  // ---- Backend entry points ----
  void DispatchOpen();  // once, when the loop has started
  void DispatchActivate(bool active);
  bool IsActive() const { return active_; }
  // Window list upkeep (called by Window).
  void WindowShown(Window& w);
  void WindowActivated(Window& w);
  void WindowClosed(Window& w);

 private:
  std::shared_ptr<MenuBar> menuBar_;
  std::map<std::string, std::function<bool()>> menuHandlers_;
  std::vector<Window*> windows_;
  bool opened_ = false;
  bool quitting_ = false;
  bool quitAnnounced_ = false;
  QuitCause quitCause_ = QuitCause::kPlayer;
  bool closeRaised_ = false;
  bool active_ = false;
  int exitCode_ = 0;
};

}  // namespace fw
