// A small program on the real backend for the real-window tests: one window
// with a few canvases and a menu bar. It reports what happens as lines on
// standard output and takes commands as lines on standard input.
//
//   out: ready | enter NAME | exit NAME | down NAME X Y | drag NAME X Y | up NAME X Y | wheel NAME DX DY
//        key CODES | menu NAME | fullscreen STEP L T W H | resized W H
//        activate | deactivate | close | app-close | bounds L T W H
//        retina N | sound PLAYING | copied | screens N L T W H AL AT AW AH
//   in:  bounds | setbounds L T W H | retina | fullscreen | copy | sound FILE
//        quit | screens | modifiers | dialog [within] | message-from-thread | url URL | paste | visible
//        drawnow (then continue) | open | save NAME | wmfullscreen | stall MS [LAYOUT_MS] | after MS
//        recolour NAME RRGGBB (a canvas takes the colour and is refreshed)
//        recolournow NAME RRGGBB (the same, then shown at once with UpdateNow)
//        showinloop (then continue: see the command) | cover (shows the cover, which says "covered")
//        handle NAME (the application handles the menu item from then on: "menu NAME"; says "handled NAME")
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "framework/Core.h"
#include "framework/Notifier.h"
#include "framework/gtk/GtkBackend.h"
#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/Native.h"
#include "framework/ui/Sound.h"
#include "framework/ui/System.h"
#include "framework/ui/Window.h"

namespace {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Join(std::initializer_list<long> values) {
  std::string out;
  for (long v : values) out += " " + std::to_string(v);
  return out;
}

// Reports "dialog focused" once a dialog of ours has the keyboard focus, so
// that the test sends its keys only when they can reach the dialog.
void ReportDialogFocus() {
  g_timeout_add(20, +[](gpointer) -> gboolean {
    gboolean focused = FALSE;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      focused = focused || (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)) &&
                            gtk_window_has_toplevel_focus(GTK_WINDOW(l->data)));
    g_list_free(tops);
    if (!focused) return G_SOURCE_CONTINUE;
    Say("dialog focused");
    return G_SOURCE_REMOVE;
  }, nullptr);
}

const char* StepName(fw::FullScreenTransition step) {
  switch (step) {
    case fw::FullScreenTransition::WillEnter: return "WillEnter";
    case fw::FullScreenTransition::DidEnter: return "DidEnter";
    case fw::FullScreenTransition::WillExit: return "WillExit";
    case fw::FullScreenTransition::DidExit: return "DidExit";
  }
  return "?";
}

// A canvas filled with one colour that reports its mouse events.
class ReportingCanvas : public fw::Canvas {
 public:
  ReportingCanvas(std::string name, fw::Color colour) : Canvas(std::move(name)), colour_(colour) {}

  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>&) override {
    g.ForeColor = colour_;
    g.FillRect(0, 0, Width(), Height());
  }
  bool Event_MouseDown(int x, int y) override {
    Say("down " + Name() + Join({x, y}));
    return true;
  }
  void Event_MouseDrag(int x, int y) override { Say("drag " + Name() + Join({x, y})); }
  void Event_MouseUp(int x, int y) override { Say("up " + Name() + Join({x, y})); }
  void SetColour(fw::Color colour) { colour_ = colour; }
  void Event_MouseEnter() override { Say("enter " + Name()); }
  void Event_MouseExit() override { Say("exit " + Name()); }
  bool Event_MouseWheel(int, int, int dx, int dy) override {
    Say("wheel " + Name() + Join({dx, dy}));
    return true;
  }

 private:
  fw::Color colour_;
};

// A canvas that paints a checkerboard of single device pixels through a
// picture made at the window's retina multiple: blurred scaling would show
// grey instead.
class CheckerCanvas : public fw::Canvas {
 public:
  CheckerCanvas() : Canvas("checker") {}
  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>&) override {
    int rm = RetinaMultiple();
    auto pic = fw::Picture::Create(Width() * rm, Height() * rm);
    if (!pic) return;
    for (int y = 0; y < pic->Height(); ++y) {
      uint32_t* row = pic->Row(y);
      for (int x = 0; x < pic->Width(); ++x) row[x] = ((x + y) % 2) ? 0xFFFFFF : 0x000000;
    }
    g.DrawPicture(pic, 0, 0, Width(), Height(), 0, 0, pic->Width(), pic->Height());
  }
};

