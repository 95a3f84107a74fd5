// Stored records are never lost: lists this game wrote read back whole
// whatever their names and texts hold, a file that cannot be read whole is
// kept aside before it is replaced, and large lists read in bounded time
// and memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "framework/Notifier.h"
#include "framework/ReplaceLock.h"
#include "records_test_support.h"
#include "support/Processes.h"

namespace {

using namespace records_test;
namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
  return fw::ReadFile(fs::path(TESSORA_RECORDS_DATA) / name).value_or("");
}

// Every descriptor this process may open is taken; a tenth of a second
// later a few are free again, as when another thread closes its files.
void UseUpDescriptorsForAMoment() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 256);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  static std::vector<int> taken;
  static std::atomic<bool> full{false};
  // The sanitizers' checks of a dynamic type need a descriptor the first
  // time they meet a type: the error words meet it while there are some.
  (void)Preferences::ReadFailureInPlainWords(std::make_error_code(std::errc::too_many_files_open));
  // The thread is made first: making one may need a descriptor of its own.
  std::thread([] {
    while (!full) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 4 && !taken.empty(); ++i) {
      ::close(taken.back());
      taken.pop_back();
    }
  }).detach();
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  full = true;
}

class StoredRecordsTest : public RecordsTest {
 protected:
  fs::path PrefFile() const { return configHome / fw::kAppId / "preferences"; }
  fs::path BackupFile() const { return configHome / fw::kAppId / "preferences.backup"; }

