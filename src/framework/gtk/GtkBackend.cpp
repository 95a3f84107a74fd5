#include "framework/gtk/GtkBackend.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "framework/Fonts.h"
#include "framework/Notifier.h"
#include "framework/gtk/GtkBackendImpl.h"
#include "framework/gtk/GtkInput.h"
#include "framework/gtk/GtkWindowPeer.h"
#include "framework/gtk/MixerSound.h"
#include "framework/ui/Timer.h"

namespace fw::gtk {

namespace {

GtkBackendImpl* gInstance = nullptr;

// The longest a DoEvents pass runs: a timer of period 0 that keeps itself
// armed would otherwise make the pass endless.
constexpr int kDoEventsIterations = 200;

// Below GDK's redrawing, above the idle timers (G_PRIORITY_DEFAULT_IDLE).
constexpr int kTimerPriority = GDK_PRIORITY_REDRAW + 10;

// Message boxes and the beep of the real program.
// Messages and beeps from another thread (a picture routine running on a
// render helper) are handed to the main loop: GTK may only be used from the
// thread that runs it.
class GtkNotifier : public Notifier {
 public:
  void MessageBox(const std::string& text) override {
    if (std::this_thread::get_id() != mainThread_) {
      g_idle_add(+[](gpointer p) -> gboolean {
        std::unique_ptr<std::string> message(static_cast<std::string*>(p));
        fw::MessageBox(*message);
        return G_SOURCE_REMOVE;
      }, new std::string(text));
      return;
    }
    GtkBackendImpl* b = GtkBackendImpl::Instance();
    if (!b) return;
    GtkWidget* d = gtk_message_dialog_new(b->FrontWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK,
                                          "%s", text.c_str());
    // The window manager shows whose message it is.
    gtk_window_set_title(GTK_WINDOW(d), kAppName);
    b->RunDialog(GTK_DIALOG(d));
    gtk_widget_destroy(d);
  }
  void Beep() override {
    if (std::this_thread::get_id() != mainThread_) {
      g_idle_add(+[](gpointer) -> gboolean {
        fw::Beep();
        return G_SOURCE_REMOVE;
      }, nullptr);
      return;
    }
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
  }

 private:
  std::thread::id mainThread_ = std::this_thread::get_id();
};

class MixerSoundPeer : public SoundPeer {
 public:
  explicit MixerSoundPeer(std::shared_ptr<MixerSound> sound) : sound_(std::move(sound)) {}
  std::unique_ptr<SoundPeer> Clone() const override { return std::make_unique<MixerSoundPeer>(sound_->Clone()); }
  void Play(int volume) override {
    sound_->SetVolume(volume);
    sound_->Play();
  }
  void Stop() override { sound_->Stop(); }
  bool IsPlaying() const override { return sound_->IsPlaying(); }

 private:
  std::shared_ptr<MixerSound> sound_;
};

std::string EscapeUnderscores(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '_') out.push_back('_');
    out.push_back(c);
  }
  return out;
}

GdkDevice* PointerDevice() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

Modifiers ModifiersOfState(guint state) {
  Modifiers m;
  m.Shift = (state & GDK_SHIFT_MASK) != 0;
  m.Ctrl = (state & GDK_CONTROL_MASK) != 0;
  m.Alt = (state & GDK_MOD1_MASK) != 0;
  m.Super = (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0;
  return m;
}

void AddFilters(GtkFileChooser* chooser, const std::string& filter) {
  if (filter.empty()) return;
  GtkFileFilter* f = gtk_file_filter_new();
  gtk_file_filter_set_name(f, filter.c_str());
  std::string pattern;
  auto flush = [&] {
    while (!pattern.empty() && pattern.front() == ' ') pattern.erase(0, 1);
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    if (!pattern.empty()) gtk_file_filter_add_pattern(f, pattern.c_str());
    pattern.clear();
  };
  for (char c : filter) {
    if (c == ';' || c == ',')
      flush();
    else
      pattern.push_back(c);
  }
  flush();
  gtk_file_chooser_add_filter(chooser, f);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All files");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
}

}  // namespace

std::unique_ptr<Backend> CreateBackend(const BackendOptions& options) {
  // X11 also under Wayland (XWayland): positions, full screen and the tests'
  // tools all need it. Set once: GDK keeps the first setting for good.
  static bool backendChosen = false;
  if (!backendChosen) gdk_set_allowed_backends("x11");
  backendChosen = true;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s needs an X11 display: DISPLAY is not set or the display cannot be opened.\n", kAppName);
    return nullptr;
  }
  return std::make_unique<GtkBackendImpl>(options);
}

