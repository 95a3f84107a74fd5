#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>

#include "framework/Notifier.h"
#include "framework/ReplaceLock.h"
#include "records_test_support.h"
#include "support/RenameCounter.h"
#include "support/WorkerStall.h"

namespace {

using namespace records_test;
namespace fs = std::filesystem;

class PreferencesTest : public RecordsTest {
 protected:
  fs::path PrefFile() const { return configHome / fw::kAppId / "preferences"; }

  void WriteFile(const std::string& bytes) {
    fs::create_directories(PrefFile().parent_path());
    std::ofstream(PrefFile(), std::ios::binary) << bytes;
  }

  std::string ReadPrefs() const { return fw::ReadFile(PrefFile()).value_or("<missing>"); }

  static std::string List(const std::vector<std::pair<std::string, std::string>>& items) {
    KeyList list;
    list.BinaryFormat = true;
    list.OptimizeBinaryLengthData = true;
    for (const auto& [k, v] : items) list.AddItem(k, v);
    return list.GetData();
  }

  void ExpectDefaults() {
    EXPECT_EQ(Preferences::SoundVolume, 12);
    EXPECT_TRUE(Preferences::FirstRun);
    EXPECT_EQ(Preferences::GameMode, "level");
    EXPECT_EQ(Preferences::LastLevelKey, "");
    EXPECT_EQ(Preferences::GameWindowState, "");
    EXPECT_FALSE(Preferences::Fullscreen);
    EXPECT_EQ(Preferences::RenderResolution, 400);
    EXPECT_EQ(Preferences::LastLowRes, 0);
    EXPECT_FALSE(Preferences::ShownReviewDialog);
    EXPECT_EQ(Preferences::RunCount, 1);
    EXPECT_TRUE(HighscoreManager::Score.empty());
    EXPECT_TRUE(AchievementManager::sKey.empty());
    EXPECT_TRUE(MyWindowManager::sKey.empty());
  }
};

TEST_F(PreferencesTest, FirstLaunchGivesDefaults) {
  EXPECT_TRUE(Preferences::GetPrefFile(false).empty());  // folders not there yet
  fw::RecordingNotifier notes;
  Preferences::Load();
  ExpectDefaults();
  EXPECT_TRUE(notes.events.empty());
  EXPECT_FALSE(fs::exists(configHome));  // loading creates nothing

  // A file of 0 bytes loads like a missing one.
  test_support::ResetProcessState();
  WriteFile("");
  Preferences::Load();
  ExpectDefaults();
  EXPECT_TRUE(notes.events.empty());
}

TEST_F(PreferencesTest, SaveWritesEveryItemInOrderAndLoadRestoresIt) {
  Preferences::SoundVolume = 55;
  Preferences::FirstRun = true;
  Preferences::GameMode = "shuffle";
  Preferences::LastLevelKey = "3 20 1 T";
  Preferences::GameWindowState = std::string("\x01\x05solved\x04True", 12);
  Preferences::Fullscreen = true;
  Preferences::RunCount = 7;
  Preferences::RenderResolution = 900;
  Preferences::LastLowRes = 500;
  Preferences::ShownReviewDialog = true;
  HighscoreManager::AddScore("-", GameText(600));
  AchievementManager::AddUnlocked("2 4 0 F", GameText(700));
  MyWindowManager::WindowBoundsFromString("game 120 80 587 471");
  const std::string scores = HighscoreManager::SaveScores();
  const std::string unlocked = AchievementManager::GetUnlockedList();

  Preferences::Save();  // creates the missing folders
  const std::string file = ReadPrefs();
  KeyList stored;
  stored.AddData(file);
  std::vector<std::pair<std::string, std::string>> items;
  for (int32_t i = 0; i < stored.ItemCount(); ++i) items.emplace_back(stored.GetItemKey(i), stored.GetItem(i));
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                       {"highscore", scores},
                       {"AchieveList", unlocked},
                       {"LastLevelKey", "3 20 1 T"},
                       {"GameWindowState", Preferences::GameWindowState},
                       {"SoundVolume", "55"},
                       {"FirstRun", "False"},
                       {"GameMode", "shuffle"},
                       {"Fullscreen", "True"},
                       {"RenderResolution", "900"},
                       {"LastLowRes", "500"},
                       {"ShownReviewDialog", "True"},
                       {"RunCount", "7"},
                       {"WindowBounds", "game 120 80 587 471"},
                   }));
  EXPECT_EQ(file, List(items));  // width chosen by size, nothing else in the file
  EXPECT_EQ(Preferences::FirstRun, true);  // saving changes nothing in memory

  const std::string state = Preferences::GameWindowState;
  test_support::ResetProcessState();
  Preferences::Load();
  EXPECT_EQ(Preferences::SoundVolume, 55);
  EXPECT_FALSE(Preferences::FirstRun);
  EXPECT_EQ(Preferences::GameMode, "shuffle");
  EXPECT_EQ(Preferences::LastLevelKey, "3 20 1 T");
  EXPECT_EQ(Preferences::GameWindowState, state);
  EXPECT_TRUE(Preferences::Fullscreen);
  EXPECT_EQ(Preferences::RunCount, 8);
  EXPECT_EQ(Preferences::RenderResolution, 900);
  EXPECT_EQ(Preferences::LastLowRes, 500);
  EXPECT_TRUE(Preferences::ShownReviewDialog);
  EXPECT_EQ(HighscoreManager::SaveScores(), scores);
  EXPECT_EQ(AchievementManager::GetUnlockedList(), unlocked);
  EXPECT_EQ(MyWindowManager::WindowBoundsString(), "game 120 80 587 471");
}

