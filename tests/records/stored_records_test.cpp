// Stored records are never lost: lists this game wrote read back whole
// whatever their names and texts hold, a file that cannot be read whole is
// kept aside before it is replaced, and large lists read in bounded time
// and memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "framework/Notifier.h"
#include "records_test_support.h"

namespace {

using namespace records_test;
namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
  return fw::ReadFile(fs::path(TESSORA_RECORDS_DATA) / name).value_or("");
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
    test_support::ResetProcessState();
    HighscoreManager::ScoreName = {c.name};
    HighscoreManager::ScoreData = {c.data};
    HighscoreManager::Score = {TimeOf(c.data)};
    SaveAndReload();
    EXPECT_EQ(HighscoreManager::ScoreName, std::vector<std::string>{c.name});
    EXPECT_EQ(HighscoreManager::ScoreData, std::vector<std::string>{c.data});
  }
  test_support::ResetProcessState();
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
    test_support::ResetProcessState();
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

TEST_F(StoredRecordsTest, UnreadableFileIsKeptAndTheNextEventReplacesTheBackup) {
  // A file that cannot be read even by root: a link to a file whose reads fail.
  fs::create_directories(PrefFile().parent_path());
  fs::create_symlink("/proc/self/mem", PrefFile());
  Preferences::Load();
  EXPECT_TRUE(Preferences::FirstRun);
  Preferences::Save();
  EXPECT_EQ(fs::read_symlink(BackupFile()), "/proc/self/mem");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(PrefFile())));

  // The next damaged file replaces that backup: one backup only.
  WritePrefs("\x01\x05Sound");
  Preferences::Load();
  Preferences::Save();
  EXPECT_EQ(fw::ReadFile(BackupFile()).value_or("<missing>"), "\x01\x05Sound");
  EXPECT_EQ(std::distance(fs::directory_iterator(PrefFile().parent_path()), fs::directory_iterator()), 2);
}

TEST_F(StoredRecordsTest, FileThePlayerCannotReadIsKeptAndAReadOnlyFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "mode 000 and read-only folders do not stop root";
  WritePrefs(PrefsWith({{"SoundVolume", "40"}}));
  fs::permissions(PrefFile(), fs::perms::none);
  Preferences::Load();
  EXPECT_EQ(Preferences::SoundVolume, 12);
  Preferences::Save();
  fs::permissions(BackupFile(), fs::perms::owner_read);
  EXPECT_EQ(fw::ReadFile(BackupFile()).value_or(""), PrefsWith({{"SoundVolume", "40"}}));

  // A read-only folder: nothing is written, the old file stays.
  WritePrefs("\x07");
  Preferences::Load();
  fs::permissions(PrefFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  Preferences::Save();
  fs::permissions(PrefFile().parent_path(), fs::perms::owner_all);
  EXPECT_EQ(ReadPrefs(), "\x07");
}

// Where another game may write the same file (no lock keeps it out), a
// save never replaces records this game did not read: a file that changed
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
      {"a lock keeps other games out", false, atLoad, false, Meanwhile::kAnotherGameSaves, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ResetProcessState();
    fs::remove(BackupFile());
    fs::remove(PrefFile());
    if (c.fileAtLoad) WritePrefs(*c.fileAtLoad);
    Preferences::Load();
    Preferences::SetOtherWritersPossible(c.otherWriters);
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
      EXPECT_EQ(outcome.keptAside, BackupFile());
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
    Preferences::SetOtherWritersPossible(c.otherWriters);
    fs::remove(BackupFile());
    EXPECT_TRUE(Preferences::Save().keptAside.empty());
    EXPECT_FALSE(fs::exists(BackupFile()));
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
