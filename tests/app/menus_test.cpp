// The menu bar and its handlers: structure, the web destinations, and the
// commands that act on the game window.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/GameWindowFixture.h"
#include "app/WebAddresses.h"
#include "framework/Notifier.h"

namespace {

struct ItemRow {
  const char* name;
  const char* caption;   // without the access-key marks
  const char* text;      // with them
  const char* shortcut;  // as shown on this system
};

// Exactly three top-level menus must exist; the table below is walked by index, so a menu that is
// added, missing or reordered fails here or at the name check.
TEST_F(GameWindowTest, MenuBarHasTheFileEditAndHelpMenusInOrder) {
  Start();
  std::shared_ptr<fw::MenuBar> bar = MenuBar1();
  ASSERT_EQ(bar->Items().size(), 3u);
  const std::vector<std::pair<ItemRow, std::vector<ItemRow>>> menus = {
      {{"FileMenu", "File", "&File", ""},
       {{"FileNew", "New Game", "New Game", "Cmd+N"},
        {"FileFullscreen", "Fullscreen", "Fullscreen", "F11"},
        {"UntitledSeparator0", "-", "-", ""},
        {"FileCloseWindow", "Close Window", "Close Window", "Cmd+W"},
        {"FileQuit", "Quit", "&Quit", "Cmd+Q"},
        {"FileAbout", "About Tessora", "About Tessora", ""},
        {"UntitledSeparator", "-", "-", ""}}},
      {{"EditMenu", "Edit", "&Edit", ""},
       {{"EditUndo", "Undo", "&Undo", "Cmd+Z"},
        {"UntitledMenu1", "-", "-", ""},
        {"EditCut", "Cut", "Cu&t", "Cmd+X"},
        {"EditCopy", "Copy", "&Copy", "Cmd+C"},
        {"EditPaste", "Paste", "&Paste", "Cmd+V"},
        {"EditClear", "Delete", "&Delete", ""},
        {"UntitledMenu0", "-", "-", ""},
        {"EditSelectAll", "Select All", "Select &All", "Cmd+A"}}},
      {{"HelpMenu", "Help", "Help", ""},
       {{"HelpHomepage", "Website...", "Website...", ""},
        {"HelpFeedback", "Feedback...", "Feedback...", ""},
        {"UntitledSeparator2", "-", "-", ""},
        {"HelpFacebook", "Share on Facebook...", "Share on Facebook...", ""}}},
  };
  for (size_t m = 0; m < menus.size(); ++m) {
    const fw::MenuItem& menu = *bar->Items()[m];
    EXPECT_EQ(menu.Name(), menus[m].first.name);
    EXPECT_EQ(menu.Text(), menus[m].first.text);
    // Top-level menus are checked only for visibility, while every item below is also checked for
    // AutoEnable.
    EXPECT_TRUE(menu.Visible) << menu.Name();
    ASSERT_EQ(menu.Items().size(), menus[m].second.size()) << menu.Name();
    for (size_t i = 0; i < menus[m].second.size(); ++i) {
      const ItemRow& row = menus[m].second[i];
      const fw::MenuItem& item = *menu.Items()[i];
      SCOPED_TRACE(row.name);
      EXPECT_EQ(item.Name(), row.name);
      EXPECT_EQ(item.Text(), row.text);
      // A row counts as a separator exactly when its text is a single dash, and separator captions
      // are never compared.
      EXPECT_EQ(item.IsSeparator(), std::string(row.text) == "-");
      if (!item.IsSeparator()) {
        EXPECT_EQ(item.Caption(), row.caption);
      }
      EXPECT_EQ(item.KeyboardShortcut(), row.shortcut);
      EXPECT_TRUE(item.AutoEnable);
      EXPECT_TRUE(item.Visible);
    }
  }
  // Only these two items are checked for a special kind; the kind of every other item goes
  // untested.
  EXPECT_EQ(bar->Find("FileQuit")->ItemKind(), fw::MenuItem::Kind::Quit);
  EXPECT_EQ(bar->Find("FileAbout")->ItemKind(), fw::MenuItem::Kind::About);
}

TEST_F(GameWindowTest, OlderSystemsKeepTheFullscreenShortcutOfTheTable) {
  // Set before Start, so the menu is built as on a system without desktop fullscreen; the item
  // then shows Cmd+F instead of the F11 the table expects.
  DesktopFullScreen::SetOfferedForTesting(false);
  Start();
  EXPECT_EQ(MenuBar1()->Find("FileFullscreen")->KeyboardShortcut(), "Cmd+F");
}

TEST_F(GameWindowTest, HelpItemsOpenTheirAddressesEncoded) {
  Start();
  EXPECT_TRUE(fw::headless::ChooseMenuItem("HelpHomepage"));
  EXPECT_TRUE(fw::headless::ChooseMenuItem("HelpFeedback"));
  EXPECT_TRUE(fw::headless::ChooseMenuItem("HelpFacebook"));
  // Addresses are recorded in the order the items were chosen; in the share address the target's
  // ':' becomes %3A and each '/' becomes %2F.
  EXPECT_EQ(hb.URLsOpened, (std::vector<std::string>{
                               "http://www.example.com/tessora.html",
                               "http://www.example.com/contact.html?s=Tessora",
                               "https://www.facebook.com/sharer.php?u=http%3A%2F%2Fwww.example.com%2FTessora%2F",
                           }));
}

// Where no browser takes an address (none installed, no desktop to hand it
// to), each way to a web page says so and gives the address, to be opened
// by hand.
TEST_F(GameWindowTest, AnAddressNoBrowserTakesIsGivenInAMessage) {
  // Set once for every case; each case expects exactly one notifier message, and the check after
  // the loop expects no opened address at all.
  hb.NoBrowser = true;
  const std::string share = "https://www.facebook.com/sharer.php?u=http%3A%2F%2Fwww.example.com%2FTessora%2F";
  struct Case {
    const char* what;
    std::function<void()> open;
    std::string address;
  } cases[] = {
      {"Website...", [&] {
         Start();
         EXPECT_TRUE(fw::headless::ChooseMenuItem("HelpHomepage"));
       },
       "http://www.example.com/tessora.html"},
      {"Feedback...", [&] {
         Start();
         EXPECT_TRUE(fw::headless::ChooseMenuItem("HelpFeedback"));
       },
       "http://www.example.com/contact.html?s=Tessora"},
      {"Share on Facebook...", [&] {
         Start();
         EXPECT_TRUE(fw::headless::ChooseMenuItem("HelpFacebook"));
       }, share},
      {"the share button of the prompt at the fourth start",
       [&] {
         // Three full launches come first, so the fourth Start shows the review prompt; the queued
         // Action answer presses its share button.
         for (int i = 0; i < 3; ++i) {
           Start();
           Restart();
         }
         hb.DialogAnswers.push_back(fw::DialogAnswer::Action);
         Start();
       },
       share},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a stored settings file, so the launch count of the prompt case does
    // not carry on from the cases before it.
    std::filesystem::remove(Preferences::GetPrefFile(false));
    // Created for each case before open() runs, so it records only that case's message.
    fw::RecordingNotifier notes;
    c.open();
    ASSERT_EQ(notes.messages.size(), 1u);
    EXPECT_EQ(notes.messages[0], "Tessora could not open " + c.address +
                                     " in a web browser.\n\nTo visit it, open that address in a browser yourself.");
    Restart();
  }
  EXPECT_TRUE(hb.URLsOpened.empty());
}

// Nothing in the game handles the Edit items: they show greyed, and neither
// choosing them nor their shortcuts do anything. The File and Help items,
// which the window, the application and the framework handle, are enabled.
// The game's plain key "c" still copies the board picture.
TEST_F(GameWindowTest, EditItemsAreGreyedAndDoNothingInTheGame) {
  winGame& w = Start();
  w.tmrStartupHideInstructions->SetMode(0);
  w.cInstructions->SetVisible(false);
  // A text snapshot of the board, compared afterwards to show that no Edit item or Ctrl key
  // changed it.
  std::string before = w.pBoardPuzzle->ToString();
  for (const char* item : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}) {
    EXPECT_FALSE(MenuBar1()->Find(item)->Enabled) << item;
    EXPECT_FALSE(fw::headless::ChooseMenuItem(item)) << item;
  }
  for (const char* key : {"z", "x", "c", "v", "a"}) {
    // Ctrl plus each letter matches an Edit shortcut; false means neither an item nor a key
    // handler took it.
    EXPECT_FALSE(fw::headless::SendKey(w, key, {.Ctrl = true})) << key;
  }
  EXPECT_EQ(w.pBoardPuzzle->ToString(), before);
  // The clipboard must still be empty here, which is what gives meaning to the plain c check at
  // the end.
  EXPECT_FALSE(hb.ClipboardContent);
  EXPECT_FALSE(w.IsClosed());
  for (const char* menu : {"FileMenu", "EditMenu", "HelpMenu"}) {
    EXPECT_TRUE(MenuBar1()->Find(menu)->Enabled) << menu;
  }
  for (const char* item : {"FileNew", "FileFullscreen", "FileCloseWindow", "FileQuit", "FileAbout", "HelpHomepage",
                           "HelpFeedback", "HelpFacebook"}) {
    EXPECT_TRUE(MenuBar1()->Find(item)->Enabled) << item;
  }
  // A plain c without Ctrl is handled by the game and fills the clipboard.
  EXPECT_TRUE(fw::headless::SendKey(w, "c"));
  EXPECT_TRUE(hb.ClipboardContent);
}

