// At quit the resolution index is written once more when its last write
// failed, even without a change since; otherwise quitting writes nothing new.
#include <gtest/gtest.h>

#include "support/GameWindowFixture.h"
#include "framework/Files.h"
#include "puzzle/CacheModule.h"

namespace {

TEST_F(GameWindowTest, QuitWritesAnIndexWhoseLastWriteFailed) {
  for (bool failed : {true, false}) {
    SCOPED_TRACE(failed ? "last write failed" : "last write done");
    Start();
    CacheModule::multiKey_addResolution("1 9 0", 640);
    CacheModule::multiKeysSaved = true;  // as after a store
    CacheModule::multiKeysWriteFailed = failed;
    std::filesystem::remove(CacheFolder() / "cache.db");
    Quit();
    const std::string index = fw::ReadFile(CacheFolder() / "cache.db").value_or("");
    EXPECT_EQ(index.find("1 9 0") != std::string::npos, failed) << index.size();
    EXPECT_FALSE(CacheModule::multiKeysWriteFailed);
    ResetGameState();
  }
}

}  // namespace