  void WritePrefs(const std::string& bytes) {
    fs::create_directories(PrefFile().parent_path());
    std::ofstream(PrefFile(), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ReadPrefs() const { return fw::ReadFile(PrefFile()).value_or("<missing>"); }

  // A game starts: it reads the file as every game does before it saves.
  void StartGame() {
    test_support::ResetProcessState();
    Preferences::Load();
  }

  // Saves, forgets every record, and loads again.
  void SaveAndReload() {
    Preferences::Save();
    test_support::ResetProcessState();
    Preferences::Load();
  }

  static std::string PrefsWith(const std::vector<std::pair<std::string, std::string>>& items) {
    KeyList list = KeyList::Binary();
    for (const auto& [k, v] : items) list.AddItem(k, v);
    return list.GetData();
  }
};

TEST_F(StoredRecordsTest, TagsInNamesAndTextsSurviveSaveAndLoad) {
  // The 48-byte file with one game imported in the tag text form: it loads,
  // and after a save the binary list that holds it must read back as binary.
  const std::string reproducer = Fixture("prefs-tagtext.bin");
  ASSERT_EQ(reproducer.size(), 48u);
  WritePrefs(reproducer);
  Preferences::Load();
  ASSERT_EQ(HighscoreManager::ScoreName, std::vector<std::string>{"amy"});
  SaveAndReload();
  EXPECT_EQ(HighscoreManager::ScoreName, std::vector<std::string>{"amy"});
  EXPECT_EQ(HighscoreManager::Score, std::vector<int32_t>{120});
  EXPECT_EQ(HighscoreManager::ScoreData, std::vector<std::string>{"<tm>120</tm>"});

  // Awkward names and texts, each saved and loaded alone and all together.
  const std::string game = GameText(300);
  struct Case {
    const char* what;
    std::string name, data;
  } cases[] = {
      {"tagged name", "<i>Ann</i>", game},
      {"tag text puzzle", "-", "<tm>120</tm>"},
      {"both tagged", "<n>x</n>", "<d><tm>5</tm></d>"},
      {"name of closing tags", "</e></n></d>", game},
      {"angle brackets", "<<>></>", game},
      {"empty name and text", "", ""},
      {"width code bytes", std::string("\x01\x02\x04", 3), game},
      {"zero bytes", std::string("\0\0<e>\0", 6), game},
      {"256-byte name", std::string(256, '<'), game},
      {"65536-byte text", "big", std::string(65536, '>')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartGame();
    HighscoreManager::ScoreName = {c.name};
    HighscoreManager::ScoreData = {c.data};
    HighscoreManager::Score = {TimeOf(c.data)};
    SaveAndReload();
    EXPECT_EQ(HighscoreManager::ScoreName, std::vector<std::string>{c.name});
    EXPECT_EQ(HighscoreManager::ScoreData, std::vector<std::string>{c.data});
  }
  StartGame();
  HighscoreManager::ResetState();
  std::vector<std::string> names, texts;
  for (const Case& c : cases) HighscoreManager::AddScore(c.name, c.data);
  names = HighscoreManager::ScoreName;
  texts = HighscoreManager::ScoreData;
  SaveAndReload();
  EXPECT_EQ(HighscoreManager::ScoreName, names);
  EXPECT_EQ(HighscoreManager::ScoreData, texts);
}

TEST_F(StoredRecordsTest, RandomRecordsComeBackWhole) {
  std::mt19937 random(26);
  // Bytes that most often mislead a reader: tag characters, width codes.
  const std::string alphabet = std::string("<>/endk\x01\x02\x04\0 1T", 15);
  auto text = [&](size_t most) {
    std::string s(random() % (most + 1), ' ');
    for (char& ch : s) ch = random() % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    StartGame();
    HighscoreManager::ResetState();
    AchievementManager::ResetState();
    Preferences::GameMode = "shuffle";
    const int games = static_cast<int>(random() % 6);
    for (int i = 0; i < games; ++i) {
      std::string data = random() % 2 ? GameText(static_cast<int32_t>(random() % 5000)) : text(300);
      HighscoreManager::AddScore(text(round % 7 == 0 ? 400 : 20), data);
    }
    AchievementManager::AddUnlocked("3 20 1 T", text(40));
    Preferences::LastLevelKey = text(30);
    Preferences::GameWindowState = text(round % 5 == 0 ? 70000 : 200);
    const std::vector<std::string> names = HighscoreManager::ScoreName, texts = HighscoreManager::ScoreData;
    const std::vector<std::string> levels = AchievementManager::sKeyData;
    const std::string last = Preferences::LastLevelKey, state = Preferences::GameWindowState;
    SaveAndReload();
    EXPECT_EQ(HighscoreManager::ScoreName, names);
    EXPECT_EQ(HighscoreManager::ScoreData, texts);
    EXPECT_EQ(AchievementManager::sKeyData, levels);
    EXPECT_EQ(Preferences::LastLevelKey, last);
    EXPECT_EQ(Preferences::GameWindowState, state);
  }
}

TEST_F(StoredRecordsTest, FuzzedFileSettlesAfterOneSave) {
  // Load, save, load gives back what the first load gave, and the second
  // save writes the same bytes.
  WritePrefs(Fixture("prefs-fuzz-crash.bin"));
  fw::RecordingNotifier notes;
  Preferences::Load();
  Preferences::Save();
  const std::string first = ReadPrefs();
  const auto names = HighscoreManager::ScoreName;
  const auto texts = HighscoreManager::ScoreData;
  const auto keys = AchievementManager::sKey;
  test_support::ResetProcessState();
  Preferences::Load();
  EXPECT_EQ(HighscoreManager::ScoreName, names);
  EXPECT_EQ(HighscoreManager::ScoreData, texts);
  EXPECT_EQ(AchievementManager::sKey, keys);
  Preferences::RunCount -= 1;  // the second launch counted itself
  Preferences::Save();
  EXPECT_EQ(ReadPrefs(), first);
}

TEST_F(StoredRecordsTest, FileNotReadWholeIsKeptBeforeTheFirstSave) {
  Preferences::GameMode = "shuffle";
  HighscoreManager::AddScore("amy", GameText(300));
  HighscoreManager::AddScore("bob", GameText(600));
  AchievementManager::AddUnlocked("2 4 0 F", GameText(300));
  Preferences::SoundVolume = 40;
  Preferences::Save();
  const std::string good = ReadPrefs();
  const size_t scoresEnd = 1 + 1 + 9 + 1 + static_cast<unsigned char>(good[11]);

  std::string keyFlipped = good, lengthFlipped = good;
  keyFlipped[14] ^= 0x40;     // the key of the first game
  lengthFlipped[15] ^= 0x40;  // the length of the first game
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut inside the highscore list", good.substr(0, 40)},
      {"cut after the highscore list", good.substr(0, scoresEnd + 3)},
      {"bad width code", "\x07" + good.substr(1)},
      {"one stray byte at the end", good + "x"},
      {"bit flipped in a game's key", keyFlipped},
      {"bit flipped in a game's length", lengthFlipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    fs::remove(BackupFile());
    WritePrefs(c.bytes);
    fw::RecordingNotifier notes;
    Preferences::Load();
    Preferences::Save();
    EXPECT_EQ(fw::ReadFile(BackupFile()).value_or("<missing>"), c.bytes);
    const std::string saved = ReadPrefs();
    // A second save is an ordinary one: the backup stays as it is.
    fs::remove(BackupFile());
    Preferences::Save();
    EXPECT_FALSE(fs::exists(BackupFile()));
    EXPECT_EQ(ReadPrefs(), saved);
  }

  // A file read whole makes no backup.
  test_support::ResetProcessState();
  WritePrefs(good);
  Preferences::Load();
  Preferences::Save();
  EXPECT_FALSE(fs::exists(BackupFile()));
}

TEST_F(StoredRecordsTest, UnreadableFileIsKeptAndTheNextDamagedFileTakesTheNextBackupName) {
  // A file that cannot be read even by root: a link to a file whose reads fail.
  fs::create_directories(PrefFile().parent_path());
  fs::create_symlink("/proc/self/mem", PrefFile());
  Preferences::Load();
  EXPECT_TRUE(Preferences::FirstRun);
  Preferences::Save();
  EXPECT_EQ(fs::read_symlink(BackupFile()), "/proc/self/mem");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(PrefFile())));

  // The next damaged file is kept beside that backup, never over it.
  WritePrefs("\x01\x05Sound");
  Preferences::Load();
  Preferences::Save();
  EXPECT_EQ(fs::read_symlink(BackupFile()), "/proc/self/mem");
  EXPECT_EQ(fw::ReadFile(BackupFile().string() + ".1").value_or("<missing>"), "\x01\x05Sound");
  EXPECT_EQ(std::distance(fs::directory_iterator(PrefFile().parent_path()), fs::directory_iterator()), 3);
}

// Modes bind the game as an account that is not root: under root, the game
// runs in a process without root's powers over them.
TEST_F(StoredRecordsTest, FileThePlayerCannotReadIsKeptAndAReadOnlyFolderKeepsTheOldFile) {
  WritePrefs(PrefsWith({{"SoundVolume", "40"}}));
  fs::permissions(PrefFile(), fs::perms::none);
  EXPECT_EQ(test_support::AnswerOfAProcess([]() -> std::string {
              if (!test_support::ReadLikeAnotherAccount()) return "root's powers could not be dropped";
              Preferences::Load();
              if (Preferences::SoundVolume != 12) return "the file was read";
              return Preferences::Save().written ? "" : "not written";
            }),
            "");
  fs::permissions(BackupFile(), fs::perms::owner_read);
  EXPECT_EQ(fw::ReadFile(BackupFile()).value_or(""), PrefsWith({{"SoundVolume", "40"}}));

  // A read-only folder: nothing is written, the old file stays.
  WritePrefs("\x07");
  fs::permissions(PrefFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(test_support::AnswerOfAProcess([]() -> std::string {
              if (!test_support::ReadLikeAnotherAccount()) return "root's powers could not be dropped";
              Preferences::Load();
              return Preferences::Save().written ? "written" : "";
            }),
            "");
  fs::permissions(PrefFile().parent_path(), fs::perms::owner_all);
  EXPECT_EQ(ReadPrefs(), "\x07");
}

// A settings file that cannot be read at all (not allowed, larger than any
// settings file, in a form the game does not know) leaves the game on its
// defaults: the start says so, and the first save keeps the file and says
// where. A read that fails only for a moment (no descriptor left) is tried
// again and reads the records.
TEST_F(StoredRecordsTest, ASettingsFileThatCannotBeReadAtAllIsToldAndKeptAtTheFirstSave) {
  const std::string stored = PrefsWith({{"SoundVolume", "40"}});
  constexpr std::uintmax_t kGigabyte = std::uintmax_t{1} << 30;
  enum class Told { kNothing, kUnread };
  struct Case {
    const char* what;
    std::function<void()> makeFile;
    std::function<void()> beforeLoad;  // in the game's process
    Told told;
    const char* words;  // why it could not be read
    bool recordsRead;
    bool backup;
  } cases[] = {
      {"not allowed to read it", [&] { WritePrefs(stored); fs::permissions(PrefFile(), fs::perms::none); },
       [] { test_support::ReadLikeAnotherAccount(); }, Told::kUnread, "Tessora is not allowed to read it", false,
       true},
      {"a sparse file of a gigabyte",
       [&] {
         WritePrefs(stored);
         fs::resize_file(PrefFile(), kGigabyte);
       },
       [] {}, Told::kUnread, "it is larger than any settings file Tessora writes (64 MB)", false, true},
      {"no descriptor left for a moment", [&] { WritePrefs(stored); }, [] { UseUpDescriptorsForAMoment(); },
       Told::kNothing, "", true, false},
      {"damaged", [&] { WritePrefs("\x07" "damaged"); }, [] {}, Told::kUnread, "it is cut short or damaged", false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(PrefFile().parent_path());
    c.makeFile();
    const std::uintmax_t size = fs::file_size(PrefFile());
    const std::string answer = test_support::AnswerOfAProcess([&]() -> std::string {
      test_support::ResetProcessState();
      c.beforeLoad();
      Preferences::Load();
      std::string wrong;
      const std::optional<Preferences::UnreadFile> unread = Preferences::UnreadAtLoad();
      if (unread.has_value() != (c.told == Told::kUnread)) wrong += "unread at load: " + std::to_string(unread.has_value()) + "; ";
      if (unread && (unread->file != PrefFile() || Preferences::ReadFailureInPlainWords(unread->error) != c.words))
        wrong += "told: " + unread->file.string() + ": " + Preferences::ReadFailureInPlainWords(unread->error) + "; ";
      if ((Preferences::SoundVolume == 40) != c.recordsRead)
        wrong += "sound volume " + std::to_string(Preferences::SoundVolume) + "; ";
      const Preferences::SaveOutcome saved = Preferences::Save();
      if (!saved.written) wrong += "not written: " + saved.error.message() + "; ";
      const fs::path told = c.told == Told::kUnread ? BackupFile() : fs::path();
      if (saved.keptUnread != told) wrong += "kept unread: " + saved.keptUnread.string() + "; ";
      if (!saved.keptAside.empty()) wrong += "kept as another game's; ";
      return wrong;
    });
    EXPECT_EQ(answer, "");
    ASSERT_EQ(fs::exists(BackupFile()), c.backup);
    if (c.backup) {
      EXPECT_EQ(fs::file_size(BackupFile()), size) << "the backup is not the file found";
    }
    // The file the game wrote reads back whole.
    test_support::ResetProcessState();
    Preferences::Load();
    EXPECT_FALSE(Preferences::UnreadAtLoad().has_value());
  }
}

// A settings file read only in part (cut short: by a disk fault, a sync
// tool, a crash of something else) is told at load like one not read at
// all, with what was read kept as it was read; the first save keeps the
// file and says where. Something that is no file (a folder, a pipe, links
// in a circle) is told too: it is never read nor replaced, so every save
// fails and nothing is kept.
TEST_F(StoredRecordsTest, ASettingsFileReadOnlyInPartOrNotAFileIsToldAtLoad) {
  HighscoreManager::AddScore("amy", GameText(300));
  HighscoreManager::AddScore("bob", GameText(600));
  AchievementManager::AddUnlocked("2 4 0 F", GameText(300));
  Preferences::Save();
  const std::string good = ReadPrefs();
  const size_t solvedLevels = good.find("AchieveList");
  ASSERT_NE(solvedLevels, std::string::npos);
  const std::vector<std::string> scores = HighscoreManager::ScoreName;
  ASSERT_EQ(scores.size(), 2u);

  struct Case {
    const char* what;
    std::function<void()> make;
    const char* words;
    bool readInPart;
    bool savesFail;
    size_t scoresRead;
  } cases[] = {
      {"cut inside the list of solved levels", [&] { WritePrefs(good.substr(0, solvedLevels + 11 + 6)); },
       "it is cut short or damaged", true, false, 2},
      {"cut inside the highscore list", [&] { WritePrefs(good.substr(0, 40)); }, "it is cut short or damaged", false,
       false, 0},
      {"empty", [&] { WritePrefs(""); }, "it is empty", false, false, 0},
      {"a folder", [&] { fs::create_directories(PrefFile() / "keep"); }, "a folder stands where the file should be",
       false, true, 0},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(PrefFile().c_str(), 0600), 0); },
       "something other than a file stands in its place", false, true, 0},
      {"a link to itself", [&] { fs::create_symlink(PrefFile(), PrefFile()); }, "its links lead round in a circle",
       false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    fs::remove_all(PrefFile().parent_path());
    fs::create_directories(PrefFile().parent_path());
    c.make();
    const std::optional<std::string> bytes = fw::ReadFile(PrefFile());
    const fs::file_type type = fs::symlink_status(PrefFile()).type();

    Preferences::Load();
    const std::optional<Preferences::UnreadFile> unread = Preferences::UnreadAtLoad();
    ASSERT_TRUE(unread.has_value());
    EXPECT_EQ(unread->file, PrefFile());
    EXPECT_EQ(Preferences::ReadFailureInPlainWords(unread->error), c.words);
    EXPECT_EQ(unread->readInPart, c.readInPart);
    EXPECT_EQ(unread->savesFail, c.savesFail);
    // What was read is kept as it was read.
    EXPECT_EQ(HighscoreManager::ScoreName,
              std::vector<std::string>(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(c.scoresRead)));

    const Preferences::SaveOutcome saved = Preferences::Save();
    EXPECT_EQ(saved.written, !c.savesFail) << saved.error.message();
    EXPECT_EQ(saved.keptUnread, c.savesFail ? fs::path() : BackupFile());
    if (c.savesFail) {
      EXPECT_EQ(fs::symlink_status(PrefFile()).type(), type) << "what stands there was touched";
      EXPECT_FALSE(fs::exists(fs::symlink_status(BackupFile())));
    } else {
      EXPECT_EQ(fw::ReadFile(BackupFile()), bytes) << "the backup is not the file found";
      test_support::ResetProcessState();
      Preferences::Load();
      EXPECT_FALSE(Preferences::UnreadAtLoad().has_value());
      EXPECT_EQ(HighscoreManager::ScoreName.size(), c.scoresRead) << "the save lost what was read";
    }
  }
}

// Another game may write the same file, whatever lock this one holds: a
// save never replaces records this game did not read. A file that changed
// on disk since this game last read or wrote it is kept as the backup
// first, and the outcome says where.
TEST_F(StoredRecordsTest, WhereAnotherGameMayWriteTheFileItsRecordsAreKeptBeforeASave) {
  const std::string atLoad = PrefsWith({{"SoundVolume", "40"}});
  const std::string others = PrefsWith({{"SoundVolume", "70"}, {"highscore", "another game's"}});
  // What happens to the file between this game's reading or saving and its
  // next save.
  enum class Meanwhile { kAnotherGameSaves, kTheSameBytesAgain, kRemoved };
  struct Case {
    const char* what;
    bool otherWriters;
    std::optional<std::string> fileAtLoad;
    bool ownSaveFirst;
    Meanwhile meanwhile;
    bool inTheBackground;
    bool kept;
  } cases[] = {
      {"another game saved meanwhile", true, atLoad, false, Meanwhile::kAnotherGameSaves, false, true},
      {"another game saved after this one's save", true, atLoad, true, Meanwhile::kAnotherGameSaves, false, true},
      {"another game made the file this one did not find", true, std::nullopt, false, Meanwhile::kAnotherGameSaves,
       false, true},
      {"another game saved meanwhile, a background save", true, atLoad, false, Meanwhile::kAnotherGameSaves, true,
       true},
      {"the same bytes written again", true, atLoad, true, Meanwhile::kTheSameBytesAgain, false, false},
      {"the file went meanwhile", true, atLoad, false, Meanwhile::kRemoved, false, false},
      // A lock of the settings folder that holds on one computer, or one
      // path, only: another game wrote all the same.
      {"the folder's lock held too", false, atLoad, false, Meanwhile::kAnotherGameSaves, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    fs::remove(BackupFile());
    fs::remove(PrefFile());
    if (c.fileAtLoad) WritePrefs(*c.fileAtLoad);
    Preferences::Load();
    Preferences::SetSoleWriter(!c.otherWriters);
    Preferences::SoundVolume = 5;
    if (c.ownSaveFirst) {
      ASSERT_TRUE(Preferences::Save().written);
    }
    switch (c.meanwhile) {
      case Meanwhile::kAnotherGameSaves: WritePrefs(others); break;
      case Meanwhile::kTheSameBytesAgain: WritePrefs(ReadPrefs()); break;
      case Meanwhile::kRemoved: fs::remove(PrefFile()); break;
    }
    Preferences::SoundVolume = 6;
    Preferences::SaveOutcome outcome;
    if (c.inTheBackground) {
      Preferences::SaveSoon();
      Preferences::WaitForSaves();
      outcome = Preferences::TakeBackgroundSaves().finished.value_or(Preferences::SaveOutcome{});
    } else {
      outcome = Preferences::Save();
    }
    EXPECT_TRUE(outcome.written);
    if (c.kept) {
      EXPECT_EQ(outcome.keptAside, std::vector<fs::path>{BackupFile()});
      EXPECT_EQ(fw::ReadFile(BackupFile()).value_or("<missing>"), others);
    } else {
      EXPECT_TRUE(outcome.keptAside.empty());
      EXPECT_FALSE(fs::exists(BackupFile()));
    }
    // The save wrote this game's settings.
    test_support::ResetProcessState();
    Preferences::Load();
    EXPECT_EQ(Preferences::SoundVolume, 6);

    // The next save finds the file as this game wrote it: nothing more is kept.
    Preferences::SetSoleWriter(!c.otherWriters);
    fs::remove(BackupFile());
    EXPECT_TRUE(Preferences::Save().keptAside.empty());
    EXPECT_FALSE(fs::exists(BackupFile()));
  }
}

// A look at the file before the replace that fails for a moment (no
// descriptor left: the lock is taken, then every descriptor is in use)
// says nothing about another game: the save fails and says why, and keeps
// nothing aside; the next save finds the file as this game read it and
// writes with no backup.
TEST_F(StoredRecordsTest, APassingErrorAtTheLookBeforeTheReplaceFailsTheSaveAndKeepsNothing) {
  const std::string atLoad = PrefsWith({{"SoundVolume", "40"}});
  WritePrefs(atLoad);
  const std::string answer = test_support::AnswerOfAProcess([&]() -> std::string {
    test_support::ResetProcessState();
    Preferences::Load();
    Preferences::SoundVolume = 6;
    // The sanitizers' checks of a dynamic type need a descriptor the first
    // time they meet a type: the error words meet it while there are some.
    (void)Preferences::FailureInPlainWords(std::make_error_code(std::errc::too_many_files_open));
    rlimit descriptors {};
    ::getrlimit(RLIMIT_NOFILE, &descriptors);
    bool used = false;
    fw::ReplaceLock::TestHooks hooks;
    hooks.afterTaking = [&] {
      if (std::exchange(used, true)) return;
      // Every number below the lowest free one is taken.
      const int free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ::close(free);
      rlimit none = descriptors;
      none.rlim_cur = static_cast<rlim_t>(free);
      ::setrlimit(RLIMIT_NOFILE, &none);
    };
    fw::ReplaceLock::SetTestHooks(hooks);
    const Preferences::SaveOutcome failed = Preferences::Save();
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
    fw::ReplaceLock::SetTestHooks({});
    std::string wrong;
    if (!used) wrong += "the lock was not taken; ";
    if (failed.written) wrong += "written; ";
    if (failed.error != std::errc::too_many_files_open) wrong += "error: " + failed.error.message() + "; ";
    if (!failed.keptAside.empty()) wrong += "kept as another game's: " + failed.keptAside.front().string() + "; ";
    if (fs::exists(BackupFile())) wrong += "a backup was made; ";
    if (ReadPrefs() != atLoad) wrong += "the file changed; ";
    const Preferences::SaveOutcome next = Preferences::Save();
    if (!next.written) wrong += "the next save failed: " + next.error.message() + "; ";
    if (!next.keptAside.empty()) wrong += "the next save kept: " + next.keptAside.front().string() + "; ";
    if (fs::exists(BackupFile())) wrong += "the next save made a backup; ";
    return wrong;
  });
  EXPECT_EQ(answer, "");
  test_support::ResetProcessState();
  Preferences::Load();
  EXPECT_EQ(Preferences::SoundVolume, 6);
  // Nothing of the lock or the writes is left.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(PrefFile().parent_path())) names.insert(entry.path().filename());
  EXPECT_EQ(names, std::set<std::string>{"preferences"});
}

// Backups never replace one another: each file kept aside (a damaged one
// found at launch, one another game wrote) takes the first free name of
// preferences.backup, .backup.1 ... .9, whatever holds the names before it;
// the same content kept again is not kept twice. When no name is left the
// save writes nothing and says why.
TEST_F(StoredRecordsTest, EveryFileKeptAsideTakesABackupNameOfItsOwn) {
  const fs::path folder = PrefFile().parent_path();
  auto backup = [&](int i) { return fs::path(BackupFile().string() + (i == 0 ? "" : "." + std::to_string(i))); };
  auto othersFile = [](int n) { return PrefsWith({{"SoundVolume", std::to_string(60 + n)}}); };
  // Another game's save while this one runs, kept before this one's save.
  auto anotherGameSaves = [&](int n) {
    Preferences::SetSoleWriter(false);
    EXPECT_TRUE(fw::WriteFileAtomic(PrefFile(), othersFile(n)));
    Preferences::SoundVolume = 10 + n;
    const Preferences::SaveOutcome outcome = Preferences::Save();
    EXPECT_TRUE(outcome.written);
    return outcome;
  };

  // What stood there before: a folder, a link, the player's own file.
  WritePrefs("\x07" "damaged");
  fs::create_directories(backup(0) / "keep");
  fs::create_symlink(folder / "elsewhere", backup(1));
  std::ofstream(backup(3)) << "the player's";
  Preferences::Load();
  Preferences::Save();
  EXPECT_EQ(fw::ReadFile(backup(2)).value_or("<missing>"), "\x07" "damaged");
  const Preferences::SaveOutcome first = anotherGameSaves(1);
  EXPECT_EQ(first.keptAside, std::vector<fs::path>{backup(4)});
  EXPECT_EQ(fw::ReadFile(backup(4)).value_or("<missing>"), othersFile(1));
  // The same content once more: already kept, nothing new to tell.
  EXPECT_TRUE(anotherGameSaves(1).keptAside.empty());
  for (int n = 2; n <= 6; ++n) EXPECT_EQ(anotherGameSaves(n).keptAside, std::vector<fs::path>{backup(3 + n)});
  EXPECT_TRUE(fs::is_directory(backup(0) / "keep"));
  EXPECT_EQ(fs::read_symlink(backup(1)), folder / "elsewhere");
  EXPECT_EQ(fw::ReadFile(backup(3)).value_or("<missing>"), "the player's");
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(fw::ReadFile(backup(3 + n)).value_or("<missing>"), othersFile(n)) << n;

  // Every name taken: nothing is written, the other game's file stays.
  ASSERT_TRUE(fw::WriteFileAtomic(PrefFile(), othersFile(7)));
  Preferences::SoundVolume = 99;
  const Preferences::SaveOutcome full = Preferences::Save();
  EXPECT_FALSE(full.written);
  EXPECT_TRUE(full.keptAside.empty());
  EXPECT_EQ(Preferences::FailureInPlainWords(full.error),
            "the file it would replace holds records it must keep first, and every name for a backup "
            "(preferences.backup to preferences.backup.9) is taken");
  EXPECT_EQ(ReadPrefs(), othersFile(7));
  EXPECT_FALSE(fs::exists(fs::path(BackupFile().string() + ".10")));
  // A name made free again is taken at the next save.
  fs::remove(backup(3));
  EXPECT_EQ(Preferences::Save().keptAside, std::vector<fs::path>{backup(3)});
  EXPECT_EQ(fw::ReadFile(backup(3)).value_or("<missing>"), othersFile(7));

  // A free name ahead of the backup that holds the same content: that is
  // still the content's backup, and the free name stays free.
  fs::remove_all(backup(0));
  ASSERT_TRUE(fw::WriteFileAtomic(PrefFile(), othersFile(5)));
  Preferences::SoundVolume = 98;
  const Preferences::SaveOutcome keptBefore = Preferences::Save();
  EXPECT_TRUE(keptBefore.written);
  EXPECT_TRUE(keptBefore.keptAside.empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(backup(0))));
}

// The settings file may be a link into a folder of the player's (a folder
// of dotfiles): a save there removes only what a killed save of that very
// file left, never a file of the player's that looks like a temporary, and
// nothing at all where another game may be writing (no lock of its own).
TEST_F(StoredRecordsTest, ASaveBesideALinkedSettingsFileRemovesOnlyItsOwnStaleTemporaries) {
  const fs::path dotfiles = configHome.parent_path() / "dotfiles";
  fs::create_directories(dotfiles);
  fs::create_directories(PrefFile().parent_path());
  fs::create_symlink(dotfiles / "tessora.prefs", PrefFile());
  const std::vector<std::string> players = {".vimrc.tmp1", ".notes.tmp42", ".thesis.odt.tmp7",
                                            ".tessora.prefs.tmp3", ".preferences.tessora-tmp5"};
  const std::string ours = ".tessora.prefs.tessora-tmp12";
  for (bool otherWriters : {true, false}) {
    SCOPED_TRACE(otherWriters ? "another game may write" : "this game alone writes");
    fw::ForgetSweptFoldersForTesting();
    for (const std::string& name : players) std::ofstream(dotfiles / name) << "the player's";
    std::ofstream(dotfiles / ours) << "left by a killed save";
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& name : players) fs::last_write_time(dotfiles / name, anHourAgo);
    fs::last_write_time(dotfiles / ours, anHourAgo);
    test_support::ResetProcessState();
    Preferences::Load();
    Preferences::SetSoleWriter(!otherWriters);
    ASSERT_TRUE(Preferences::Save().written);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dotfiles)) left.insert(entry.path().filename().string());
    std::set<std::string> expected(players.begin(), players.end());
    expected.insert("tessora.prefs");
    if (otherWriters) expected.insert(ours);
    EXPECT_EQ(left, expected);
    for (const std::string& name : players) EXPECT_EQ(fw::ReadFile(dotfiles / name), "the player's") << name;
    EXPECT_TRUE(fs::is_symlink(PrefFile()));
  }
}