TEST_F(GameWindowTest, CloseWindowStoresLikeTheCloseBox) {
  winGame& w = Start();
  w.SetBounds(140, 160, 620, 500);
  EXPECT_TRUE(fw::headless::ChooseMenuItem("FileCloseWindow"));
  EXPECT_TRUE(w.IsClosed());
  // Closing the only window also puts the application into quitting.
  EXPECT_TRUE(app->IsQuitting());
  // State is cleared in memory and then loaded from disk, so the window-manager arrays hold what
  // the close wrote.
  ResetGameState();
  Preferences::Load();
  ASSERT_EQ(MyWindowManager::sKey.size(), 1u);
  EXPECT_EQ(MyWindowManager::iTop[0], 160);
  EXPECT_EQ(MyWindowManager::iHeight[0], 500);
}

// Ctrl+Q reaches FileQuit, whose shortcut the table writes as Cmd+Q, and closes the window.
TEST_F(GameWindowTest, ShortcutsReachTheMenuItems) {
  winGame& w = Start();
  EXPECT_TRUE(fw::headless::SendKey(w, "q", {.Ctrl = true}));
  EXPECT_TRUE(w.IsClosed());
}

TEST_F(GameWindowTest, FullscreenCommandIsIgnoredDuringAResize) {
  winGame& w = Start();
  // Set through the test accessor: while it is true, the command is still handled but makes no
  // fullscreen request and leaves the preference off.
  WinGameAccess::bResizing(w) = true;
  int before = hb.FullScreenRequests;
  EXPECT_TRUE(fw::headless::ChooseMenuItem("FileFullscreen"));
  EXPECT_EQ(hb.FullScreenRequests, before);
  EXPECT_FALSE(Preferences::Fullscreen);
  WinGameAccess::bResizing(w) = false;
  // Once the flag is cleared, the same command makes exactly one request and stores Fullscreen as
  // true.
  EXPECT_TRUE(fw::headless::ChooseMenuItem("FileFullscreen"));
  EXPECT_EQ(hb.FullScreenRequests, before + 1);
  EXPECT_TRUE(Preferences::Fullscreen);
}

}  // namespace
