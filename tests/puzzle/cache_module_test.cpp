#include "puzzle/CacheModule.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "support/ProcessState.h"
#include "support/TempHome.h"
#include "framework/Files.h"
#include "framework/Notifier.h"
#include "puzzle/KeyList.h"

namespace fs = std::filesystem;
using namespace CacheModule;

namespace {

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The keys of the index in stored order.
std::vector<std::string> IndexKeys() {
  std::vector<std::string> keys;
  for (const IndexEntry& e : IndexEntries()) keys.push_back(e.key);
  return keys;
}

// multiKey_getResolution's answer (res, exact) to one request.
std::pair<int32_t, bool> Resolution(std::string_view key, int32_t wanted, int32_t largest = 0) {
  std::pair<int32_t, bool> answer{-1, false};
  multiKey_getResolution(key, wanted, answer.first, answer.second, largest);
  return answer;
}

class CacheModuleTest : public ::testing::Test {
 protected:
  fs::path IndexFile() const { return home_.CacheFolder() / "cache.db"; }
  test_support::TempHome home_{test_support::HomeScope::CacheOnly};
  test_support::ProcessStateScope state_;
};

}  // namespace

TEST_F(CacheModuleTest, CacheFolderLiesInTheXdgCacheHome) {
  EXPECT_EQ(getCacheFolder(false), home_.CacheFolder());
  EXPECT_FALSE(fs::exists(home_.CacheFolder()));
  EXPECT_EQ(getCacheFolder(true), home_.CacheFolder());
  EXPECT_TRUE(fs::is_directory(home_.CacheFolder()));
}

TEST_F(CacheModuleTest, StoredIndexBytes) {
  multiKey_addResolution("1 3 0", 800);
  multiKey_addResolution("1 3 0", 400);
  multiKey_addResolution("1 3 0", 500);
  multiKey_addResolution("gloss", 800);
  MultiKeys_Store();
  EXPECT_EQ(fw::ReadFile(IndexFile()), std::string("\x01\x05" "1 3 0" "\x0B" "400,500,800"
                                                   "\x05" "gloss" "\x03" "800"));
}

TEST_F(CacheModuleTest, EmptyIndexIsStoredOncePerRunAndAfterEachChange) {
  MultiKeys_Store();
  EXPECT_EQ(fw::ReadFile(IndexFile()), std::string("\x01"));
  fs::remove(IndexFile());
  MultiKeys_Store();
  EXPECT_FALSE(fs::exists(IndexFile()));

  multiKey_addResolution("2 20", 400);
  MultiKeys_Store();
  EXPECT_TRUE(fs::exists(IndexFile()));
}

TEST_F(CacheModuleTest, RecordingMarksTheIndexChangedOnlyForNewWidths) {
  multiKey_addResolution("k", 800);
  EXPECT_FALSE(multiKeysSaved);
  multiKeysSaved = true;
  multiKey_addResolution("k", 400);
  EXPECT_FALSE(multiKeysSaved);
  multiKeysSaved = true;
  multiKey_addResolution("k", 800);
  EXPECT_TRUE(multiKeysSaved);
  ASSERT_EQ(IndexKeys(), std::vector<std::string>{"k"});
  EXPECT_EQ(IndexEntries().at(0).widths.ToString(), "400,800");
}