GtkBackendImpl* GtkBackendImpl::Instance() { return gInstance; }

GtkBackendImpl::GtkBackendImpl(const BackendOptions& options) : options_(options) {
  gInstance = this;
  if (options_.LoadFontAliases) LoadFontAliases();
  notifier_ = std::make_unique<GtkNotifier>();
  SetNotifier(notifier_.get());
  if (g_get_prgname() == nullptr || std::string(g_get_prgname()) != kAppName) g_set_prgname(kAppName);
  static bool named = false;
  if (!named) g_set_application_name(kAppName);
  // The windows take the icon the desktop entry names (installed in the
  // icon theme under the application's id).
  if (!options_.AppId.empty()) gtk_window_set_default_icon_name(options_.AppId.c_str());
  named = true;
}

GtkBackendImpl::~GtkBackendImpl() {
  for (auto& [timer, source] : timers_) g_source_remove(source);
  timers_.clear();
  for (guint& s : signalSources_)
    if (s) g_source_remove(s);
  if (activationIdle_) g_source_remove(activationIdle_);
  if (menuIdle_) g_source_remove(menuIdle_);
  if (quitIdle_) g_source_remove(quitIdle_);
  SetNotifier(nullptr);
  if (app_) g_object_unref(app_);
  if (gInstance == this) gInstance = nullptr;
}

// ---- Loop ----

void GtkBackendImpl::OnActivate(GtkApplication*, gpointer p) {
  auto* self = static_cast<GtkBackendImpl*>(p);
  if (!self->model_) return;
  if (self->running_) {
    // A second start handed over to this one: show ourselves.
    if (GtkWindow* w = self->FrontWindow()) gtk_window_present(w);
    return;
  }
  self->running_ = true;
  g_application_hold(G_APPLICATION(self->app_));
  // Windows made before the application was registered join it now.
  for (GtkWindowPeer* peer : self->peers_)
    if (!peer->IsClosed() && !gtk_window_get_application(peer->Toplevel()))
      gtk_window_set_application(peer->Toplevel(), self->app_);
  self->model_->DispatchOpen();
  if (self->stopRequested_) g_application_quit(G_APPLICATION(self->app_));
}

gboolean GtkBackendImpl::OnQuitSignal(gpointer p) {
  static_cast<GtkBackendImpl*>(p)->RequestQuitFromSignal();
  return G_SOURCE_CONTINUE;
}

void GtkBackendImpl::RequestQuitFromSignal() {
  // Open dialogs are answered with cancel first; the quit itself runs from
  // the loop once they have returned.
  for (GtkDialog* d : std::vector<GtkDialog*>(dialogs_)) gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
  if (quitIdle_) return;
  quitIdle_ = g_idle_add(
      +[](gpointer p) -> gboolean {
        auto* self = static_cast<GtkBackendImpl*>(p);
        self->quitIdle_ = 0;
        if (!self->dialogs_.empty()) {
          self->RequestQuitFromSignal();
          return G_SOURCE_REMOVE;
        }
        if (Application* app = Application::Current())
          app->Quit(0, Application::QuitCause::kSignal);
        else
          self->StopLoop(0);
        return G_SOURCE_REMOVE;
      },
      this);
}

int GtkBackendImpl::Run(Application& app) {
  model_ = &app;
  // A GApplication runs once: a second run of the loop gets a new one.
  if (app_) g_object_unref(app_);
  app_ = gtk_application_new(options_.AppId.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app_, "activate", G_CALLBACK(OnActivate), this);
  const int signals[3] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < 3; ++i)
    if (!signalSources_[i]) signalSources_[i] = g_unix_signal_add(signals[i], OnQuitSignal, this);
  stopRequested_ = false;
  exitCode_ = 0;
  int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  running_ = false;
  // Sounds stop; the clipboard's picture stays for other programs when a
  // clipboard manager takes it.
  if (clipboardSet_) gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  AudioDevice::Halt();
  return stopRequested_ ? exitCode_ : status;
}

void GtkBackendImpl::StopLoop(int exitCode) {
  exitCode_ = exitCode;
  stopRequested_ = true;
  if (app_ && running_) {
    g_application_release(G_APPLICATION(app_));
    g_application_quit(G_APPLICATION(app_));
  }
}