TEST_F(PreferencesTest, StoredItemsAgainstDefaults) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> items;
    int32_t volume;
    std::string mode;
  } cases[] = {
      {"volume 0 is stored as the empty text and stays 0", {{"SoundVolume", ""}}, 0, "level"},
      {"missing volume takes the default", {{"GameMode", "shuffle"}}, 12, "shuffle"},
      {"volume above 100", {{"SoundVolume", "250"}}, 100, "level"},
      {"negative volume", {{"SoundVolume", "-5"}}, 0, "level"},
      {"huge volume", {{"SoundVolume", "99999999999999"}}, 100, "level"},
      {"unknown mode", {{"GameMode", "arcade"}}, 12, "level"},
      {"mode in capitals", {{"GameMode", "SHUFFLE"}}, 12, "shuffle"},
      {"empty mode", {{"GameMode", ""}}, 12, "level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    WriteFile(List(c.items));
    Preferences::Load();
    EXPECT_EQ(Preferences::SoundVolume, c.volume);
    EXPECT_EQ(Preferences::GameMode, c.mode);
  }

  test_support::ResetProcessState();
  Preferences::SoundVolume = 0;
  Preferences::Save();
  KeyList stored;
  stored.AddData(ReadPrefs());
  bool found = false;
  EXPECT_EQ(stored.GetItem("SoundVolume", found), "");
  EXPECT_TRUE(found);
}

