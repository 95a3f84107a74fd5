// The frame log's destination: the standard output the process had when
// TakeStandardOutput ran first thing in main, whatever takes descriptor
// number 1 later, and nothing when standard output was closed at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "framework/ui/FrameLog.h"

namespace {

// Each case runs as the start of a fresh process (the log reads its
// setting once, and the cases close standard descriptors); its exit code
// names what went wrong.
class FrameLogStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("TESSORA_FRAME_LOG", "1", 1);
  }
  void TearDown() override { unsetenv("TESSORA_FRAME_LOG"); }
};

// A file made and unlinked at once; its descriptor.
int ScratchFile() {
  char name[] = "/tmp/tessora-frame-log-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) unlink(name);
  return fd;
}

TEST_F(FrameLogStartTest, LinesGoToTheStandardOutputOfTheStartNotToWhatTakesNumberOneLater) {
  EXPECT_EXIT(
      {
        int out[2];
        if (pipe2(out, O_NONBLOCK) != 0 || dup2(out[1], STDOUT_FILENO) < 0) std::_Exit(10);
        close(out[1]);
        fw::frame_log::TakeStandardOutput();
        // Standard output closed and its number taken by a file.
        close(STDOUT_FILENO);
        const int file = ScratchFile();
        if (file != STDOUT_FILENO) std::_Exit(11);
        fw::frame_log::Print("end test");
        char got[64] = {};
        const ssize_t n = read(out[0], got, sizeof got - 1);
        if (lseek(file, 0, SEEK_END) != 0) std::_Exit(1);  // the line went into the file
        std::_Exit(n > 0 && std::string(got, static_cast<size_t>(n)) == "end test\n" ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FrameLogStartTest, StandardDescriptorsClosedAtStartAreHeldSoThatNoFileTakesTheirNumbers) {
  EXPECT_EXIT(
      {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) close(fd);
        fw::frame_log::TakeStandardOutput();
        const int file = ScratchFile();
        if (file <= STDERR_FILENO) std::_Exit(1);  // a standard number went to the file
        // The log has no destination: the line goes nowhere.
        fw::frame_log::Print("end test");
        std::_Exit(lseek(file, 0, SEEK_END) == 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