void GtkBackendImpl::QuitStarted() {
  if (!app_ || !running_) return;
  GApplication* app = G_APPLICATION(app_);
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  if (!bus || g_application_get_is_remote(app)) return;
  // The application's name on the session bus goes now, while the program
  // still writes its files: a start that comes meanwhile becomes the
  // program itself (and waits for what the program holds) instead of
  // handing itself over to one that is ending.
  g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                         g_variant_new("(s)", options_.AppId.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         -1, nullptr, nullptr, nullptr);
  g_dbus_connection_flush(bus, nullptr, nullptr, nullptr);
}

void GtkBackendImpl::DoEvents() {
  GMainContext* context = g_main_context_default();
  for (int i = 0; i < kDoEventsIterations && g_main_context_pending(context); ++i)
    g_main_context_iteration(context, FALSE);
  // A window that presented within the display's current refresh cannot show
  // another frame before the next one: the pass lasts until then, running
  // input, timers and a close as they come, so that a loop of drawing,
  // presenting and letting events run draws once per refresh.
  int64_t wait = 0;
  for (GtkWindowPeer* peer : peers_) {
    int64_t w = peer->WaitBeforeFrame();
    if (w > 0 && (wait == 0 || w < wait)) wait = w;
  }
  if (wait > 0) RunEventsUntil(context, g_get_monotonic_time() + wait);
}

void GtkBackendImpl::RunEventsUntil(GMainContext* context, gint64 readyTime) {
  struct Wake {
    static gboolean Dispatch(GSource*, GSourceFunc callback, gpointer data) {
      return callback ? callback(data) : G_SOURCE_REMOVE;
    }
    static gboolean Due(gpointer reached) {
      *static_cast<bool*>(reached) = true;
      return G_SOURCE_REMOVE;
    }
  };
  static GSourceFuncs wakeFuncs = {nullptr, nullptr, Wake::Dispatch, nullptr, nullptr, nullptr};
  bool reached = false;
  GSource* wake = g_source_new(&wakeFuncs, sizeof(GSource));
  g_source_set_callback(wake, Wake::Due, &reached, nullptr);
  g_source_set_ready_time(wake, readyTime);
  // Ahead of a flood of input, so the wait ends on time.
  g_source_set_priority(wake, G_PRIORITY_HIGH);
  g_source_attach(wake, context);
  while (!reached) g_main_context_iteration(context, TRUE);
  g_source_destroy(wake);
  g_source_unref(wake);
}

void GtkBackendImpl::ScheduleTimer(Timer& timer, int delayMs) {
  CancelTimer(timer);
  struct Fire {
    static gboolean Run(gpointer p) {
      auto* t = static_cast<Timer*>(p);
      if (GtkBackendImpl* b = GtkBackendImpl::Instance()) b->timers_.erase(t);
      t->Fire();
      return G_SOURCE_REMOVE;
    }
  };
  // Timers rank below input and redrawing, so that drawing still happens
  // between beats: a repeating timer whose Action outlasts its period is due
  // again at once and, ranked with the input, would hold every frame back
  // until it stops. Period 0 runs when the loop is idle, lower still.
  guint id = delayMs <= 0 ? g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, Fire::Run, &timer, nullptr)
                          : g_timeout_add_full(kTimerPriority, static_cast<guint>(delayMs), Fire::Run, &timer,
                                               nullptr);
  timers_[&timer] = id;
}

void GtkBackendImpl::CancelTimer(Timer& timer) {
  auto it = timers_.find(&timer);
  if (it == timers_.end()) return;
  g_source_remove(it->second);
  timers_.erase(it);
}

// ---- Windows ----

std::unique_ptr<WindowPeer> GtkBackendImpl::CreateWindowPeer(Window& window) {
  return std::make_unique<GtkWindowPeer>(window);
}

void GtkBackendImpl::PeerCreated(GtkWindowPeer* peer) { peers_.push_back(peer); }

void GtkBackendImpl::PeerDestroyed(GtkWindowPeer* peer) {
  peers_.erase(std::remove(peers_.begin(), peers_.end(), peer), peers_.end());
}

