// What the player is told about the settings file, word for word: one the
// start could read only in part or not at all, something that is no file
// in its place, a file that something else changed while the game ran, and
// a save that failed behind a link.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/GameWindowFixture.h"
#include "framework/Files.h"
#include "framework/Notifier.h"
#include "puzzle/KeyList.h"

namespace {

namespace fs = std::filesystem;

const std::string kTriesAgain = ".\n\nYou can go on playing: Tessora tries again at your next solve and when you quit.";

// The start tells what it could not read and what the saves will do with
// it; the first save does that: keeps the file under a backup name and
// names it, or fails as told and leaves what stands there as it is.
TEST_F(GameWindowTest, ASettingsFileTheStartCannotUseWholeIsToldWithWhatTheFirstSaveDoes) {
  Start();
  Quit();
  const fs::path prefs = PreferencesFile();
  const fs::path backup = prefs.parent_path() / "preferences.backup";
  const std::string good = fw::ReadFile(prefs).value_or("");
  ASSERT_GT(good.size(), 100u);
  const std::string p = prefs.string();
  const std::string b = backup.string();
  const std::string kept =
      " The file itself is kept: when Tessora first saves, it is kept under a backup name beside it.";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string atStart;
    std::string atFirstSave;
    bool keptAside;
  } cases[] = {
      {"cut in half", [&] { ASSERT_TRUE(fw::WriteFileAtomic(prefs, good.substr(0, good.size() / 2))); },
       "Tessora could read only part of your settings file " + p +
           ": it is cut short or damaged.\n\nTessora starts with the records it could read and without the rest." +
           kept,
       "The settings file that Tessora could read only in part at start is kept in " + b + "; " + p +
           " now holds this game's progress.",
       true},
      {"empty", [&] { ASSERT_TRUE(fw::WriteFileAtomic(prefs, "")); },
       "Tessora could not read your settings file " + p +
           ": it is empty.\n\nTessora starts without the records it holds (your scores, stars and settings)." + kept,
       "The settings file that Tessora could not read at start is kept in " + b + "; " + p +
           " now holds this game's progress.",
       true},
      {"a folder", [&] { fs::create_directories(prefs / "keep"); },
       "Tessora could not read your settings file " + p +
           ": a folder stands where the file should be.\n\nTessora starts without your records (your scores, stars "
           "and settings) and leaves what stands there as it is: it cannot save your progress until that is moved "
           "away.",
       "Tessora could not save your progress to " + p + ": a folder stands where the file should be" + kTriesAgain,
       false},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(prefs.c_str(), 0600), 0); },
       "Tessora could not read your settings file " + p +
           ": something other than a file stands in its place.\n\nTessora starts without your records (your scores, "
           "stars and settings) and leaves what stands there as it is: it cannot save your progress until that is "
           "moved away.",
       "Tessora could not save your progress to " + p + ": something other than a file stands in its place" +
           kTriesAgain,
       false},
      {"a link to itself", [&] { fs::create_symlink(prefs, prefs); },
       "Tessora could not read your settings file " + p +
           ": its links lead round in a circle.\n\nTessora starts without your records (your scores, stars and "
           "settings) and leaves the link as it is: it cannot save your progress until the link is mended.",
       "Tessora could not save your progress to " + p + ": its links lead round in a circle" + kTriesAgain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGameState();
    fs::remove_all(prefs);
    fs::remove(backup);
    c.make();
    const std::optional<std::string> found = fw::ReadFile(prefs);
    const fs::file_type type = fs::symlink_status(prefs).type();
    fw::RecordingNotifier notes;
    Start();
    ASSERT_EQ(notes.messages.size(), 1u);
    EXPECT_EQ(notes.messages[0], c.atStart);
    SaveDuringPlay();
    ASSERT_EQ(notes.messages.size(), 2u);
    EXPECT_EQ(notes.messages[1], c.atFirstSave);
    if (c.keptAside) {
      EXPECT_EQ(fw::ReadFile(backup), found) << "the backup is not the file found";
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(backup))) << "something was kept";
      EXPECT_EQ(fs::symlink_status(prefs).type(), type) << "what stands there was touched";
    }
    Quit();
  }
}

// Whatever changed the file while the game ran (another game on a shared
// home, a sync tool, the player's editor) is not known: the message says
// what happened and where the file it found is kept, and claims nothing
// about the lock. Two changes, each kept by a save of its own (one in the
// background that the next save overtakes), are told at once.
TEST_F(GameWindowTest, ASettingsFileChangedByAnythingElseIsToldAsSuchWithWhereItIsKept) {
  Start();
  const fs::path prefs = PreferencesFile();
  const fs::path backup = prefs.parent_path() / "preferences.backup";
  const fs::path backup1 = prefs.parent_path() / "preferences.backup.1";
  const std::string p = prefs.string();
  // A change of the file by something else, its bytes each time other.
  int changes = 0;
  auto changeTheFile = [&] {
    KeyList other = KeyList::Binary();
    other.AddItem("SoundVolume", int32_t{70 + changes++});
    ASSERT_TRUE(fw::WriteFileAtomic(prefs, other.GetData()));
  };
  struct Case {
    const char* what;
    std::function<void()> changeAndSave;
    std::string told;
  } cases[] = {
      {"one change",
       [&] {
         changeTheFile();
         SaveDuringPlay();
       },
       "Your settings file was changed by something other than this game while it ran (another Tessora game on a "
       "shared home, a sync tool, an editor).\n\nWhat it held is kept in " +
           backup.string() + "; " + p + " now holds this game's progress."},
      {"two changes",
       [&] {
         changeTheFile();
         app->SaveProgressSoon();
         Preferences::WaitForSaves();
         changeTheFile();
         SaveDuringPlay();
       },
       "Your settings file was changed several times by something other than this game while it ran (another "
       "Tessora game on a shared home, a sync tool, an editor).\n\nWhat it held each time is kept in " +
           backup.string() + " and " + backup1.string() + "; " + p + " now holds this game's progress."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(backup);
    fs::remove(backup1);
    fw::RecordingNotifier notes;
    c.changeAndSave();
    ASSERT_EQ(notes.messages.size(), 1u);
    EXPECT_EQ(notes.messages[0], c.told);
  }
  Quit();
}

// A settings file that is a link (kept in a folder of the player's own):
// a save that fails names the file it was for, where the link leads, and
// the link it is reached through.
TEST_F(GameWindowTest, ASaveThatFailsBehindALinkNamesTheFileItWasForAndTheLink) {
  Start();
  Quit();
  const fs::path prefs = PreferencesFile();
  const fs::path dotfiles = root / "dotfiles";
  struct Case {
    const char* what;
    std::function<void()> make;
    fs::path target;
    std::string reason;
  } cases[] = {
      {"a link to a folder", [&] { fs::create_directories(dotfiles / "prefs"); }, dotfiles / "prefs",
       "a folder stands where the file should be"},
      {"a link into a folder that does not exist", [] {}, root / "unmounted" / "prefs",
       "a link on the way to it leads to a folder that does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGameState();
    fs::remove_all(dotfiles);
    fs::remove(prefs);
    c.make();
    fs::create_symlink(c.target, prefs);
    fw::RecordingNotifier notes;
    Start();
    notes.messages.clear();  // what the start found is told elsewhere
    SaveDuringPlay();
    ASSERT_EQ(notes.messages.size(), 1u);
    EXPECT_EQ(notes.messages[0], "Tessora could not save your progress to " + c.target.string() +
                                     " (reached through the link " + prefs.string() + "): " + c.reason +
                                     kTriesAgain);
    Quit();
  }
}

}  // namespace