class ExampleWindow : public fw::Window {
 public:
  void Layout() override {
    SetTitle("Tessora E2E");
    SetBounds(100, 120, 400, 300);
    SetMinWidth(200);
    SetMinHeight(150);
    SetHasBackColor(true);
    SetBackColor(0x404040);
  }
  void CreateControls() override {
    auto red = std::make_unique<ReportingCanvas>("red", 0xFF0000);
    red->SetBounds(20, 20, 100, 80);
    AddControl(std::move(red));
    auto blue = std::make_unique<ReportingCanvas>("blue", 0x0000FF);
    blue->SetBounds(140, 20, 100, 80);
    AddControl(std::move(blue));
    auto green = std::make_unique<ReportingCanvas>("green", 0x00FF00);
    green->SetBounds(20, 120, 220, 100);
    AddControl(std::move(green));
    auto checker = std::make_unique<CheckerCanvas>();
    checker->SetBounds(260, 20, 100, 100);
    AddControl(std::move(checker));
    // Native controls lie above the drawn ones, also where they overlap.
    auto push = std::make_unique<fw::PushButton>("push");
    push->SetBounds(200, 180, 100, 30);
    push->SetCaption("Push me");
    push->Action = [] { Say("action push"); };
    AddControl(std::move(push));
    // A canvas beneath the check box, which draws no background of its own.
    auto under = std::make_unique<ReportingCanvas>("under", 0x806040);
    under->SetBounds(250, 225, 140, 34);
    AddControl(std::move(under));
    auto check = std::make_unique<fw::CheckBox>("check");
    check->SetBounds(260, 230, 120, 24);
    check->SetCaption("Check me");
    fw::CheckBox* checkPtr = check.get();
    check->Action = [checkPtr] { Say(std::string("check ") + (checkPtr->Value() ? "1" : "0")); };
    AddControl(std::move(check));
    // A drop-down menu, whose toolkit widget takes presses through an inner
    // button, and a label over a canvas.
    auto menu = std::make_unique<fw::PopupMenu>("menu");
    menu->SetBounds(260, 135, 120, 28);
    for (const char* row : {"First", "Second", "Third"}) menu->AddRow(row);
    menu->SetListIndex(0);
    fw::PopupMenu* menuPtr = menu.get();
    menu->Change = [menuPtr] { Say("change menu " + std::to_string(menuPtr->ListIndex())); };
    AddControl(std::move(menu));
    auto beneath = std::make_unique<ReportingCanvas>("beneath", 0x406080);
    beneath->SetBounds(20, 235, 200, 30);
    AddControl(std::move(beneath));
    auto label = std::make_unique<fw::Label>("label");
    label->SetBounds(30, 240, 180, 20);
    label->SetText("A label");
    AddControl(std::move(label));
    // A cover over the whole window that paints nothing and takes the next
    // press, then goes ("cover" shows it).
    auto cover = std::make_unique<fw::Canvas>("cover");
    cover->SetBounds(0, 0, 400, 300);
    cover->SetVisible(false);
    fw::Canvas* coverPtr = cover.get();
    cover->MouseDown = [coverPtr](int x, int y) {
      Say("down cover" + Join({x, y}));
      coverPtr->SetVisible(false);
      return false;
    };
    AddControl(std::move(cover));
  }
  void AddMenuHandlers() override {
    AddMenuHandler("FileNew", [] {
      Say("menu FileNew");
      return true;
    });
    AddMenuHandler("FileFullscreen", [this] {
      Say("menu FileFullscreen");
      ToggleNativeFullScreen();
      return true;
    });
    AddMenuHandler("FileCloseWindow", [this] {
      Close();
      return true;
    });
  }
  void Event_Open() override {
    FullScreenObserver = [this](fw::FullScreenTransition step) {
      Say(std::string("fullscreen ") + StepName(step) + Join({Left(), Top(), Width(), Height()}) + " native " +
          (IsNativeFullScreen() ? "1" : "0"));
    };
  }
  bool Event_KeyDown(const std::string& key) override {
    std::string codes;
    for (unsigned char c : key) codes += (codes.empty() ? "" : ",") + std::to_string(c);
    Say("key " + codes);
    return true;
  }
  void Event_Activate() override { Say("activate"); }
  void Event_Deactivate() override { Say("deactivate"); }
  void Event_Resizing() override { Say("resizing" + Join({Width(), Height()})); }
  void Event_Resized() override { Say("resized" + Join({Width(), Height()})); }
  void Event_Close() override {
    Say("close");
    if (fw::Application* app = fw::Application::Current()) app->Quit(0);
  }
};