GtkWindow* GtkBackendImpl::FrontWindow() const {
  if (Application* app = Application::Current()) {
    for (int i = 0; i < app->WindowCount(); ++i) {
      Window* w = app->WindowAt(i);
      if (!w || !w->Visible()) continue;
      for (GtkWindowPeer* p : peers_)
        if (&p->Model() == w && !p->IsClosed()) return p->Toplevel();
    }
  }
  for (GtkWindowPeer* p : peers_)
    if (!p->IsClosed() && p->IsShownOnScreen()) return p->Toplevel();
  return nullptr;
}

void GtkBackendImpl::ScheduleActivationCheck() {
  if (activationIdle_) return;
  // Checked once the focus has settled, so that moving between our own
  // windows and dialogs does not deactivate the application in between.
  activationIdle_ = g_idle_add(
      +[](gpointer p) -> gboolean {
        auto* self = static_cast<GtkBackendImpl*>(p);
        self->activationIdle_ = 0;
        bool active = false;
        GList* tops = gtk_window_list_toplevels();
        for (GList* l = tops; l; l = l->next)
          active = active || gtk_window_is_active(GTK_WINDOW(l->data));
        g_list_free(tops);
        if (Application* app = Application::Current()) app->DispatchActivate(active);
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkBackendImpl::MenuBarChanged(Application&) {
  // Rebuilt from the loop: the change may come from inside a menu's handler.
  if (menuIdle_) return;
  menuIdle_ = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer p) -> gboolean {
        auto* self = static_cast<GtkBackendImpl*>(p);
        self->menuIdle_ = 0;
        self->RebuildMenus();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void GtkBackendImpl::RebuildMenus() {
  for (GtkWindowPeer* p : peers_) p->RebuildMenuBar();
}

bool GtkBackendImpl::HandleShortcutKey(const GdkEventKey* event) {
  Application* app = Application::Current();
  if (!app || !app->GetMenuBar()) return false;
  Modifiers mods = ModifiersOfState(event->state);
  guint keyval = event->keyval;
  // Shortcuts name the unshifted key in capitals ("Shift+Cmd+Z"), whatever
  // the Shift key did to the key's symbol.
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  guint base = 0;
  if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0),
                                          event->group, &base, nullptr, nullptr, nullptr))
    keyval = base;
  keyval = gdk_keyval_to_upper(keyval);
  const char* name = gdk_keyval_name(keyval);
  if (!name) return false;
  // Plain keys take a shortcut only when one names them without modifiers
  // (F11); typing goes to the game otherwise.
  return app->HandleShortcut(name, mods);
}

// ---- Input state and screens ----

PointerState GtkBackendImpl::Pointer() {
  PointerState s;
  GdkDevice* pointer = PointerDevice();
  if (!pointer) return s;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_window_get_device_position(gdk_get_default_root_window(), pointer, &s.X, &s.Y, &mask);
  s.ButtonDown = (mask & GDK_BUTTON1_MASK) != 0;
  return s;
}

Modifiers GtkBackendImpl::ModifierKeys(bool async) {
  GdkModifierType state = static_cast<GdkModifierType>(0);
  if (!async && gtk_get_current_event_state(&state)) return ModifiersOfState(state);
  // The keys held at this moment, asked of the X server (also right after
  // start, before any event came in).
  GdkDevice* pointer = PointerDevice();
  if (!pointer) return {};
  gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &state);
  return ModifiersOfState(state);
}

std::vector<ScreenInfo> GtkBackendImpl::Screens() {
  std::vector<ScreenInfo> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  int n = gdk_display_get_n_monitors(display);
  std::vector<GdkMonitor*> monitors;
  if (primary) monitors.push_back(primary);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    if (m && m != primary) monitors.push_back(m);
  }
  for (GdkMonitor* m : monitors) {
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    out.push_back(ScreenInfo{g.x, g.y, g.width, g.height, w.x, w.y, w.width, w.height});
  }
  return out;
}

bool GtkBackendImpl::ProcessVisible() {
  return std::any_of(peers_.begin(), peers_.end(), [](GtkWindowPeer* p) { return p->IsShownOnScreen(); });
}

// ---- Dialogs ----

int GtkBackendImpl::RunDialog(GtkDialog* dialog) {
  dialogs_.push_back(dialog);
  int response = gtk_dialog_run(dialog);
  dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
  return response;
}

