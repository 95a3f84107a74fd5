// Internals of the GTK backend shared by its files.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Notifier.h"
#include "framework/Picture.h"
#include "framework/gtk/GtkBackend.h"
#include "framework/ui/Application.h"
#include "framework/ui/Backend.h"
#include "framework/ui/Window.h"

namespace fw::gtk {

class GtkWindowPeer;

class GtkBackendImpl : public Backend {
 public:
  explicit GtkBackendImpl(const BackendOptions& options);
  ~GtkBackendImpl() override;

  // The one instance while it lives (its files reach each other through it).
  static GtkBackendImpl* Instance();

  const char* Name() const override { return "gtk"; }
  int Run(Application& app) override;
  void StopLoop(int exitCode) override;
  void QuitStarted() override;
  void DoEvents() override;
  void ScheduleTimer(Timer& timer, int delayMs) override;
  void CancelTimer(Timer& timer) override;
  std::unique_ptr<WindowPeer> CreateWindowPeer(Window& window) override;
  void MenuBarChanged(Application& app) override;
  PointerState Pointer() override;
  Modifiers ModifierKeys(bool async) override;
  std::vector<ScreenInfo> Screens() override;
  bool ProcessVisible() override;
  DialogAnswer ShowMessageDialog(const MessageDialog& dialog, Window* within) override;
  std::optional<std::filesystem::path> ShowOpenFileDialog(const FileDialogOptions& options) override;
  std::optional<std::filesystem::path> ShowSaveFileDialog(const FileDialogOptions& options) override;
  void SetClipboardPicture(const PicturePtr& picture) override;
  PicturePtr ClipboardPicture() override;
  bool ShowURL(const std::string& url) override;
  std::unique_ptr<SoundPeer> OpenSound(const std::filesystem::path& file) override;

  // For the window peers.
  void PeerCreated(GtkWindowPeer* peer);
  void PeerDestroyed(GtkWindowPeer* peer);
  GtkApplication* App() const { return app_; }
  // The application's activation follows whether any of its windows
  // (dialogs included) is the active one.
  void ScheduleActivationCheck();
  // A key typed in a window: the menus' shortcuts first. True when a menu
  // item took it.
  bool HandleShortcutKey(const GdkEventKey* event);
  // The frontmost shown window of ours, for dialogs and the browser.
  GtkWindow* FrontWindow() const;
  // Runs a modal dialog; a quit request (signal) answers it with cancel.
  int RunDialog(GtkDialog* dialog);

 private:
  static gboolean OnQuitSignal(gpointer self);
  static void OnActivate(GtkApplication* app, gpointer self);
  void RequestQuitFromSignal();
  // Runs the loop's events as they come until the monotonic instant readyTime.
  void RunEventsUntil(GMainContext* context, gint64 readyTime);
  void RebuildMenus();

  BackendOptions options_;
  GtkApplication* app_ = nullptr;
  Application* model_ = nullptr;
  bool running_ = false;
  bool stopRequested_ = false;
  int exitCode_ = 0;
  std::map<Timer*, guint> timers_;
  std::vector<GtkWindowPeer*> peers_;
  std::vector<GtkDialog*> dialogs_;
  guint signalSources_[3] = {0, 0, 0};
  guint activationIdle_ = 0;
  guint menuIdle_ = 0;
  guint quitIdle_ = 0;
  bool clipboardSet_ = false;
  std::unique_ptr<Notifier> notifier_;
};

// Pictures to and from GdkPixbuf (the mask becomes alpha and back).
GdkPixbuf* PixbufFromPicture(const Picture& picture);
PicturePtr PictureFromPixbuf(GdkPixbuf* pixbuf);

// The menu bar widget for a model, built anew.
void BuildMenuBar(GtkMenuShell* bar, MenuBar* model);

// The cursor for a kind, trying the usual names in turn (nullptr: default).
GdkCursor* CursorFor(GdkDisplay* display, Cursors cursor);

}  // namespace fw::gtk