TEST_F(PreferencesTest, LoadedSizesAndCountsStayUsable) {
  struct Case {
    const char* resolution;
    const char* lowRes;
    const char* runCount;
    int32_t expectResolution, expectLowRes, expectRunCount;
  } cases[] = {
      {"900", "500", "3", 900, 500, 4},
      {"100", "200", "-5", 400, 400, 1},
      {"99999999999", "7000", "2147483647", 6000, 6000, 2147483647},
      {"-400", "-3", "abc", 400, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    test_support::ResetProcessState();
    WriteFile(List({{"RenderResolution", c.resolution}, {"LastLowRes", c.lowRes}, {"RunCount", c.runCount}}));
    Preferences::Load();
    EXPECT_EQ(Preferences::RenderResolution, c.expectResolution);
    EXPECT_EQ(Preferences::LastLowRes, c.expectLowRes);
    EXPECT_EQ(Preferences::RunCount, c.expectRunCount);
  }
}

TEST_F(PreferencesTest, TruncatedFileKeepsItsCompleteItems) {
  const std::string head = List({{"LastLevelKey", "5 5 0 F"}});
  const std::string full = List({{"LastLevelKey", "5 5 0 F"}, {"SoundVolume", "40"}, {"GameMode", "shuffle"}});
  const size_t volumeStart = head.size();  // key-length byte of "SoundVolume"
  struct Case {
    const char* what;
    size_t length;
    int32_t volume;
  } cases[] = {
      {"cut inside the volume's value", volumeStart + 1 + 11 + 1 + 1, 0},  // key seen arriving: empty text
      {"cut inside the volume's key", volumeStart + 5, 12},                // key incomplete: default
      {"cut right after the first item", volumeStart, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    WriteFile(full.substr(0, c.length));
    fw::RecordingNotifier notes;
    Preferences::Load();
    EXPECT_EQ(Preferences::LastLevelKey, "5 5 0 F");
    EXPECT_EQ(Preferences::SoundVolume, c.volume);
    EXPECT_EQ(Preferences::GameMode, "level");
    EXPECT_TRUE(notes.events.empty());
  }
}

TEST_F(PreferencesTest, BadFirstByteGivesDefaultsAfterOneMessage) {
  WriteFile("hello, not a key list");
  fw::RecordingNotifier notes;
  Preferences::Load();
  ExpectDefaults();
  EXPECT_EQ(notes.messages, std::vector<std::string>{"Critical err: Input Format unknown: 104"});
}

TEST_F(PreferencesTest, FailedSaveKeepsTheOldFile) {
  // The preferences path taken by a folder: nothing can replace it.
  fs::create_directories(PrefFile() / "keep");
  Preferences::SoundVolume = 30;
  Preferences::Save();
  EXPECT_TRUE(fs::is_directory(PrefFile() / "keep"));
  EXPECT_EQ(std::distance(fs::directory_iterator(PrefFile().parent_path()), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
  fs::remove_all(PrefFile());

  // A write that fails half-way (the file size limit stops it, even for root).
  Preferences::Save();
  const std::string good = ReadPrefs();
  Preferences::GameWindowState = std::string(100000, 'x');
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Preferences::SaveOutcome outcome = Preferences::Save();
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.error, std::errc::file_too_large);
  EXPECT_EQ(Preferences::FailureInPlainWords(outcome.error), "the file would be larger than this system allows");
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadPrefs(), good);
  EXPECT_EQ(std::distance(fs::directory_iterator(PrefFile().parent_path()), fs::directory_iterator()), 1);
}

// Settings kept in a folder of their own with a link to them: every save
// goes through the link, which stays, and the file it points to holds what
// was saved.
TEST_F(PreferencesTest, SaveWritesThroughALinkAndKeepsIt) {
  const fs::path dotfiles = configHome.parent_path() / "dotfiles";
  struct Case {
    const char* what;
    fs::path linkText;
    std::string before;  // the linked file's content; "<none>" for no file
  };
  const Case cases[] = {
      {"absolute link", dotfiles / "tessora-prefs", List({{"SoundVolume", "40"}})},
      {"relative link", "../../dotfiles/tessora-prefs", List({{"SoundVolume", "40"}})},
      {"link to a file not made yet", dotfiles / "tessora-prefs", "<none>"},
      {"link to a damaged file", dotfiles / "tessora-prefs", "\x01\x05Sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    std::error_code ec;
    fs::remove_all(dotfiles, ec);
    fs::remove_all(PrefFile().parent_path(), ec);
    fs::create_directories(dotfiles);
    fs::create_directories(PrefFile().parent_path());
    if (c.before != "<none>") std::ofstream(dotfiles / "tessora-prefs", std::ios::binary) << c.before;
    fs::create_symlink(c.linkText, PrefFile());

    Preferences::Load();
    Preferences::SoundVolume = 55;
    Preferences::Save();
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(PrefFile())));
    EXPECT_EQ(fs::read_symlink(PrefFile()), c.linkText);
    const std::string saved = fw::ReadFile(dotfiles / "tessora-prefs").value_or("<missing>");
    EXPECT_EQ(saved, ReadPrefs());
    // The one write left no temporary in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1);
    const fs::path backup = PrefFile().parent_path() / "preferences.backup";
    if (c.before == "\x01\x05Sound") {
      EXPECT_EQ(fw::ReadFile(backup).value_or("<missing>"), c.before);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(backup)));
    }

    test_support::ResetProcessState();
    Preferences::Load();
    EXPECT_EQ(Preferences::SoundVolume, 55);
    EXPECT_FALSE(Preferences::FirstRun);
  }
}