// A failed write is not repeated at every store (each new puzzle stores),
// only after the next change, or by the store at quit.
TEST_F(CacheModuleTest, FailedWriteIsTriedAgainAfterAChangeOrAtQuit) {
  auto block = [&] { WriteText(home_.CacheFolder(), "in the way"); };  // no folder can be made there
  auto unblock = [&] { fs::remove(home_.CacheFolder()); };
  struct Case {
    const char* what;
    std::function<void()> retry;
    bool written;
  };
  const Case cases[] = {
      {"another store", [] { MultiKeys_Store(); }, false},
      {"a width already recorded", [] { multiKey_addResolution("1 2 0", 800); MultiKeys_Store(); }, false},
      {"a new width", [] { multiKey_addResolution("1 2 0", 400); MultiKeys_Store(); }, true},
      {"a new key", [] { multiKey_addResolution("gloss", 800); MultiKeys_Store(); }, true},
      {"the store at quit", [] { MultiKeys_Store(true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CacheModule::ResetState();
    block();
    multiKey_addResolution("1 2 0", 800);
    MultiKeys_Store();
    EXPECT_TRUE(multiKeysWriteFailed);
    MultiKeys_Store();  // the next puzzle: no new attempt
    unblock();
    c.retry();
    EXPECT_EQ(fs::exists(IndexFile()), c.written);
    EXPECT_EQ(multiKeysWriteFailed, !c.written);
    if (c.written) {
      KeyList index;
      index.AddData(fw::ReadFile(IndexFile()).value_or(""));
      EXPECT_TRUE(index.HasItem("1 2 0"));
    }
    fs::remove_all(home_.CacheFolder());
  }
  // Once written, the store at quit writes nothing more.
  MultiKeys_Store(true);
  EXPECT_FALSE(fs::exists(IndexFile()));
}

// Picture files are not tried at every layer in a folder that cannot be
// written; the index store, after a change, tries it again.
TEST_F(CacheModuleTest, AnUnwritableFolderIsNotTriedForEveryPicture) {
  WriteText(home_.CacheFolder(), "in the way");
  multiKey_addResolution("1 2 0", 800);
  MultiKeys_Store();
  EXPECT_TRUE(multiKeysWriteFailed);
  EXPECT_TRUE(getCacheFolder(true).empty());

  fs::remove(home_.CacheFolder());
  EXPECT_TRUE(getCacheFolder(true).empty());
  EXPECT_FALSE(fs::exists(home_.CacheFolder())) << "tried again";
  EXPECT_EQ(getCacheFolder(false), home_.CacheFolder());
  MultiKeys_Store();
  EXPECT_FALSE(fs::exists(home_.CacheFolder()));

  multiKey_addResolution("1 2 0", 400);
  MultiKeys_Store();
  EXPECT_EQ(fw::ReadFile(IndexFile()), std::string("\x01\x05" "1 2 0" "\x07" "400,800"));
  EXPECT_EQ(getCacheFolder(true), home_.CacheFolder());
}

TEST_F(CacheModuleTest, AStoreBeforeTheLoadKeepsTheStoredIndex) {
  const std::string stored("\x01\x05" "1 3 0" "\x07" "400,800" "\x05" "gloss" "\x03" "800", 25);
  // The first cache clearing of a run that has not read the index yet.
  WriteText(IndexFile(), stored);
  MultiKeys_Store();
  EXPECT_EQ(fw::ReadFile(IndexFile()), stored);
  ASSERT_EQ(IndexKeys(), (std::vector<std::string>{"1 3 0", "gloss"}));

  // A width recorded before the load joins the stored widths of its key.
  CacheModule::ResetState();
  multiKey_addResolution("gloss", 600);
  multiKey_addResolution("2 20", 400);
  MultiKeys_Store();
  EXPECT_EQ(fw::ReadFile(IndexFile()), std::string("\x01\x05" "gloss" "\x07" "600,800" "\x04" "2 20" "\x03" "400"
                                                   "\x05" "1 3 0" "\x07" "400,800"));

  // Loaded at start-up as the game does: a later store writes the same index.
  CacheModule::ResetState();
  MultiKeys_Load();
  fs::remove(IndexFile());
  MultiKeys_Store();
  EXPECT_EQ(fw::ReadFile(IndexFile()), std::string("\x01\x05" "gloss" "\x07" "600,800" "\x04" "2 20" "\x03" "400"
                                                   "\x05" "1 3 0" "\x07" "400,800"));
}

TEST_F(CacheModuleTest, LoadReadsTheIndexOncePerProcess) {
  WriteText(IndexFile(), std::string("\x01\x05" "1 3 0" "\x07" "800,400" "\x04" "2 20" "\x03" "400"));
  MultiKeys_Load();
  ASSERT_EQ(IndexKeys(), (std::vector<std::string>{"1 3 0", "2 20"}));
  EXPECT_EQ(IndexEntries().at(0).widths.item, (std::vector<int32_t>{800, 400}));  // stored order kept
  EXPECT_EQ(IndexEntries().at(1).widths.item, (std::vector<int32_t>{400}));
  EXPECT_FALSE(multiKeysSaved);
  MultiKeys_Load();
  EXPECT_EQ(IndexEntries().size(), 2u);
}

// A key may be stored twice (also in another letter case): both entries are
// kept in stored order with their widths as stored, and lookups and new
// widths go to the first, whatever the letter case asked.
TEST_F(CacheModuleTest, ARepeatedKeyIsKeptAndTheFirstOneServes) {
  const std::string stored("\x01\x05" "1 3 0" "\x07" "800,400" "\x05" "gloss" "\x03" "600"
                           "\x05" "1 3 0" "\x04" "1200" "\x05" "GLOSS" "\x03" "900", 46);
  WriteText(IndexFile(), stored);
  MultiKeys_Load();
  ASSERT_EQ(IndexKeys(), (std::vector<std::string>{"1 3 0", "gloss", "1 3 0", "GLOSS"}));
  EXPECT_EQ(IndexEntries().at(0).widths.item, (std::vector<int32_t>{800, 400}));

  struct Case { const char* key; int32_t wanted, res; bool exact; } cases[] = {
      {"1 3 0", 500, 800, false},   // the first entry's largest, not the 1200 after it
      {"1 3 0", 400, 400, false},   // 400 stands after 800: nothing larger follows it
      {"1 3 0", 800, 800, false},   // recorded, no larger width in the first entry
      {"Gloss", 500, 600, false},   // letter case ignored, the first entry serves
      {"GLOSS", 600, 600, false},   // recorded there, not the 900 of the second
  };
  for (const auto& c : cases)
    EXPECT_EQ(Resolution(c.key, c.wanted), std::make_pair(c.res, c.exact)) << c.key << " " << c.wanted;

  // A new width joins the first entry (then sorted); the repeated ones stay.
  multiKey_addResolution("GLOSS", 700);
  multiKey_addResolution("1 3 0", 1000);
  multiKey_addResolution("1 3 0", 1200);
  ASSERT_EQ(IndexEntries().size(), 4u);
  EXPECT_EQ(IndexEntries().at(0).widths.ToString(), "400,800,1000,1200");
  EXPECT_EQ(IndexEntries().at(1).widths.ToString(), "600,700");
  MultiKeys_Store();
  EXPECT_EQ(fw::ReadFile(IndexFile()),
            std::string("\x01\x05" "1 3 0" "\x11" "400,800,1000,1200" "\x05" "gloss" "\x07" "600,700"
                        "\x05" "1 3 0" "\x04" "1200" "\x05" "GLOSS" "\x03" "900"));

  // Widths recorded before the load: every stored entry of that key, in any
  // letter case, joins them.
  CacheModule::ResetState();
  multiKey_addResolution("Gloss", 500);
  WriteText(IndexFile(), stored);
  MultiKeys_Load();
  ASSERT_EQ(IndexKeys(), (std::vector<std::string>{"Gloss", "1 3 0", "1 3 0"}));
  EXPECT_EQ(IndexEntries().at(0).widths.ToString(), "500,600,900");
  EXPECT_EQ(IndexEntries().at(1).widths.ToString(), "800,400");
  EXPECT_EQ(IndexEntries().at(2).widths.ToString(), "1200");
}

TEST_F(CacheModuleTest, LoadWithoutAFileOrFromZeroBytes) {
  MultiKeys_Load();
  EXPECT_TRUE(bLoadedCache);
  EXPECT_TRUE(IndexEntries().empty());

  CacheModule::ResetState();
  WriteText(IndexFile(), "");
  fw::RecordingNotifier notifier;
  MultiKeys_Load();
  EXPECT_EQ(notifier.messages, std::vector<std::string>{"Critical err: Input Format unknown: 0"});
  EXPECT_TRUE(IndexEntries().empty());
}

TEST_F(CacheModuleTest, ResolutionLookup) {
  multiKey_addResolution("k", 800);
  multiKey_addResolution("k", 400);
  multiKey_addResolution("k", 600);
  struct Case { const char* key; int32_t wanted, res; bool exact; } cases[] = {
      {"k", 500, 800, false},      // not recorded, a larger one is: scale it down
      {"k", 600, 800, true},       // recorded, a larger one exists
      {"k", 400, 800, true},
      {"k", 800, 800, false},      // the largest itself: nothing larger
      {"k", 900, 900, false},
      {"k", 100, 800, false},
      {"other", 500, 500, false},  // key never recorded
  };
  for (const auto& c : cases) {
    int32_t res = -1;
    bool exact = !c.exact;
    multiKey_getResolution(c.key, c.wanted, res, exact);
    EXPECT_EQ(res, c.res) << c.key << " " << c.wanted;
    EXPECT_EQ(exact, c.exact) << c.key << " " << c.wanted;
  }
}

// Widths above the largest picture the game may make now are passed over
// as if not recorded; a smaller one that still covers the request serves.
TEST_F(CacheModuleTest, WidthsAboveTheLargestPictureArePassedOver) {
  multiKey_addResolution("k", 400);
  multiKey_addResolution("k", 600);
  multiKey_addResolution("k", 8000);
  struct Case { int32_t wanted, largest, res; bool exact; } cases[] = {
      {500, 1000, 600, false},   // 8000 passed over, 600 covers
      {400, 1000, 600, true},    // recorded, and 600 is larger
      {600, 1000, 600, false},   // recorded, nothing larger within the bound
      {700, 1000, 700, false},   // nothing covers it: its own size
      {700, 8000, 8000, false},  // within the bound
      {700, 0, 8000, false},     // no bound
      {300, 500, 400, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Resolution("k", c.wanted, c.largest), std::make_pair(c.res, c.exact))
        << c.wanted << " within " << c.largest;
  EXPECT_EQ(IndexEntries().at(0).widths.ToString(), "400,600,8000") << "the index keeps every width";
}

TEST(CacheIntegerArray, TextForm) {
  struct Case { const char* text; std::vector<int32_t> items; const char* back; } cases[] = {
      {"400,500,800", {400, 500, 800}, "400,500,800"},
      {"7", {7}, "7"},
      {"12px,,abc,-3", {12, 0, 0, -3}, "12,0,0,-3"},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    IntegerArray a{std::string_view(c.text)};
    EXPECT_EQ(a.item, c.items) << c.text;
    EXPECT_EQ(a.ToString(), c.back) << c.text;
  }
  EXPECT_EQ(IntegerArray(800).ToString(), "800");
}

TEST_F(CacheModuleTest, DeleteEntireFolderRemovesANestedTree) {
  fs::path root = home_.CacheFolder();
  WriteText(root / "cache.db", "x");
  WriteText(root / "1 3 0 800.dat", "png");
  WriteText(root / "sub" / "a.dat", "a");
  WriteText(root / "sub" / "deeper" / "b.dat", "b");
  fs::create_directories(root / "empty");
  EXPECT_EQ(deleteEntireFolder(root, false), 0);
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(home_.CacheHome()));
}

TEST_F(CacheModuleTest, DeleteEntireFolderOfAMissingFolderDoesNothing) {
  EXPECT_EQ(deleteEntireFolder(home_.CacheFolder(), false), 0);
  EXPECT_TRUE(fs::exists(home_.CacheHome()));
}

TEST_F(CacheModuleTest, DeleteEntireFolderNeverFollowsLinks) {
  fs::path outside = home_.CacheHome() / "outside";
  WriteText(outside / "precious.txt", "keep me");
  WriteText(outside / "inner" / "also.txt", "keep me too");
  fs::path root = home_.CacheFolder();
  WriteText(root / "a.dat", "a");
  fs::create_directories(root / "sub");
  fs::create_directory_symlink(outside, root / "link-to-folder");
  fs::create_directory_symlink(outside, root / "sub" / "nested-link");
  fs::create_symlink(outside / "precious.txt", root / "link-to-file");

  EXPECT_EQ(deleteEntireFolder(root, false), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
  EXPECT_EQ(fw::ReadFile(outside / "precious.txt"), "keep me");
  EXPECT_EQ(fw::ReadFile(outside / "inner" / "also.txt"), "keep me too");
}

TEST_F(CacheModuleTest, CacheFolderThatIsALinkLosesOnlyTheLink) {
  fs::path outside = home_.CacheHome() / "elsewhere";
  WriteText(outside / "precious.txt", "keep me");
  fs::create_directory_symlink(outside, home_.CacheFolder());
  EXPECT_EQ(deleteEntireFolder(home_.CacheFolder(), false), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(home_.CacheFolder())));
  EXPECT_EQ(fw::ReadFile(outside / "precious.txt"), "keep me");
}

TEST_F(CacheModuleTest, DeleteEntireFolderRefusesAnyOtherFolder) {
  fs::path other = home_.CacheHome() / "not-the-cache";
  WriteText(other / "file.txt", "keep");
  WriteText(home_.CacheFolder() / "sub" / "file.txt", "keep");
  for (const fs::path& folder : {other, home_.CacheHome(), home_.CacheFolder() / "sub", home_.CacheFolder() / ".."}) {
    EXPECT_EQ(deleteEntireFolder(folder, true), EPERM) << folder;
  }
  EXPECT_TRUE(fs::exists(other / "file.txt"));
  EXPECT_TRUE(fs::exists(home_.CacheFolder() / "sub" / "file.txt"));
  // A trailing separator still names the cache folder itself.
  EXPECT_EQ(deleteEntireFolder(home_.CacheFolder().string() + "/", false), 0);
  EXPECT_FALSE(fs::exists(home_.CacheFolder()));
}

TEST_F(CacheModuleTest, DeleteEntireFolderRefusesWithoutAHome) {
  fs::path victim = home_.CacheHome() / ".cache";
  WriteText(victim / "file.txt", "keep");
  const char* oldHome = getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  unsetenv("HOME");
  unsetenv("XDG_CACHE_HOME");
  EXPECT_TRUE(getCacheFolder(true).empty());
  EXPECT_EQ(deleteEntireFolder(victim, false), EPERM);
  EXPECT_EQ(deleteEntireFolder(fs::path(), false), EPERM);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  EXPECT_TRUE(fs::exists(victim / "file.txt"));
}

TEST(CacheOwnFolder, OnlyTheAppFolderItselfCounts) {
  const fs::path cache = "/home/u/.cache/org.example.Tessora";
  struct Case { fs::path folder, cacheFolder; const char* appId; bool own; } cases[] = {
      {cache, cache, "org.example.Tessora", true},
      {"/home/u/.cache/org.example.Tessora/", cache, "org.example.Tessora", true},
      {"/home/u/.cache/x/../org.example.Tessora", cache, "org.example.Tessora", true},
      {"/home/u/.cache", cache, "org.example.Tessora", false},
      {cache / "sub", cache, "org.example.Tessora", false},
      // An empty app id would make the cache folder the whole of ~/.cache.
      {"/home/u/.cache/", "/home/u/.cache/", "", false},
      {"/home/u/.cache", "/home/u/.cache", "", false},
      {"relative/org.example.Tessora", "relative/org.example.Tessora", "org.example.Tessora", false},
      {cache, "", "org.example.Tessora", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOwnCacheFolder(c.folder, c.cacheFolder, c.appId), c.own) << c.folder;
}
