#include "puzzle/CacheFileWriter.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "framework/BackgroundWorker.h"
#include "framework/Files.h"
#include "puzzle/RenderPasses.h"

namespace CacheFileWriter {

namespace {

// The pixels to write: either a private copy, which only the writer
// touches, or the rows of a picture that nobody changes any more, read
// straight from memory (no Cairo call on it off its own thread).
struct Job {
  std::filesystem::path path;
  fw::PicturePtr copy;
  fw::PicturePtr unchanging;
  const uint8_t* pixels = nullptr;
  const uint8_t* maskPixels = nullptr;
  size_t stride = 0;
  size_t maskStride = 0;
  bool isBytes = false;
  std::string bytes;
  std::function<void(bool)> done;
};

// The writer's own picture for the rows of an unchanging one, kept between
// jobs (one with a mask, one without) so that writing pictures of one size
// again and again does not ask the system for fresh memory every time.
fw::PicturePtr CopyRows(const Job& job, fw::PicturePtr& scratch) {
  const fw::Picture& source = *job.unchanging;
  if (!scratch || scratch->Width() != source.Width() || scratch->Height() != source.Height())
    scratch = fw::Picture::Create(source.Width(), source.Height());
  fw::PicturePtr copy = scratch;
  if (!copy) return nullptr;
  const size_t rowBytes = static_cast<size_t>(source.Width()) * 4;
  for (int y = 0; y < source.Height(); ++y)
    std::memcpy(copy->Row(y), job.pixels + static_cast<size_t>(y) * job.stride, rowBytes);
  if (job.maskPixels) {
    fw::Picture* mask = copy->Mask(true);
    if (!mask) return nullptr;
    for (int y = 0; y < source.Height(); ++y)
      std::memcpy(mask->Row(y), job.maskPixels + static_cast<size_t>(y) * job.maskStride, rowBytes);
  }
  return copy;
}

// The writing thread's own pictures for the rows of unchanging ones, kept
// between jobs (one with a mask, one without). The caller of Flush lets its
// own go when it returns.
thread_local fw::PicturePtr opaqueScratch;
thread_local fw::PicturePtr maskedScratch;

std::atomic<bool> soleWriter{false};

// Writes one job's file. A write that throws (no memory for the encoding)
// is a file not written like any other failure: done hears of it, and the
// worker keeps nothing of it (nobody takes this worker's ends).
void Write(const Job& job) {
  if (soleWriter) fw::RemoveStaleTemporariesOf(job.path);
  bool ok = false;
  try {
    if (job.isBytes) {
      ok = fw::WriteFileAtomic(job.path, job.bytes);
    } else {
      fw::PicturePtr picture = job.copy ? job.copy : CopyRows(job, job.maskPixels ? maskedScratch : opaqueScratch);
      ok = picture && picture->Save(job.path);
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (job.done) job.done(ok);
}

// One thread of lower priority: the writer yields the processor to the
// renderer, so a render that runs while files are encoded gets the cores
// first. The key of a job is its file.
fw::BackgroundWorker<void>& TheWriter() {
  static fw::BackgroundWorker<void> writer("cache files", 10);
  return writer;
}

void Add(Job job) {
  const std::string key = job.path.string();
  TheWriter().Add(key, [job = std::move(job)] { Write(job); });
}

// A copy that shares nothing with the original (pixels and mask).
fw::PicturePtr Snapshot(const fw::Picture& picture) {
  fw::PicturePtr copy = fw::Picture::Create(picture.Width(), picture.Height());
  if (!copy) return nullptr;
  RenderPasses::Blit(*copy, picture, 0, 0);
  if (picture.HasMask()) {
    copy->SetMask(picture.Mask());
    if (!copy->HasMask()) return nullptr;
  }
  return copy;
}

}  // namespace

void SetSoleWriter(bool sole) { soleWriter = sole; }
bool SoleWriter() { return soleWriter; }

void SaveLater(const fw::PicturePtr& picture, const std::filesystem::path& path) {
  if (!picture) return;
  fw::PicturePtr copy = Snapshot(*picture);
  if (!copy) {
    // No memory for the copy: write now instead.
    picture->Save(path);
    return;
  }
  Job job;
  job.path = path;
  job.copy = std::move(copy);
  Add(std::move(job));
}

void SaveUnchangingLater(const fw::PicturePtr& picture, const std::filesystem::path& path) {
  if (!picture) return;
  Job job;
  job.path = path;
  job.unchanging = picture;
  // Pending drawing reaches memory here, on the picture's own thread.
  job.pixels = reinterpret_cast<const uint8_t*>(picture->ConstPixels());
  job.stride = static_cast<size_t>(picture->Stride());
  if (const fw::Picture* mask = picture->Mask(false)) {
    job.maskPixels = reinterpret_cast<const uint8_t*>(mask->ConstPixels());
    job.maskStride = static_cast<size_t>(mask->Stride());
  }
  Add(std::move(job));
}

void SaveBytesLater(std::string bytes, const std::filesystem::path& path, std::function<void(bool)> done) {
  Job job;
  job.path = path;
  job.isBytes = true;
  job.bytes = std::move(bytes);
  job.done = std::move(done);
  Add(std::move(job));
}

void WaitFor(const std::filesystem::path& path) { TheWriter().WaitFor(path.string()); }

void Flush() {
  TheWriter().Flush();
  opaqueScratch.reset();
  maskedScratch.reset();
}

}  // namespace CacheFileWriter