// A pipe or a device under the preferences file's name is never read (a
// pipe without a writer would stop the launch; a device may never end) and
// never replaced.
TEST_F(PreferencesTest, PipeOrDeviceUnderThePreferencesNameGivesDefaults) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to a pipe",
       [&](const fs::path& f) {
         ASSERT_EQ(::mkfifo((configHome.parent_path() / "pipe").c_str(), 0600), 0);
         fs::create_symlink(configHome.parent_path() / "pipe", f);
       }},
      {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    std::error_code ec;
    fs::remove_all(PrefFile().parent_path(), ec);
    fs::remove(configHome.parent_path() / "pipe", ec);
    fs::create_directories(PrefFile().parent_path());
    c.make(PrefFile());
    fw::RecordingNotifier notes;
    Preferences::Load();
    ExpectDefaults();
    EXPECT_TRUE(notes.messages.empty());
    const fs::file_type before = fs::symlink_status(PrefFile()).type();
    const fs::file_type pointedTo = fs::status(PrefFile()).type();
    // Only the pipe in the test's own folder is written to, if anything is.
    if (c.what != std::string("a link to an endless device")) {
      Preferences::Save();
      EXPECT_EQ(fs::symlink_status(PrefFile()).type(), before);
      EXPECT_EQ(fs::status(PrefFile()).type(), pointedTo);
    }
  }
}

TEST_F(PreferencesTest, NoConfigFolderMeansNoFile) {
  // A settings home that cannot be a folder: Save says so, Load gives defaults.
  fs::create_directories(configHome.parent_path());
  std::ofstream(configHome) << "a file, not a folder";
  EXPECT_TRUE(Preferences::GetPrefFile(true).empty());
  const Preferences::SaveOutcome outcome = Preferences::Save();
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.file, PrefFile());
  EXPECT_EQ(outcome.error, std::errc::not_a_directory);
  Preferences::Load();
  ExpectDefaults();
}