// Two games that no lock keeps apart save at the same moment, each with a
// slow disk: neither replaces the other's records unseen. Whichever renames
// second finds the first one's file and keeps it under a backup name, so
// both games' records are on disk afterwards, every round: where no lock
// can be had, and where each game holds a lock of the folder that the
// other does not see (each believes it writes alone).
TEST_F(StoredRecordsTest, TwoGamesSavingAtOnceBothKeepTheirRecords) {
  WritePrefs(PrefsWith({{"SoundVolume", "40"}}));
  for (int round = 0; round < 4; ++round) {
    const bool eachAlone = round >= 2;
    SCOPED_TRACE(std::to_string(round) + (eachAlone ? ", each game holds a lock of its own" : ", no lock"));
    for (int i = 0; i < 10; ++i)
      fs::remove(fs::path(BackupFile().string() + (i == 0 ? "" : "." + std::to_string(i))));
    test_support::ReleasedTogether together;
    pid_t games[2];
    for (int g = 0; g < 2; ++g) {
      games[g] = test_support::Forked([&, g] {
        test_support::ResetProcessState();
        Preferences::Load();
        Preferences::SetSoleWriter(eachAlone);
        Preferences::SoundVolume = 71 + g;
        fw::SetSyncDelayForTesting(std::chrono::milliseconds(150));
        together.Wait();
        return Preferences::Save().written ? 0 : 1;
      });
      ASSERT_GE(games[g], 0);
    }
    together.Release();
    for (pid_t game : games) EXPECT_EQ(test_support::ExitStatusOf(game), 0);
    std::set<int32_t> volumes;
    for (const auto& entry : fs::directory_iterator(PrefFile().parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name != "preferences" && name.rfind("preferences.backup", 0) != 0) continue;
      test_support::ResetProcessState();
      KeyList stored = KeyList::Binary();
      stored.AddData(fw::ReadFile(entry.path()).value_or(""));
      volumes.insert(fw::ValInt(stored.GetItem("SoundVolume")));
    }
    EXPECT_EQ(volumes, (std::set<int32_t>{71, 72}));
    // Nothing of the writes is left beside the files.
    for (const auto& entry : fs::directory_iterator(PrefFile().parent_path()))
      EXPECT_EQ(entry.path().filename().string().rfind(".preferences", 0), std::string::npos) << entry.path();
  }
}

