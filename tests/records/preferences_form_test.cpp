// The preferences file is always read in the binary form: a file that starts
// like the tag text form is not taken for one.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/Notifier.h"
#include "records_test_support.h"

namespace {

using namespace records_test;
namespace fs = std::filesystem;

TEST_F(RecordsTest, PreferencesInTheTextFormAreNotRead) {
  // The tag text form, keys spelled as the loader asks for them, so a reader
  // that took it for text would find every item.
  const std::string bytes = "<SoundVolume>3</SoundVolume><GameMode>shuffle</GameMode><RunCount>41</RunCount>";
  {
    KeyList text;
    text.AddData(bytes);
    ASSERT_EQ(text.GetItem("SoundVolume"), "3") << "readable as text";
  }
  // The same list in the binary form is read (the file's place is right).
  KeyList binary = KeyList::Binary();
  binary.AddItem("SoundVolume", "3");
  binary.AddItem("GameMode", "shuffle");
  binary.AddItem("RunCount", "41");

  const fs::path file = configHome / fw::kAppId / "preferences";
  fs::create_directories(file.parent_path());
  struct Case {
    std::string content;
    int volume, runCount;
    std::string mode;
    size_t messages;
  };
  const Case cases[] = {{binary.GetData(), 3, 42, "shuffle", 0}, {bytes, 12, 1, "level", 1}};
  for (const Case& c : cases) {
    test_support::ResetProcessState();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    fw::RecordingNotifier notes;
    Preferences::Load();
    EXPECT_EQ(Preferences::SoundVolume, c.volume);
    EXPECT_EQ(Preferences::RunCount, c.runCount);
    EXPECT_EQ(Preferences::GameMode, c.mode);
    ASSERT_EQ(notes.messages.size(), c.messages);
    if (c.messages) {
      EXPECT_NE(notes.messages[0].find("60"), std::string::npos) << notes.messages[0];  // the code of "<"
    }
  }
}

}  // namespace