DialogAnswer GtkBackendImpl::ShowMessageDialog(const MessageDialog& dialog, Window* within) {
  // Within a window the dialog is attached to it and centred on it;
  // otherwise it is centred on the screen. Either way it belongs to our
  // front window, so that the window manager stacks it above and gives it
  // the focus.
  GtkWindow* parent = FrontWindow();
  if (within) {
    for (GtkWindowPeer* p : peers_)
      if (&p->Model() == within && !p->IsClosed()) parent = p->Toplevel();
  }
  constexpr int kAlternate = 1;
  GtkWidget* d = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                        GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", dialog.Message.c_str());
  if (!dialog.Explanation.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", dialog.Explanation.c_str());
  gtk_window_set_title(GTK_WINDOW(d), dialog.Title.c_str());
  gtk_window_set_position(GTK_WINDOW(d), within ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  if (dialog.AlternateActionButton.Visible)
    gtk_dialog_add_button(GTK_DIALOG(d), EscapeUnderscores(dialog.AlternateActionButton.Caption).c_str(), kAlternate);
  if (dialog.CancelButton.Visible)
    gtk_dialog_add_button(GTK_DIALOG(d), EscapeUnderscores(dialog.CancelButton.Caption).c_str(), GTK_RESPONSE_CANCEL);
  if (dialog.ActionButton.Visible) {
    gtk_dialog_add_button(GTK_DIALOG(d), EscapeUnderscores(dialog.ActionButton.Caption).c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  }
  int response = RunDialog(GTK_DIALOG(d));
  gtk_widget_destroy(d);
  if (response == GTK_RESPONSE_ACCEPT) return DialogAnswer::Action;
  if (response == kAlternate) return DialogAnswer::Alternate;
  return DialogAnswer::Cancel;
}

namespace {

std::optional<std::filesystem::path> RunFileChooser(GtkBackendImpl& backend, bool save,
                                                    const FileDialogOptions& options) {
  GtkWidget* d = gtk_file_chooser_dialog_new(
      options.Title.empty() ? (save ? "Save" : "Open") : options.Title.c_str(), backend.FrontWindow(),
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
      save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!options.DefaultName.empty()) gtk_file_chooser_set_current_name(chooser, options.DefaultName.c_str());
  }
  if (!options.InitialFolder.empty()) gtk_file_chooser_set_current_folder(chooser, options.InitialFolder.c_str());
  AddFilters(chooser, options.Filter);
  std::optional<std::filesystem::path> result;
  if (backend.RunDialog(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    if (char* file = gtk_file_chooser_get_filename(chooser)) {
      result = std::filesystem::path(file);
      g_free(file);
    }
  }
  gtk_widget_destroy(d);
  return result;
}

}  // namespace

std::optional<std::filesystem::path> GtkBackendImpl::ShowOpenFileDialog(const FileDialogOptions& options) {
  return RunFileChooser(*this, false, options);
}

std::optional<std::filesystem::path> GtkBackendImpl::ShowSaveFileDialog(const FileDialogOptions& options) {
  return RunFileChooser(*this, true, options);
}

// ---- Clipboard, browser, sounds ----

void GtkBackendImpl::SetClipboardPicture(const PicturePtr& picture) {
  if (!picture) return;
  GdkPixbuf* pixbuf = PixbufFromPicture(*picture);
  if (!pixbuf) return;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_image(clipboard, pixbuf);
  // Offered to a clipboard manager, so that the picture outlives the game.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  clipboardSet_ = true;
  g_object_unref(pixbuf);
}

PicturePtr GtkBackendImpl::ClipboardPicture() {
  GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  if (!pixbuf) return nullptr;
  PicturePtr pic = PictureFromPixbuf(pixbuf);
  g_object_unref(pixbuf);
  return pic;
}

bool GtkBackendImpl::ShowURL(const std::string& url) {
  // GTK answers success for a window's address even where nothing on the
  // desktop opens its scheme (it hands it on and never hears back): with no
  // application for the scheme, no browser takes it.
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  GAppInfo* handler = scheme ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
  g_free(scheme);
  if (!handler) return false;
  g_object_unref(handler);
  GError* error = nullptr;
  // Handed to the desktop's URI handler directly: no shell ever sees it.
  gboolean ok = gtk_show_uri_on_window(FrontWindow(), url.c_str(), GDK_CURRENT_TIME, &error);
  if (error) g_error_free(error);
  return ok;
}

std::unique_ptr<SoundPeer> GtkBackendImpl::OpenSound(const std::filesystem::path& file) {
  auto sound = MixerSound::Open(file);
  if (!sound) return nullptr;
  return std::make_unique<MixerSoundPeer>(std::move(sound));
}

}  // namespace fw::gtk
