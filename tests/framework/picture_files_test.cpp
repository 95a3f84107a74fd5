// Picture files are read only as PNG or JPEG, and their size is checked from
// the header before anything is decoded: a tiny hostile file must not take
// gigabytes, and a cache file of the wrong size reads as missing.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "framework/Files.h"
#include "framework/Picture.h"

namespace {

using namespace fw;
namespace fs = std::filesystem;

fs::path Data(const std::string& name) { return fs::path(TESSORA_FRAMEWORK_DATA) / name; }

class PictureFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tessora-pictures-XXXXXX").string();
    folder = ::mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

// Growth of the peak resident memory, in MiB, while fn runs in a child
// process (so a test that fails does not keep the memory).
long PeakGrowthMiB(const std::function<void()>& fn) {
  const pid_t child = ::fork();
  if (child == 0) {
    struct rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    fn();
    ::getrusage(RUSAGE_SELF, &after);
    ::_exit(static_cast<int>(std::min<long>((after.ru_maxrss - before.ru_maxrss) / 1024, 250)));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST_F(PictureFilesTest, OtherFormatsAndOversizeHeadersAreRefusedUndecoded) {
  const char* files[] = {
      "gif-20000.gif",         // 35 bytes declaring 20000 x 20000
      "gif-60395-fuzzed.gif",  // 256 bytes declaring 60395 x 60395
      "svg-16384.svg",         // 70 bytes drawing 16384 x 16384
      "ico-fuzzed.ico",        // asks for a 1.7 GB allocation
      "png-20000-header.png",  // a PNG whose header declares 20000 x 20000
  };
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(Data(name)).value_or("");
    ASSERT_FALSE(bytes.empty());
    long growth = PeakGrowthMiB([&] {
      if (Picture::Open(Data(name)) || Picture::OpenSized(Data(name), 800, 800)) ::_exit(254);
      if (Picture::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) ::_exit(254);
    });
    EXPECT_NE(growth, 254) << "a picture was made";
    EXPECT_LT(growth, 32) << "MiB taken to refuse it";
  }

  // A JPEG header beyond the limit, and the header of a format never read.
  const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x4E, 0x20, 0x4E, 0x20, 0x03};
  EXPECT_EQ(Picture::ReadHeader(jpeg, sizeof jpeg), (PictureHeader{PictureHeader::kJpeg, 20000, 20000}));
  EXPECT_EQ(Picture::DecodeImage(jpeg, sizeof jpeg), nullptr);
  const unsigned char bmp[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(Picture::ReadHeader(bmp, sizeof bmp).format, PictureHeader::kNone);
}

TEST_F(PictureFilesTest, PngAndJpegOpenAndACacheFileMustHaveItsSize) {
  auto small = Picture::Create(4, 4);
  small->Surface().SetPixel(1, 2, 0x336699);
  const fs::path png = folder / "1 3 0 800.dat";
  ASSERT_TRUE(small->Save(png));
  EXPECT_EQ(Picture::ReadHeader(png), (PictureHeader{PictureHeader::kPng, 4, 4}));
  ASSERT_TRUE(Picture::Open(png));
  EXPECT_EQ(Picture::Open(png)->Surface().Pixel(1, 2), 0x336699u);
  EXPECT_TRUE(Picture::OpenSized(png, 4, 4));
  EXPECT_EQ(Picture::OpenSized(png, 800, 800), nullptr);
  EXPECT_EQ(Picture::OpenSized(png, 4, 5), nullptr);

  // JPEG, the artwork's format.
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, 30, 20);
  gdk_pixbuf_fill(pb, 0x808080FF);
  const fs::path jpeg = folder / "art.jpg";
  ASSERT_TRUE(gdk_pixbuf_save(pb, jpeg.c_str(), "jpeg", nullptr, nullptr));
  g_object_unref(pb);
  EXPECT_EQ(Picture::ReadHeader(jpeg), (PictureHeader{PictureHeader::kJpeg, 30, 20}));
  auto art = Picture::Open(jpeg);
  ASSERT_TRUE(art);
  EXPECT_EQ(art->Width(), 30);
  EXPECT_EQ(art->Height(), 20);

  // A small header followed by far more bytes than such a picture can take.
  std::string padded = ReadFile(png).value_or("");
  padded += std::string(2 << 20, '\0');
  std::ofstream(folder / "padded.dat", std::ios::binary) << padded;
  EXPECT_EQ(Picture::Open(folder / "padded.dat"), nullptr);

  // Cut short (the loader would give a partly grey picture), and a missing
  // file.
  for (const fs::path& file : {png, jpeg}) {
    const std::string whole = ReadFile(file).value_or("");
    const std::string cut = whole.substr(0, whole.size() - 20);
    std::ofstream(folder / "cut.dat", std::ios::binary | std::ios::trunc) << cut;
    EXPECT_EQ(Picture::Open(folder / "cut.dat"), nullptr) << file;
    EXPECT_EQ(Picture::DecodeImage(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()), nullptr) << file;
  }
  EXPECT_EQ(Picture::Open(folder / "missing.dat"), nullptr);
}

// GCC names its sanitizers with macros, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UNDER_A_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define UNDER_A_SANITIZER 1
#endif
#endif
#ifndef UNDER_A_SANITIZER
#define UNDER_A_SANITIZER 0
#endif

// A transparent picture whose mask cannot be made (memory ran out) is no
// picture: without its mask it would come out opaque, and a gloss read so
// would cover the board with one colour. Read in child processes under
// growing limits of address space, from too little for anything to enough
// for all.
TEST_F(PictureFilesTest, ATransparentPictureWithoutRoomForItsMaskIsNoPicture) {
#if UNDER_A_SANITIZER
  GTEST_SKIP() << "a sanitizer's shadow memory cannot live under a limit of address space";
#else
  const int side = 2048;  // 16 MiB a plane
  auto gloss = Picture::Create(side, side);
  Picture* mask = gloss->Mask(true);
  ASSERT_TRUE(mask);
  for (int y = 0; y < side; ++y) {
    const uint32_t grey = uint32_t(y * 255 / side) * 0x010101u;
    std::fill(mask->Row(y), mask->Row(y) + side, 0xFF000000u | grey);
  }
  const fs::path file = folder / "gloss 2048.dat";
  ASSERT_TRUE(gloss->Save(file));
  ASSERT_TRUE(Picture::Open(file) && Picture::Open(file)->HasMask());  // the loader is in memory now

  enum Outcome { kNone = 0, kTransparent = 1, kOpaque = 2 };
  auto readUnder = [&](long extraMiB) {
    const pid_t child = ::fork();
    if (child == 0) {
      // Freed pictures kept for reuse would serve the reading unseen.
      Picture::ReturnFreedMemory();
      long vmKiB = 0;
      std::ifstream status("/proc/self/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) vmKiB = std::stol(line.substr(7));
      struct rlimit limit {};
      ::getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = static_cast<rlim_t>(vmKiB + extraMiB * 1024) * 1024;
      ::setrlimit(RLIMIT_AS, &limit);
      int outcome = kNone;  // also when the reading itself runs out of memory and throws
      try {
        const PicturePtr read = Picture::OpenSized(file, side, side);
        outcome = !read ? kNone : read->HasMask() ? kTransparent : kOpaque;
      } catch (const std::bad_alloc&) {
      }
      ::_exit(outcome);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  bool readWhole = false;
  for (long extraMiB = 0; extraMiB <= 100; extraMiB += 4) {
    const int outcome = readUnder(extraMiB);
    EXPECT_TRUE(outcome == kNone || outcome == kTransparent) << extraMiB << " MiB more: " << outcome;
    readWhole = readWhole || outcome == kTransparent;
  }
  EXPECT_TRUE(readWhole) << "never enough memory to read it";
#endif
}

// A saved picture's name given to a pipe or a device: refused at once (the
// header read would wait for a writer, or read for ever).
TEST_F(PictureFilesTest, PipesAndDevicesUnderAPicturesNameAreNotRead) {
  ASSERT_EQ(::mkfifo((folder / "1 3 0 800.dat").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder / "2 3 0 800.dat");
  for (const char* name : {"1 3 0 800.dat", "2 3 0 800.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Picture::ReadHeader(folder / name), PictureHeader{});
    EXPECT_EQ(Picture::Open(folder / name), nullptr);
    EXPECT_EQ(Picture::OpenSized(folder / name, 800, 800), nullptr);
  }
}

}  // namespace
