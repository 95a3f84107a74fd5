// The application object, menus, dialogs, sounds, the browser, the clipboard
// and the native full screen under the headless backend.
#include <fstream>

#include "framework/ui/Dialogs.h"
#include "framework/ui/Menu.h"
#include "framework/ui/Native.h"
#include "framework/ui/Sound.h"
#include "framework/ui/System.h"
#include "ui_test_support.h"

namespace {

using namespace fw::headless;

class ServicesTest : public HeadlessTest {};

// Application that writes its own open and close into a shared log, so their order against the
// windows' events can be checked.
struct LoggingApp : fw::Application {
  std::vector<std::string>* log;
  explicit LoggingApp(std::vector<std::string>* l) : log(l) {}
  void Event_Open() override { log->push_back("app open"); }
  void Event_Close() override { log->push_back("app close"); }
};

// Window that logs each step of its opening under its name. Its Event_Close quits the current
// application, which has to close every other open window before raising the application's close.
struct LoggingWindow : TestWindow {
  std::vector<std::string>* log;
  std::string name;
  LoggingWindow(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void CreateControls() override {
    auto* c = Add(0, 0, 10, 10);
    // The lambda captures this, so the window must outlive its control's Open event, and the log
    // must outlive both.
    c->Open = [this] { log->push_back(name + " control open"); };
  }
  void AddMenuHandlers() override { log->push_back(name + " menu handlers"); }
  void Event_Open() override { log->push_back(name + " open"); }
  void Event_Close() override {
    log->push_back(name + " close");
    fw::Application::Current()->Quit();
  }
};

TEST_F(ServicesTest, WindowsOpenInOrderAndCloseBeforeTheApplication) {
  std::vector<std::string> log;
  LoggingApp app(&log);
  LoggingWindow game(&log, "game"), other(&log, "other");
  app.Event_Open();
  game.Show();
  other.Show();
  // The last window shown is at index 0, the front.
  EXPECT_EQ(app.WindowAt(0), &other);
  ClickCloseBox(game);  // its Close quits, which closes the rest first
  // Each window opens its controls first, then installs its menu handlers, then raises its own
  // open. The clicked window closes first, the other window follows, and the application closes
  // last.
  EXPECT_EQ(log, (std::vector<std::string>{"app open", "game control open", "game menu handlers", "game open",
                                           "other control open", "other menu handlers", "other open", "game close",
                                           "other close", "app close"}));
  EXPECT_EQ(app.WindowCount(), 0);
  app.Quit();  // once only
  // A second Quit raises no more events: the log keeps its 10 entries.
  EXPECT_EQ(log.size(), 10u);
}

TEST_F(ServicesTest, ActivationAndResizeEventsOfAWindow) {
  std::vector<std::string> log;
  struct App : fw::Application {
    std::vector<std::string>* log;
    void Event_Activate() override { log->push_back("app activate"); }
    void Event_Deactivate() override { log->push_back("app deactivate"); }
  } app;
  app.log = &log;
  struct W : fw::Window {
    std::vector<std::string>* log;
    // Bounds with width 587 set during layout before showing; the log has no "resized 587", so the
    // initial size raises no Event_Resized.
    void Layout() override { SetBounds(10, 10, 587, 471); }  // the initial size is no resize
    void Event_Activate() override { log->push_back("activate"); }
    void Event_Deactivate() override { log->push_back("deactivate"); }
    void Event_Resized() override { log->push_back("resized " + std::to_string(Width())); }
  } w;
  w.log = &log;
  w.Show();
  SwitchAway();
  SwitchBack(w);
  w.SetWidth(600);
  // Setting the same width again raises no second resize.
  w.SetWidth(600);
  // The application activates before the window and deactivates after it.
  EXPECT_EQ(log, (std::vector<std::string>{"app activate", "activate", "deactivate", "app deactivate",
                                           "app activate", "activate", "resized 600"}));
}

TEST_F(ServicesTest, RunRaisesOpenAndReturnsAfterQuit) {
  std::vector<std::string> log;
  LoggingApp app(&log);
  fw::Timer quitLater;
  // A single-mode timer with period 500 fires once. Quit(3) makes Run return 3.
  quitLater.Action = [&] { app.Quit(3); };
  quitLater.SetPeriod(500);
  quitLater.SetMode(fw::Timer::kModeSingle);
  EXPECT_EQ(app.Run(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"app open", "app close"}));
  // The clock reads exactly 500000 microseconds, so headless time advances straight to the timer
  // and no further before Run returns.
  EXPECT_EQ(fw::Microseconds(), 500000);
}

TEST_F(ServicesTest, MenuItemsGoToTheFrontWindowThenTheApplication) {
  fw::Application app;
  auto bar = std::make_shared<fw::MenuBar>();
  auto& file = bar->Append(std::make_unique<fw::MenuItem>("FileMenu", "&File"));
  file.Append(std::make_unique<fw::MenuItem>("FileNew", "New Game", "Cmd+N"));
  file.Append(std::make_unique<fw::MenuItem>("FileFullscreen", "Fullscreen", "Cmd+F"));
  file.Append(std::make_unique<fw::MenuItem>("FileQuit", "&Quit", "Cmd+Q", fw::MenuItem::Kind::Quit));
  app.SetMenuBar(bar);
  std::vector<std::string> log;
  app.AddMenuHandler("FileNew", [&] {
    log.push_back("app new");
    return true;
  });
  TestWindow w;
  w.AddMenuHandler("FileFullscreen", [&] {
    log.push_back("window fullscreen");
    return true;
  });
  w.Show();

  // Ctrl+N matches the "Cmd+N" shortcut. The window has no FileNew handler, so the application's
  // handler takes it.
  EXPECT_TRUE(SendKey(w, "n", {.Ctrl = true}));
  EXPECT_TRUE(ChooseMenuItem("FileFullscreen"));
  // No item has Ctrl+Z, so SendKey reports false.
  EXPECT_FALSE(SendKey(w, "z", {.Ctrl = true}));
  EXPECT_TRUE(w.keys.empty());  // keys with Ctrl never reach the window
  bar->Find("FileFullscreen")->SetKeyboardShortcut("F11");
  EXPECT_TRUE(SendKey(w, "F11", {}) );  // a plain key goes to the window instead
  EXPECT_EQ(w.keys, (std::vector<std::string>{"F11"}));
  EXPECT_EQ(log, (std::vector<std::string>{"app new", "window fullscreen"}));
  // The ampersand of "&File" is dropped from the caption.
  EXPECT_EQ(bar->Find("FileMenu")->Caption(), "File");
  // The Quit-kind item needs no handler: its shortcut quits, and quitting closes the open window.
  EXPECT_TRUE(SendKey(w, "q", {.Ctrl = true}));
  EXPECT_TRUE(app.IsQuitting());
  EXPECT_TRUE(w.IsClosed());
}

// The automatic rule of AutoEnable items: enabled only while something
// handles the item (a handler of the front window or of the application, or
// the framework's Quit and About); a greyed item's shortcut does nothing and
// it cannot be chosen. The rule follows the windows as they show, close and
// come to the front, without being asked.
TEST_F(ServicesTest, AutoEnabledItemsAreEnabledOnlyWhileSomethingHandlesThem) {
  // Where the EditCopy handler is placed for each case; kClosedWindow installs it on the front
  // window and then closes that window.
  enum class Handler { kApplication, kFrontWindow, kClosedWindow, kWindowBehind, kNone };
  struct Case {
    const char* name;
    Handler handler;
    fw::MenuItem::Kind kind;
    bool enabled;
  };
  using Kind = fw::MenuItem::Kind;
  const Case cases[] = {
      {"handler on the application", Handler::kApplication, Kind::Normal, true},
      {"handler on the front window", Handler::kFrontWindow, Kind::Normal, true},
      {"handler on a window that closed", Handler::kClosedWindow, Kind::Normal, false},
      {"handler on a window behind", Handler::kWindowBehind, Kind::Normal, false},
      {"no handler", Handler::kNone, Kind::Normal, false},
      {"the framework's quit", Handler::kNone, Kind::Quit, true},
      {"the framework's about", Handler::kNone, Kind::About, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::Application app;
    auto bar = std::make_shared<fw::MenuBar>();
    auto& edit = bar->Append(std::make_unique<fw::MenuItem>("EditMenu", "&Edit"));
    // The reference stays valid inside the bar, so Enabled can be read again after windows show,
    // close or switch.
    const fw::MenuItem& item = edit.Append(std::make_unique<fw::MenuItem>("EditCopy", "&Copy", "Cmd+C", c.kind));
    app.SetMenuBar(bar);
    int calls = 0;
    auto handler = [&] {
      ++calls;
      return true;
    };
    TestWindow behind, front;
    if (c.handler == Handler::kApplication) app.AddMenuHandler("EditCopy", handler);
    if (c.handler == Handler::kFrontWindow || c.handler == Handler::kClosedWindow)
      front.AddMenuHandler("EditCopy", handler);
    if (c.handler == Handler::kWindowBehind) behind.AddMenuHandler("EditCopy", handler);
    behind.Show();
    front.Show();
    // Closing the front window leaves behind as the front window, and behind has no handler.
    if (c.handler == Handler::kClosedWindow) front.Close();

    EXPECT_EQ(item.Enabled, c.enabled);
    EXPECT_TRUE(edit.Enabled);  // the menu itself opens, greyed items or not
    // Routing goes by the front window and not by the window that receives the key. In the
    // kWindowBehind case the key sent to behind still reports false while behind is not in front.
    EXPECT_EQ(SendKey(behind, "c", {.Ctrl = true}), c.enabled);
    EXPECT_TRUE(behind.keys.empty());
    if (c.kind != Kind::Quit) {
      // Quit is left out because choosing it would quit. About is enabled, yet choosing it reports
      // false, since only Normal items expect true here.
      EXPECT_EQ(ChooseMenuItem("EditCopy"), c.enabled && c.kind == Kind::Normal);
    }
    // Two calls when handled: one from the shortcut and one from choosing the item.
    EXPECT_EQ(calls, c.enabled && c.kind == Kind::Normal ? 2 : 0);
    // For the Quit kind, the Ctrl+C shortcut alone has already quit.
    EXPECT_EQ(app.IsQuitting(), c.kind == Kind::Quit);

    // The window behind comes to the front: its handler counts from then on.
    if (c.handler == Handler::kWindowBehind) {
      SwitchBack(behind);
      EXPECT_TRUE(item.Enabled);
      EXPECT_TRUE(SendKey(behind, "c", {.Ctrl = true}));
      // The count is 1 because the earlier shortcut and menu choice did nothing while behind was
      // in back.
      EXPECT_EQ(calls, 1);
    }
  }
}

// Items whose code turned AutoEnable off keep the Enabled it gave them.
TEST_F(ServicesTest, ItemsWithoutAutoEnableKeepTheirOwnSetting) {
  fw::Application app;
  auto bar = std::make_shared<fw::MenuBar>();
  auto& file = bar->Append(std::make_unique<fw::MenuItem>("FileMenu", "&File"));
  fw::MenuItem& handledOff = file.Append(std::make_unique<fw::MenuItem>("FileNew", "New Game", "Cmd+N"));
  fw::MenuItem& unhandledOn = file.Append(std::make_unique<fw::MenuItem>("FileOpen", "Open", "Cmd+O"));
  // With AutoEnable off, Enabled is never recomputed, whether a handler exists or not.
  handledOff.AutoEnable = unhandledOn.AutoEnable = false;
  handledOff.Enabled = false;
  unhandledOn.Enabled = true;
  app.SetMenuBar(bar);
  int calls = 0;
  app.AddMenuHandler("FileNew", [&] { return ++calls > 0; });
  TestWindow w;
  w.Show();
  EXPECT_FALSE(handledOff.Enabled);
  EXPECT_TRUE(unhandledOn.Enabled);
  // The handler exists, but the disabled item blocks both the shortcut and the menu choice, so
  // calls stays 0.
  EXPECT_FALSE(SendKey(w, "n", {.Ctrl = true}));
  EXPECT_FALSE(ChooseMenuItem("FileNew"));
  EXPECT_EQ(calls, 0);
}

TEST_F(ServicesTest, ShortcutTextsAreRead) {
  struct Case {
    const char* text;
    std::optional<fw::Shortcut> expected;
  };
  // Both Cmd and Control/Command read as Ctrl, and Option reads as Alt. The parts may be split by
  // "+" or by spaces, and single letters come back in upper case. An empty text or an unknown
  // modifier gives nullopt.
  const Case cases[] = {
      {"Cmd+N", fw::Shortcut{"N", {.Ctrl = true}}},
      {"Shift+Cmd+z", fw::Shortcut{"Z", {.Shift = true, .Ctrl = true}}},
      {"Control Command F", fw::Shortcut{"F", {.Ctrl = true}}},
      {"Option+Cmd+F11", fw::Shortcut{"F11", {.Ctrl = true, .Alt = true}}},
      {"F11", fw::Shortcut{"F11", {}}},
      {"", std::nullopt},
      {"Hyper+X", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fw::ParseShortcut(c.text), c.expected) << c.text;
}

TEST_F(ServicesTest, DialogsReturnTheScriptedButtonAndAreRecorded) {
  TestWindow w;
  fw::MessageDialog d;
  d.Message = "Clear Caches?";
  d.ActionButton.Caption = "Clear";
  d.CancelButton.Visible = true;
  // Without a scripted answer, the dialog returns its cancel button.
  EXPECT_EQ(d.ShowModal(), &d.CancelButton);  // unscripted: the cancel button
  // Answers are queued and used in order by the next dialogs.
  hb.DialogAnswers.push_back(fw::DialogAnswer::Action);
  EXPECT_EQ(d.ShowModalWithin(w), &d.ActionButton);
  ASSERT_EQ(hb.Dialogs.size(), 2u);
  EXPECT_EQ(hb.Dialogs[0].Title, "Tessora");  // the program's name unless set
  EXPECT_EQ(hb.Dialogs[0].Message, "Clear Caches?");
  EXPECT_EQ(hb.Dialogs[0].ActionCaption, "Clear");
  // The cancel caption defaults to "Cancel" when it is not set.
  EXPECT_EQ(hb.Dialogs[0].CancelCaption, "Cancel");
  // ShowModal records no parent window, while ShowModalWithin records the window passed to it.
  EXPECT_EQ(hb.Dialogs[0].Within, nullptr);
  EXPECT_EQ(hb.Dialogs[1].Within, &w);

  hb.SaveFileAnswers.push_back(std::filesystem::path("/tmp/x/highscore.dat"));
  fw::FileDialogOptions options;
  options.DefaultName = "highscore.dat";
  EXPECT_EQ(fw::GetSaveFile(options), std::filesystem::path("/tmp/x/highscore.dat"));
  // An open dialog with no scripted answer counts as cancelled and returns nullopt; it is still
  // recorded as the second file dialog.
  EXPECT_EQ(fw::GetOpenFile(), std::nullopt);  // unscripted: cancelled
  ASSERT_EQ(hb.FileDialogs.size(), 2u);
  EXPECT_TRUE(hb.FileDialogs[0].Save);
  EXPECT_EQ(hb.FileDialogs[0].Options.DefaultName, "highscore.dat");
}

TEST_F(ServicesTest, SoundsLoadFromFilesAndPlaysAreRecorded) {
  auto file = std::filesystem::temp_directory_path() / "tessora_ui_sound_test.mp3";
  // A file holding only "ID3" is enough for Open to succeed, while a path that does not exist
  // gives nullptr.
  std::ofstream(file) << "ID3";
  EXPECT_EQ(fw::Sound::Open(file.string() + ".missing"), nullptr);
  auto s = fw::Sound::Open(file);
  ASSERT_NE(s, nullptr);
  s->SetVolume(140);
  // The clone takes the volume of the moment, 140, which is clamped to 100. The later
  // SetVolume(12) on the original does not reach it.
  auto clone = s->Clone();
  s->SetVolume(12);
  s->Play();
  clone->Play();
  ASSERT_EQ(hb.SoundsPlayed.size(), 2u);
  EXPECT_EQ(hb.SoundsPlayed[0].Volume, 12);
  EXPECT_EQ(hb.SoundsPlayed[1].Volume, 100);  // clamped, and the clone's own
  EXPECT_EQ(hb.SoundsPlayed[1].File, file);
  std::filesystem::remove(file);
}

TEST_F(ServicesTest, URLComponentsArePercentEncoded) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Letters, digits and -_.~ pass through unchanged. Every other byte becomes % plus two
  // upper-case hex digits, so each byte of a multibyte UTF-8 sequence is encoded on its own.
  const Case cases[] = {
      {"Tessora", "Tessora"},
      {"http://www.example.org/Tessora/", "http%3A%2F%2Fwww.example.org%2FTessora%2F"},
      {"a b&c=d?e#f", "a%20b%26c%3Dd%3Fe%23f"},
      {"-_.~", "-_.~"},
      {"\xC3\xA9", "%C3%A9"},
  };
  for (const Case& c : cases) EXPECT_EQ(fw::EncodeURLComponent(c.in), c.out) << c.in;
  // ShowURL reports success and records the URL instead of opening it.
  EXPECT_TRUE(fw::ShowURL("https://www.example.org/sharer.php?u=x"));
  EXPECT_EQ(hb.URLsOpened, (std::vector<std::string>{"https://www.example.org/sharer.php?u=x"}));
}

TEST_F(ServicesTest, ClipboardTakesThePictureOnClose) {
  fw::Clipboard c;
  auto pic = fw::Picture::Create(4, 4);
  c.SetPicture(pic);
  // The picture stays with the Clipboard object until Close hands it to the system clipboard.
  EXPECT_EQ(fw::Clipboard::SystemPicture(), nullptr);
  c.Close();
  EXPECT_EQ(fw::Clipboard::SystemPicture(), pic);
}

TEST_F(ServicesTest, PointerKeysAndScreensAreInjected) {
  TestWindow w;
  hb.SetScreens({fw::ScreenInfo{0, 0, 1440, 900, 0, 22, 1440, 878}, fw::ScreenInfo{1440, 0, 800, 600, 1440, 0, 800, 600}});
  hb.SetPointer(130, 145);
  hb.SetButtonDown(true);
  hb.SetModifiers({.Shift = true});
  EXPECT_EQ(fw::System::MouseX(), 130);
  EXPECT_TRUE(fw::System::MouseDown());
  // Window coordinates subtract the window's origin at 100,100: pointer 130,145 gives 30,45.
  EXPECT_EQ(w.MouseX(), 30);
  EXPECT_EQ(w.MouseY(), 45);
  EXPECT_TRUE(fw::Keyboard::AsyncShiftKey());
  // Only Shift is injected, so the command key reads as up.
  EXPECT_FALSE(fw::Keyboard::AsyncCommandKey());
  EXPECT_EQ(fw::ScreenCount(), 2);
  EXPECT_EQ(fw::Screen(1).AvailableLeft, 1440);
  // An index past the two screens falls back to the first one, which is 1440 wide.
  EXPECT_EQ(fw::Screen(7).Width, 1440);  // out of range: the main screen
}

TEST_F(ServicesTest, NativeFullScreenChangesAtTheNextPassWithItsFourSteps) {
  struct FsWindow : TestWindow {
    int resized = 0;
    void Event_Resized() override { ++resized; }
  } w;
  std::vector<fw::FullScreenTransition> steps;
  w.FullScreenObserver = [&](fw::FullScreenTransition s) { steps.push_back(s); };
  w.Show();
  w.ToggleNativeFullScreen();
  // The toggle is deferred: nothing changes until the pending work runs.
  EXPECT_FALSE(w.IsNativeFullScreen());
  hb.RunPending();
  EXPECT_TRUE(w.IsNativeFullScreen());
  EXPECT_EQ(w.Bounds(), (fw::Rect{0, 0, 1280, 800}));
  w.ToggleNativeFullScreen();
  hb.RunPending();
  // Leaving restores the bounds held before entering.
  EXPECT_EQ(w.Bounds(), (fw::Rect{100, 100, 300, 200}));
  using T = fw::FullScreenTransition;
  EXPECT_EQ(steps, (std::vector<T>{T::WillEnter, T::DidEnter, T::WillExit, T::DidExit}));
  // One resize on entering and one on leaving; the Will steps raise none.
  EXPECT_EQ(w.resized, 2);

  // The plain full screen takes effect at once, without RunPending, and raises no transition
  // steps.
  w.SetFullScreen(true);  // the plain full screen
  EXPECT_EQ(w.Bounds(), (fw::Rect{0, 0, 1280, 800}));
  w.SetFullScreen(false);
  EXPECT_EQ(w.Bounds(), (fw::Rect{100, 100, 300, 200}));
}

TEST_F(ServicesTest, NativeControlsRaiseTheirEventsOnChange) {
  TestWindow w;
  auto* pop = w.Add<fw::PopupMenu>(0, 0, 100, 20);
  auto* chk = w.Add<fw::CheckBox>(0, 30, 100, 20);
  int changes = 0, actions = 0;
  pop->Change = [&] { ++changes; };
  chk->Action = [&] { ++actions; };
  pop->AddRow("0 linear", 0);
  pop->AddRow("20 radial", 20);
  // The first SetListIndex(1) is a change; repeating the same index raises nothing.
  pop->SetListIndex(1);
  pop->SetListIndex(1);
  // Index 5 is outside the two rows: it leaves the index at 1 and raises no Change.
  pop->SetListIndex(5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(pop->RowTag(pop->ListIndex()), 20);
  pop->DeleteAllRows();
  // Deleting all rows resets the index to -1 without raising Change, so changes stays 1.
  EXPECT_EQ(pop->ListIndex(), -1);
  chk->SetValue(true);
  // Setting the same value again raises no second Action.
  chk->SetValue(true);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(changes, 1);
}

}  // namespace
