#include "puzzle/CacheFileWriter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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

// Writes one job's file; scratch pictures are the writing thread's own.
bool Write(Job& job, fw::PicturePtr& opaqueScratch, fw::PicturePtr& maskedScratch) {
  bool ok = false;
  if (job.isBytes) {
    ok = fw::WriteFileAtomic(job.path, job.bytes);
  } else {
    fw::PicturePtr picture = job.copy ? job.copy : CopyRows(job, job.maskPixels ? maskedScratch : opaqueScratch);
    ok = picture && picture->Save(job.path);
  }
  if (job.done) job.done(ok);
  return ok;
}

class Writer {
 public:
  // The thread finishes what is queued before it ends.
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(job));
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  void WaitFor(const std::filesystem::path& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] {
      if (IsRunning(path)) return false;
      for (const Job& job : queue_)
        if (job.path == path) return false;
      return true;
    });
  }

  // The caller writes queued files alongside the writer thread until none
  // is left: the writer runs at a lowered priority, which on a busy machine
  // would hold back whoever waits for it (the quit above all).
  void Flush() {
    fw::PicturePtr opaqueScratch, maskedScratch;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      if (queue_.empty()) {
        done_.wait(lock, [&] { return running_.empty(); });
        return;
      }
      if (!CanTakeFront()) {
        done_.wait(lock);
        continue;
      }
      WriteFront(lock, opaqueScratch, maskedScratch);
    }
  }

 private:
  void Run() {
    // The writer yields the processor to the renderer: a render that runs
    // while files are encoded gets the cores first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      // Pending writes are finished even when the writer is being destroyed.
      wake_.wait(lock, [&] { return (stopping_ && queue_.empty()) || CanTakeFront(); });
      if (queue_.empty()) return;
      WriteFront(lock, opaqueScratch_, maskedScratch_);
    }
  }

  // Takes the front job and writes it with the lock released; its pictures
  // go before the lock is taken again.
  void WriteFront(std::unique_lock<std::mutex>& lock, fw::PicturePtr& opaqueScratch, fw::PicturePtr& maskedScratch) {
    Job job = TakeFront();
    lock.unlock();
    Write(job, opaqueScratch, maskedScratch);
    const std::filesystem::path path = std::move(job.path);
    job = Job{};
    lock.lock();
    Finished(path);
  }

  bool IsRunning(const std::filesystem::path& path) const {
    for (const std::filesystem::path& p : running_)
      if (p == path) return true;
    return false;
  }

  // Files are taken in the order they were handed over; two writes of one
  // file never run side by side.
  bool CanTakeFront() const { return !queue_.empty() && !IsRunning(queue_.front().path); }

  Job TakeFront() {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    running_.push_back(job.path);
    return job;
  }

  void Finished(const std::filesystem::path& path) {
    for (auto it = running_.begin(); it != running_.end(); ++it) {
      if (*it == path) {
        running_.erase(it);
        break;
      }
    }
    done_.notify_all();
    wake_.notify_all();
  }

  fw::PicturePtr opaqueScratch_;  // used by the writer thread only
  fw::PicturePtr maskedScratch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Job> queue_;
  std::vector<std::filesystem::path> running_;  // files being written now
  bool stopping_ = false;
  std::thread thread_;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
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
  TheWriter().Add(std::move(job));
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
  TheWriter().Add(std::move(job));
}

void SaveBytesLater(std::string bytes, const std::filesystem::path& path, std::function<void(bool)> done) {
  Job job;
  job.path = path;
  job.isBytes = true;
  job.bytes = std::move(bytes);
  job.done = std::move(done);
  TheWriter().Add(std::move(job));
}

void WaitFor(const std::filesystem::path& path) { TheWriter().WaitFor(path); }

void Flush() { TheWriter().Flush(); }

}  // namespace CacheFileWriter