// A save handed to the background takes the settings of its call; of
// several in a row the newest is on disk once they are written, and each
// finished write's outcome is there to be taken once.
TEST_F(PreferencesTest, SaveSoonWritesTheSettingsOfItsCallAndTheNewestWins) {
  Preferences::SoundVolume = 30;
  Preferences::SaveSoon();
  Preferences::SoundVolume = 31;  // after the call: not part of that write
  Preferences::WaitForSaves();
  Preferences::BackgroundSaves saves = Preferences::TakeBackgroundSaves();
  EXPECT_FALSE(saves.pending);
  ASSERT_TRUE(saves.finished);
  EXPECT_TRUE(saves.finished->written);
  EXPECT_EQ(saves.finished->file, PrefFile());
  EXPECT_FALSE(Preferences::TakeBackgroundSaves().finished);
  test_support::ResetProcessState();
  Preferences::Load();
  EXPECT_EQ(Preferences::SoundVolume, 30);

  for (int32_t volume = 40; volume < 60; ++volume) {
    Preferences::SoundVolume = volume;
    Preferences::SaveSoon();
  }
  Preferences::WaitForSaves();
  EXPECT_TRUE(Preferences::TakeBackgroundSaves().finished);
  const std::string newest = ReadPrefs();
  test_support::ResetProcessState();
  Preferences::Load();
  EXPECT_EQ(Preferences::SoundVolume, 59);
  // A direct save after them writes the same bytes: nothing older landed last.
  Preferences::FirstRun = false;
  Preferences::RunCount -= 1;
  Preferences::Save();
  EXPECT_EQ(ReadPrefs(), newest);
  EXPECT_EQ(std::distance(fs::directory_iterator(PrefFile().parent_path()), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
}

// A direct save comes after a background write that the writer has taken
// up but not yet begun (held there a moment): the older settings never land
// after the newer ones.
TEST_F(PreferencesTest, ADirectSaveComesAfterABackgroundWriteAlreadyTakenUp) {
  test_support::WorkerStall stall("preferences", "preferences", std::chrono::milliseconds(200));
  Preferences::SoundVolume = 30;
  Preferences::SaveSoon();
  stall.WaitUntilTaken();
  Preferences::SoundVolume = 31;
  EXPECT_TRUE(Preferences::Save().written);
  Preferences::WaitForSaves();
  EXPECT_FALSE(Preferences::TakeBackgroundSaves().finished) << "its outcome is superseded by the direct save's";
  test_support::ResetProcessState();
  Preferences::Load();
  EXPECT_EQ(Preferences::SoundVolume, 31);
}

// Another game holds the lock beside the file for longer than a save may
// wait. A save right after a background save has begun (a quit soon after
// a solve) waits for that write, whose own wait for the lock fails, and
// then for the lock itself: the two waits together last one longest wait
// at most, so the quit tells its failure in time.
TEST_F(PreferencesTest, ASaveAfterABackgroundSaveBehindAHeldLockWaitsOneLongestWaitInAll) {
  Preferences::Load();
  ASSERT_TRUE(Preferences::Save().written);
  constexpr std::chrono::milliseconds kWait{1500};
  fw::ReplaceLock::TestHooks hooks;
  hooks.wait = kWait;
  fw::ReplaceLock::SetTestHooks(hooks);
  struct Restored {
    ~Restored() { fw::ReplaceLock::SetTestHooks({}); }
  } restored;
  fw::ReplaceLock anotherGame;
  ASSERT_EQ(anotherGame.Take(PrefFile()), fw::ReplaceLock::Outcome::kHeld);

  Preferences::SoundVolume = 30;
  {
    // Taken up by the writer's thread, so that the save cannot drop it.
    test_support::WorkerStall stall("preferences", "preferences");
    Preferences::SaveSoon();
    stall.WaitUntilTaken();
  }
  Preferences::SoundVolume = 31;
  const auto start = std::chrono::steady_clock::now();
  const Preferences::SaveOutcome outcome = Preferences::Save();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.error, std::error_code(EBUSY, std::generic_category()));
  EXPECT_GE(took, kWait);
  // Each wait its own full length would be twice as long.
  EXPECT_LT(took, kWait * 3 / 2) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";

  anotherGame.Release();
  EXPECT_TRUE(Preferences::Save().written);
}

// The quit's save of the settings that a background write holds (running,
// or landed before) waits for that write and writes nothing again, while the
// file is still as that write left it; other settings, a file changed since
// or a background write that failed are written.
TEST_F(PreferencesTest, ADirectSaveOfTheBytesOfABackgroundWriteWritesThemOnce) {
  struct Case {
    const char* what;
    bool running;                  // the background write is held before it begins
    std::function<void()> before;  // before the background write
    std::function<void()> after;   // after it, before the direct save
    int writes;
  } cases[] = {
      {"a write of the same settings still running", true, [] {}, [] {}, 1},
      {"one that landed", false, [] {}, [] {}, 1},
      {"one that landed, the settings changed since", false, [] {}, [] { Preferences::SoundVolume = 41; }, 2},
      {"one that landed, the file removed since", false, [] {}, [&] { fs::remove(PrefFile()); }, 2},
      {"one that landed, another program wrote the file since", false, [] {},
       [&] { std::ofstream(PrefFile(), std::ios::binary | std::ios::app) << "more"; }, 2},
      {"one that failed", false, [&] { fs::create_directories(PrefFile() / "in the way"); },
       [&] { fs::remove_all(PrefFile()); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    std::error_code ec;
    fs::remove_all(configHome, ec);
    fs::create_directories(PrefFile().parent_path());
    test_support::RenameCounter renames(PrefFile().parent_path());
    ASSERT_TRUE(renames.Watching());
    Preferences::SoundVolume = 40;
    int32_t volume = 0;  // as the direct save takes it
    c.before();
    {
      std::optional<test_support::WorkerStall> stall;
      if (c.running) stall.emplace("preferences", "preferences", std::chrono::milliseconds(100));
      Preferences::SaveSoon();
      if (c.running) {
        stall->WaitUntilTaken();
      } else {
        Preferences::WaitForSaves();
      }
      c.after();
      volume = Preferences::SoundVolume;
      const Preferences::SaveOutcome direct = Preferences::Save();
      EXPECT_TRUE(direct.written);
      EXPECT_EQ(direct.file, PrefFile());
    }
    Preferences::WaitForSaves();
    EXPECT_EQ(renames.Take("preferences"), c.writes);
    test_support::ResetProcessState();
    Preferences::Load();
    EXPECT_EQ(Preferences::SoundVolume, volume);
  }
}

// Every way the file cannot be written: the old file stays, and the save
// (direct or in the background) says which file and why, in words a player
// reads, and for a link the file it leads to, the one the write was for.
// Nothing is made at the far end of a link that leads nowhere.
TEST_F(PreferencesTest, AFailedSaveSaysWhichFileAndWhy) {
  const fs::path elsewhere = configHome.parent_path() / "unmounted";
  const fs::path dotfiles = configHome.parent_path() / "dotfiles";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::error_code error;
    const char* words;
    fs::path linkTarget;  // where the preferences link leads, the file the write was for
  } cases[] = {
      {"the settings folder is a file",
       [&] { std::ofstream(PrefFile().parent_path()) << "not a folder"; },
       std::make_error_code(std::errc::not_a_directory), "a file stands where its folder should be", {}},
      {"the preferences file is a folder", [&] { fs::create_directories(PrefFile() / "keep"); },
       std::make_error_code(std::errc::is_a_directory), "a folder stands where the file should be", {}},
      {"the preferences file is a link to itself", [&] {
         fs::create_directories(PrefFile().parent_path());
         fs::create_symlink(PrefFile(), PrefFile());
       },
       std::make_error_code(std::errc::too_many_symbolic_link_levels), "its links lead round in a circle", {}},
      {"the settings folder is a link to itself",
       [&] { fs::create_symlink(PrefFile().parent_path(), PrefFile().parent_path()); },
       std::make_error_code(std::errc::too_many_symbolic_link_levels), "its links lead round in a circle", {}},
      {"two links lead to each other above the settings folder", [&] {
         fs::remove(configHome);
         fs::create_symlink(elsewhere, configHome);
         fs::create_symlink(configHome, elsewhere);
       },
       std::make_error_code(std::errc::too_many_symbolic_link_levels), "its links lead round in a circle", {}},
      {"the settings folder is a link to a folder that does not exist",
       [&] { fs::create_symlink(elsewhere / "tessora", PrefFile().parent_path()); },
       Preferences::MakeError(Preferences::FolderProblem::kLinkToMissingFolder),
       "a link on the way to it leads to a folder that does not exist", {}},
      {"the folder of the settings folder is a link to a folder that does not exist", [&] {
         fs::remove(configHome);
         fs::create_symlink(elsewhere / "config", configHome);
       },
       Preferences::MakeError(Preferences::FolderProblem::kLinkToMissingFolder),
       "a link on the way to it leads to a folder that does not exist", {}},
      {"the preferences file is a link into a folder that does not exist", [&] {
         fs::create_directories(PrefFile().parent_path());
         fs::create_symlink(elsewhere / "prefs", PrefFile());
       },
       Preferences::MakeError(Preferences::FolderProblem::kLinkToMissingFolder),
       "a link on the way to it leads to a folder that does not exist", elsewhere / "prefs"},
      {"the preferences file is a link to a folder", [&] {
         fs::create_directories(dotfiles / "prefs");
         fs::create_directories(PrefFile().parent_path());
         fs::create_symlink(dotfiles / "prefs", PrefFile());
       },
       std::make_error_code(std::errc::is_a_directory), "a folder stands where the file should be", dotfiles / "prefs"},
      {"a pipe", [&] {
         fs::create_directories(PrefFile().parent_path());
         ASSERT_EQ(::mkfifo(PrefFile().c_str(), 0600), 0);
       },
       std::make_error_code(std::errc::operation_not_supported), "something other than a file stands in its place", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    std::error_code ec;
    fs::remove_all(configHome, ec);
    fs::remove_all(elsewhere, ec);
    fs::create_directories(configHome);
    c.make();
    const fs::file_type before = fs::symlink_status(PrefFile(), ec).type();

    const Preferences::SaveOutcome direct = Preferences::Save();
    Preferences::SaveSoon();
    Preferences::WaitForSaves();
    const std::optional<Preferences::SaveOutcome> soon = Preferences::TakeBackgroundSaves().finished;
    ASSERT_TRUE(soon);
    for (const Preferences::SaveOutcome& outcome : {direct, *soon}) {
      EXPECT_FALSE(outcome.written);
      EXPECT_EQ(outcome.file, PrefFile());
      EXPECT_EQ(outcome.error, c.error) << outcome.error.message();
      EXPECT_EQ(Preferences::FailureInPlainWords(outcome.error), c.words);
      EXPECT_EQ(outcome.linkTarget, c.linkTarget);
    }
    EXPECT_EQ(fs::symlink_status(PrefFile(), ec).type(), before);
    EXPECT_FALSE(fs::is_directory(fs::symlink_status(elsewhere, ec))) << "made at the far end of a link";
  }

  // Reasons of the disk itself.
  struct Words {
    std::errc error;
    const char* words;
  } words[] = {
      {std::errc::no_space_on_device, "the disk is full"},
      {std::errc::read_only_file_system, "the disk is read-only"},
      {std::errc::permission_denied, "Tessora is not allowed to write there"},
      {std::errc::file_too_large, "the file would be larger than this system allows"},
      {std::errc::no_such_file_or_directory, "its folder does not exist"},
      {std::errc::file_exists, "every name it tried for a temporary file was taken"},
      {std::errc::device_or_resource_busy, "another Tessora game kept it busy"},
  };
  for (const Words& w : words)
    EXPECT_EQ(Preferences::FailureInPlainWords(std::make_error_code(w.error)), w.words);
}

// No settings folder is known: the save names no file and says which
// variable is missing or unusable.
TEST_F(PreferencesTest, ASaveWithoutASettingsFolderSaysWhatIsMissing) {
  struct Case {
    const char* home;  // nullptr: not set
    const char* words;
  } cases[] = {
      {nullptr, "no folder for settings is known (HOME is not set)"},
      {"", "no folder for settings is known (HOME is not set)"},
      {"relative/home", "no folder for settings is known (HOME is a relative path)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home ? c.home : "unset");
    test_support::ScopedEnv env;
    env.Unset("XDG_CONFIG_HOME");
    if (c.home) {
      env.Set("HOME", c.home);
    } else {
      env.Unset("HOME");
    }
    const Preferences::SaveOutcome outcome = Preferences::Save();
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.file.empty());
    EXPECT_EQ(Preferences::FailureInPlainWords(outcome.error), c.words);
  }
}

// A temporary's name that another write holds is never taken over nor
// reported: the save tries the next name. Only when every try finds its
// name taken does it fail, and says so.
TEST_F(PreferencesTest, ATakenTemporaryNameIsPassedOver) {
  fs::create_directories(PrefFile().parent_path());
  std::vector<std::string> taken;
  for (int i = 0; i < fw::kTemporaryNameTries; ++i) {
    taken.push_back(".preferences.tmp" + std::to_string(100 + i));
    std::ofstream(PrefFile().parent_path() / taken.back()) << "another write's";
  }
  struct Case {
    int takenTries;  // names tried that are taken, before a free one
    bool written;
  } cases[] = {{1, true}, {fw::kTemporaryNameTries - 1, true}, {fw::kTemporaryNameTries, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.takenTries);
    int call = 0;
    fw::SetTemporaryNamesForTesting([&](const std::string& name) {
      const int n = call++;
      return n < c.takenTries ? taken[static_cast<size_t>(n)] : "." + name + ".tmp" + std::to_string(999 + n);
    });
    Preferences::SoundVolume = 40 + c.takenTries;
    const Preferences::SaveOutcome outcome = Preferences::Save();
    fw::SetTemporaryNamesForTesting(nullptr);
    EXPECT_EQ(outcome.written, c.written);
    if (c.written) {
      // The write's temporary, then the lock's file beside it, then the
      // file of the breaking name that the lock's let-go holds.
      EXPECT_EQ(call, c.takenTries + 3);
      EXPECT_FALSE(outcome.error);
      KeyList stored;
      stored.AddData(ReadPrefs());
      EXPECT_EQ(stored.GetItem("SoundVolume"), std::to_string(40 + c.takenTries));
    } else {
      EXPECT_EQ(call, fw::kTemporaryNameTries);
      EXPECT_EQ(Preferences::FailureInPlainWords(outcome.error),
                "every name it tried for a temporary file was taken");
    }
    // The other writes' files are as they were, and nothing else is left.
    for (const std::string& name : taken)
      EXPECT_EQ(fw::ReadFile(PrefFile().parent_path() / name).value_or("<missing>"), "another write's");
    EXPECT_EQ(std::distance(fs::directory_iterator(PrefFile().parent_path()), fs::directory_iterator()),
              static_cast<long>(taken.size()) + 1);
  }

  // The same for the second name a damaged file gets before the save
  // replaces it: the backup is made beside the taken name.
  for (const std::string& name : taken) fs::remove(PrefFile().parent_path() / name);
  const std::string damaged = "\x01\x05Sound";
  WriteFile(damaged);
  test_support::ResetProcessState();
  Preferences::Load();
  const fs::path takenBackupName = PrefFile().parent_path() / ".preferences.backup.tmp7";
  std::ofstream(takenBackupName) << "another write's";
  struct stat damagedFile {};
  ASSERT_EQ(::stat(PrefFile().c_str(), &damagedFile), 0);
  int call = 0;
  fw::SetTemporaryNamesForTesting(
      [&](const std::string& name) { return "." + name + ".tmp" + std::to_string(7 + 10 * call++); });
  const Preferences::SaveOutcome outcome = Preferences::Save();
  fw::SetTemporaryNamesForTesting(nullptr);
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(fw::ReadFile(PrefFile().parent_path() / "preferences.backup").value_or("<missing>"), damaged);
  // A second name of the damaged file itself, not a copy made after the
  // taken name.
  struct stat backup {};
  ASSERT_EQ(::stat((PrefFile().parent_path() / "preferences.backup").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_ino, damagedFile.st_ino);
  EXPECT_EQ(fw::ReadFile(takenBackupName).value_or("<missing>"), "another write's");
}

}  // namespace