TEST_F(StoredRecordsTest, SolvedLevelListHoldsOneEntryPerPossibleLevelKey) {
  const std::string game = GameText(300);
  auto entry = [&](const std::string& key) {
    KeyList nested = KeyList::Binary();
    nested.AddItem("k", key);
    nested.AddItem("d", game);
    return nested.GetData();
  };
  KeyList stored = KeyList::Binary();
  const char* keys[] = {"2 4 0 F", "2 4 0 F", "5 50 2 T", "0 0 0 t", "2 4 0 f", "6 4 0 F",  "2 21 0 F",
                        "2 4 3 F", "2 4 0 X", "02 4 0 F", "2 4 0 F ", "", "2  4 0 F", "../x", "5 20 1 T"};
  for (const char* key : keys) stored.AddItem("", entry(key));
  for (int i = 0; i < 20000; ++i) stored.AddItem("", entry("3 3 1 T"));
  AchievementManager::SetUnlockList(stored.GetData());
  EXPECT_EQ(AchievementManager::sKey, (std::vector<std::string>{"2 4 0 F", "5 50 2 T", "0 0 0 t", "5 20 1 T", "3 3 1 T"}));

  // Every key a new or listed level can have is accepted.
  for (int s1 : {2, 3, 4, 5})
    for (int s2 : {2, 3, 4, 5, 20, 30, 40, 50})
      for (int ct : {0, 1, 2})
        for (const char* wr : {"T", "F"}) {
          const std::string key = std::to_string(s1) + " " + std::to_string(s2) + " " + std::to_string(ct) + " " + wr;
          EXPECT_TRUE(LevelManager::CanBeLevelKey(key)) << key;
        }
}

TEST_F(StoredRecordsTest, HighscoreCapAppliesWhileReading) {
  // More games than are kept, then a game that must not be reached.
  KeyList outer = KeyList::Binary();
  KeyList entry = KeyList::Binary();
  entry.AddItem("n", "-");
  entry.AddItem("d", GameText(60));
  const std::string one = entry.GetData();
  for (int i = 0; i < HighscoreManager::kMaxStoredScores + 500; ++i) outer.AddItem("e", one);
  EXPECT_FALSE(HighscoreManager::LoadScores(outer.GetData(), true));
  EXPECT_EQ(HighscoreManager::Score.size(), static_cast<size_t>(HighscoreManager::kMaxStoredScores));
  EXPECT_TRUE(HighscoreManager::LoadScores(HighscoreManager::SaveScores(), true));
  EXPECT_EQ(HighscoreManager::Score.size(), static_cast<size_t>(HighscoreManager::kMaxStoredScores));
}

}  // namespace