std::shared_ptr<fw::MenuBar> MakeMenuBar() {
  auto bar = std::make_shared<fw::MenuBar>();
  auto file = std::make_unique<fw::MenuItem>("FileMenu", "&File");
  file->Append(std::make_unique<fw::MenuItem>("FileNew", "New Game", "Cmd+N"));
  file->Append(std::make_unique<fw::MenuItem>("FileFullscreen", "Fullscreen", "F11"));
  file->Append(std::make_unique<fw::MenuItem>("Sep", "-"));
  file->Append(std::make_unique<fw::MenuItem>("FileCloseWindow", "Close Window", "Cmd+W"));
  file->Append(std::make_unique<fw::MenuItem>("FileQuit", "&Quit", "Cmd+Q", fw::MenuItem::Kind::Quit));
  bar->Append(std::move(file));
  // Nothing handles Copy until the test asks for it ("handle EditCopy").
  auto edit = std::make_unique<fw::MenuItem>("EditMenu", "&Edit");
  edit->Append(std::make_unique<fw::MenuItem>("EditCopy", "&Copy", "Cmd+C"));
  bar->Append(std::move(edit));
  return bar;
}

class ExampleApp : public fw::Application {
 public:
  void Event_Open() override {
    SetMenuBar(MakeMenuBar());
    window_ = std::make_unique<ExampleWindow>();
    window_->Show();
    // Commands from the test, read by the event loop.
    channel_ = g_io_channel_unix_new(STDIN_FILENO);
    g_io_add_watch(channel_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), OnCommand, this);
    Say("ready");
  }
  void Event_Close() override { Say("app-close"); }
  ~ExampleApp() override {
    if (channel_) g_io_channel_unref(channel_);
  }

 private:
  static gboolean OnCommand(GIOChannel* channel, GIOCondition, gpointer p) {
    gchar* line = nullptr;
    gsize length = 0;
    GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    if (status != G_IO_STATUS_NORMAL) return G_SOURCE_REMOVE;
    std::string command(line ? line : "");
    g_free(line);
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
    static_cast<ExampleApp*>(p)->Execute(command);
    return G_SOURCE_CONTINUE;
  }

  void Execute(const std::string& command) {
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    ExampleWindow& w = *window_;
    if (verb == "bounds") {
      Say("bounds" + Join({w.Left(), w.Top(), w.Width(), w.Height()}));
    } else if (verb == "setbounds") {
      int l, t, width, h;
      in >> l >> t >> width >> h;
      w.SetBounds(l, t, width, h);
      Say("setbounds done");
    } else if (verb == "retina") {
      Say("retina" + Join({w.RetinaMultiple()}));
    } else if (verb == "fullscreen") {
      w.ToggleNativeFullScreen();
    } else if (verb == "wmfullscreen") {
      // Full screen asked of the window manager behind the framework's
      // back, as a desktop's own key or title-bar button would.
      GList* tops = gtk_window_list_toplevels();
      for (GList* l = tops; l; l = l->next) {
        GtkWindow* top = GTK_WINDOW(l->data);
        const char* title = gtk_window_get_title(top);
        GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(top));
        if (!gw || !title || std::string(title) != "Tessora E2E") continue;
        if (gdk_window_get_state(gw) & GDK_WINDOW_STATE_FULLSCREEN)
          gdk_window_unfullscreen(gw);
        else
          gdk_window_fullscreen(gw);
      }
      g_list_free(tops);
    } else if (verb == "copy") {
      auto pic = fw::Picture::Create(30, 20);
      auto& g = pic->GetGraphics();
      g.ForeColor = 0x102030;
      g.FillRect(0, 0, 30, 20);
      g.ForeColor = 0xF0E0D0;
      g.FillRect(0, 0, 10, 10);
      fw::Clipboard clip;
      clip.SetPicture(pic);
      clip.Close();
      Say("copied");
    } else if (verb == "paste") {
      auto pic = fw::Clipboard::SystemPicture();
      if (pic)
        Say("pasted" + Join({pic->Width(), pic->Height(), long(pic->ConstRow(0)[0] & 0xFFFFFF)}));
      else
        Say("pasted none");
    } else if (verb == "sound") {
      std::string file;
      std::getline(in >> std::ws, file);
      sound_ = fw::Sound::Open(file);
      if (sound_) sound_->Play();
      Say(std::string("sound ") + (sound_ && sound_->IsPlaying() ? "1" : "0"));
    } else if (verb == "screens") {
      for (int i = 0; i < fw::ScreenCount(); ++i) {
        fw::ScreenInfo s = fw::Screen(i);
        Say("screens" + Join({i, s.Left, s.Top, s.Width, s.Height, s.AvailableLeft, s.AvailableTop,
                               s.AvailableWidth, s.AvailableHeight}));
      }
    } else if (verb == "pointer") {
      Say("pointer" + Join({fw::System::MouseX(), fw::System::MouseY(), fw::System::MouseDown() ? 1 : 0}));
    } else if (verb == "visible") {
      Say(std::string("visible ") + (ProcessVisible() ? "1" : "0"));
    } else if (verb == "modifiers") {
      Say(std::string("modifiers shift ") + (fw::Keyboard::AsyncShiftKey() ? "1" : "0") + " command " +
          (fw::Keyboard::AsyncCommandKey() ? "1" : "0") + " option " + (fw::Keyboard::AsyncOptionKey() ? "1" : "0"));
    } else if (verb == "dialog") {
      fw::MessageDialog d;
      d.Message = "Clear Caches?";
      d.Explanation = "The explanation.";
      d.ActionButton.Caption = "Clear";
      d.CancelButton.Visible = true;
      Say("dialog shown");
      // Reports the dialog's buttons once it is up, from inside the loop the
      // dialog runs, and then its focus: always in this order, so that a
      // test reading the lines in turn never passes over the focus line
      // while it looks for the buttons.
      g_idle_add(
          +[](gpointer) -> gboolean {
            GList* tops = gtk_window_list_toplevels();
            for (GList* l = tops; l; l = l->next) {
              if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
              std::string line = "buttons";
              for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT}) {
                GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(l->data), response);
                line += std::string(" [") + (b ? gtk_button_get_label(GTK_BUTTON(b)) : "") + "]";
              }
              GtkWindowPosition position = GTK_WIN_POS_NONE;
              g_object_get(l->data, "window-position", &position, nullptr);
              line += position == GTK_WIN_POS_CENTER_ON_PARENT ? " on-window" : " on-screen";
              Say(line);
            }
            g_list_free(tops);
            ReportDialogFocus();
            return G_SOURCE_REMOVE;
          },
          nullptr);
      fw::MessageDialogButton* b = command == "dialog within" ? d.ShowModalWithin(w) : d.ShowModal();
      Say(std::string("answer ") + (b == &d.ActionButton ? "action" : b == &d.CancelButton ? "cancel" : "other"));
    } else if (verb == "message-from-thread") {
      // A routine on another thread reports a failure: the message must come
      // up through the main loop, never from the other thread.
      std::thread helper([] { fw::MessageBox("From a helper thread."); });
      helper.join();
      Say("posted");
      ReportDialogFocus();
    } else if (verb == "open" || verb == "save") {
      fw::FileDialogOptions options;
      std::getline(in >> std::ws, options.DefaultName);
      options.InitialFolder = g_get_tmp_dir();
      Say(verb + " shown");
      ReportDialogFocus();
      auto file = verb == "open" ? fw::GetOpenFile(options) : fw::GetSaveFile(options);
      Say("file " + (file ? file->string() : std::string("none")));
    } else if (verb == "url") {
      std::string url;
      in >> url;
      Say(std::string("url ") + (fw::ShowURL(url) ? "1" : "0"));
    } else if (verb == "drawnow") {
      // Draws outside Paint and shows it with UpdateNow, then holds the loop
      // until "continue": what is on screen meanwhile came from UpdateNow.
      auto* green = static_cast<fw::Canvas*>(w.FindControl("green"));
      auto g = green->Graphics();
      g->ForeColor = 0xFFFF00;
      g->FillRect(0, 0, green->Width(), green->Height());
      w.UpdateNow();
      Say("drawn");
      HoldUntilContinue();
    } else if (verb == "recolour" || verb == "recolournow") {
      // "recolournow" shows the change at once instead of at the next paint.
      const bool now = verb == "recolournow";
      std::string name, hex;
      in >> name >> hex;
      if (auto* canvas = dynamic_cast<ReportingCanvas*>(w.FindControl(name))) {
        canvas->SetColour(static_cast<fw::Color>(std::stoul(hex, nullptr, 16)));
        canvas->Refresh();
        if (now) w.UpdateNow();
      }
      Say(now ? "recoloured now" : "recoloured");
    } else if (verb == "handle") {
      std::string name;
      in >> name;
      AddMenuHandler(name, [name] {
        Say("menu " + name);
        return true;
      });
      Say("handled " + name);
    } else if (verb == "cover") {
      w.FindControl("cover")->SetVisible(true);
      Say("covered");
    } else if (verb == "showinloop") {
      // Two frames of a loop that runs no events: the check box hidden over
      // a yellow canvas, then shown again over a cyan one. GTK cannot draw
      // it before "continue".
      auto* under = static_cast<ReportingCanvas*>(w.FindControl("under"));
      fw::Control* check = w.FindControl("check");
      check->SetVisible(false);
      under->SetColour(0xFFFF00);
      under->Refresh();
      w.UpdateNow();
      check->SetVisible(true);
      under->SetColour(0x00FFFF);
      under->Refresh();
      w.UpdateNow();
      Say("shown in loop");
      HoldUntilContinue();
    } else if (verb == "stall") {
      // Keeps the loop busy, as a loaded machine would: what happens
      // meanwhile is handled afterwards, all at once. With LAYOUT_MS, GTK's
      // frames (where it lays out a new size) then come that much later
      // still, while events and timers run: a busy source above the frames'
      // priority holds them.
      int ms = 0, layoutMs = 0;
      in >> ms >> layoutMs;
      Say("stalling");
      g_usleep(static_cast<gulong>(ms) * 1000);
      if (layoutMs > 0) {
        static gint64 framesFrom = 0;
        framesFrom = g_get_monotonic_time() + static_cast<gint64>(layoutMs) * 1000;
        g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer) -> gboolean {
          if (g_get_monotonic_time() >= framesFrom) return G_SOURCE_REMOVE;
          g_usleep(1000);
          return G_SOURCE_CONTINUE;
        }, nullptr, nullptr);
      }
      Say("stalled");
    } else if (verb == "after") {
      // Answers from the loop once the time has passed.
      int ms = 0;
      in >> ms;
      g_timeout_add(static_cast<guint>(ms), +[](gpointer) -> gboolean {
        Say("after");
        return G_SOURCE_REMOVE;
      }, nullptr);
    } else if (verb == "quit") {
      Quit(0);
    }
  }

  // Holds the loop until the test sends "continue": what is on screen
  // meanwhile came from the presentations made before.
  void HoldUntilContinue() {
    for (;;) {
      gchar* line = nullptr;
      if (g_io_channel_read_line(channel_, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) break;
      bool go = g_str_has_prefix(line, "continue");
      g_free(line);
      if (go) break;
    }
    Say("continued");
  }

  std::unique_ptr<ExampleWindow> window_;
  std::shared_ptr<fw::Sound> sound_;
  GIOChannel* channel_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  // The stand-in browser of the URL test: records the address it was given.
  if (argc == 4 && std::string(argv[1]) == "--record-url") {
    FILE* f = std::fopen(argv[2], "w");
    if (!f) return 1;
    std::fputs(argv[3], f);
    std::fclose(f);
    return 0;
  }
  fw::gtk::BackendOptions options;
  options.AppId = "org.example.Tessora.E2E";
  auto backend = fw::gtk::CreateBackend(options);
  if (!backend) return 1;
  fw::SetBackend(std::move(backend));
  int code = 0;
  {
    ExampleApp app;
    code = app.Run();
  }
  fw::SetBackend(nullptr);
  return code;
}
