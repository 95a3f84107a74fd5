/*
 * Keeps a picture's pixels in a Cairo RGB24 image surface, with an optional mask picture of the
 * same size whose green channel, inverted, gives each pixel's alpha. Large pixel buffers come from
 * anonymous pages. When their surface is destroyed, those pages are parked in a shared list for
 * the next surface of the same rounded size. Direct pixel writes go through Pixels(), which
 * flushes Cairo and marks the picture dirty, and SyncForCairo reports those writes before Cairo
 * reads again. Files are opened header first, checked against limits, read with a bounded size,
 * checked again and decoded by that format's gdk-pixbuf loader.
 */
#include "framework/Picture.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/Files.h"
#include "framework/Graphics.h"

namespace fw {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Zero when AddressSanitizer is detected, through GCC's macro or Clang's __has_feature. Any other
// build sets it to one, so NewImageSurface takes large buffers from PicturePages.
#define TESSORA_PICTURE_PAGES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSORA_PICTURE_PAGES 0
#endif
#endif
#ifndef TESSORA_PICTURE_PAGES
#define TESSORA_PICTURE_PAGES 1
#endif

// The pixels of a large picture live in pages of their own, and a freed
// buffer waits in a shared list for the next picture of its size. From the
// allocator's heaps (one per render thread) freed pictures would come back
// only through the heap that made them, so a burst of renders on several
// threads held several generations of pictures; the list serves every
// thread and holds at most kParkedBytesMax. Under AddressSanitizer the
// buffers stay with the allocator, where their bounds are checked.
class PicturePages {
 public:
  static PicturePages& Get() {
    // Never destroyed: pictures may be freed during the program's exit.
    static PicturePages* pages = new PicturePages;
    return *pages;
  }

  // Rounds up to whole pages of at least 4096 bytes: with 4096-byte pages, 10000 bytes becomes
  // 12288. Take and Park both key on this rounded size, so two surfaces share a buffer only when
  // their rounded sizes match.
  static size_t Rounded(size_t bytes) {
    static const size_t page = static_cast<size_t>(std::max(4096L, sysconf(_SC_PAGESIZE)));
    return (bytes + page - 1) / page * page;
  }

  // Returns the newest parked buffer of exactly this size, or else freshly mapped zero pages, or
  // null if mapping fails. A reused buffer still holds its previous pixels, so the caller must
  // overwrite them. The lock covers only the list, not mmap.
  void* Take(size_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The most recently parked buffer of the size is the likeliest still in
      // the processor's caches.
      for (size_t i = parked_.size(); i-- > 0;) {
        if (parked_[i].bytes != bytes) continue;
        void* data = parked_[i].data;
        parked_.erase(parked_.begin() + static_cast<std::ptrdiff_t>(i));
        parkedBytes_ -= bytes;
        return data;
      }
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return data == MAP_FAILED ? nullptr : data;
  }

  // Appends the buffer, then drops buffers from the front, oldest first, until the total is at
  // most kParkedBytesMax. The new buffer itself is dropped if it alone is over the limit. munmap
  // runs after the lock is released.
  void Park(void* data, size_t bytes) {
    std::vector<Buffer> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      parked_.push_back({data, bytes});
      parkedBytes_ += bytes;
      size_t n = 0;
      while (parkedBytes_ > Picture::kParkedBytesMax && n < parked_.size()) parkedBytes_ -= parked_[n++].bytes;
      dropped.assign(parked_.begin(), parked_.begin() + static_cast<std::ptrdiff_t>(n));
      parked_.erase(parked_.begin(), parked_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (const Buffer& b : dropped) munmap(b.data, b.bytes);
  }

  // Unmaps every parked buffer. Buffers still held by live surfaces are not in the list and stay
  // untouched.
  void ReturnAll() {
    std::vector<Buffer> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dropped.swap(parked_);
      parkedBytes_ = 0;
    }
    for (const Buffer& b : dropped) munmap(b.data, b.bytes);
  }

  size_t ParkedBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return parkedBytes_;
  }

 private:
  struct Buffer {
    void* data;
    size_t bytes;
  };
  std::mutex mutex_;
  std::vector<Buffer> parked_;
  size_t parkedBytes_ = 0;
};

// Attached to a surface as Cairo user data, so destroying the surface hands its pages back through
// ParkPages.
struct PagesOfSurface {
  void* data;
  size_t bytes;
};
// Only its address matters, because Cairo identifies user data by the key's address.
const cairo_user_data_key_t kPagesKey{};

// Cairo's destroy callback for kPagesKey: it parks the pages and frees the record. It is also
// called directly when attaching the record fails.
void ParkPages(void* user) {
  auto* pages = static_cast<PagesOfSurface*>(user);
  PicturePages::Get().Park(pages->data, pages->bytes);
  delete pages;
}

// A surface whose pixels the caller sets: a large one takes pages of its own
// (what a parked buffer held before, or fresh zero pages).
cairo_surface_t* NewImageSurface(int width, int height, cairo_format_t format = CAIRO_FORMAT_RGB24) {
  // Cairo gives a non-positive stride for a width it rejects, and bytes is then zero.
  const int stride = cairo_format_stride_for_width(format, width);
  const size_t bytes = stride > 0 ? static_cast<size_t>(stride) * static_cast<size_t>(height) : 0;
  // Small surfaces, and every surface when pages are disabled, use Cairo's own allocation.
  if (!TESSORA_PICTURE_PAGES || bytes < Picture::kOwnPagesBytes) return cairo_image_surface_create(format, width, height);
  const size_t rounded = PicturePages::Rounded(bytes);
  void* data = PicturePages::Get().Take(rounded);
  // When no pages can be had, the surface falls back to Cairo's allocation instead of failing.
  if (!data) return cairo_image_surface_create(format, width, height);
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, width, height, stride);
  auto* pages = new PagesOfSurface{data, rounded};
  // The status check short-circuits, so the pages are never attached to a failed surface. On
  // either failure the pages are parked here, exactly once, and a Cairo-allocated surface is
  // returned instead.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kPagesKey, pages, ParkPages) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    ParkPages(pages);
    return cairo_image_surface_create(format, width, height);
  }
  return s;
}

cairo_surface_t* NewSurface(int width, int height, uint32_t fill) {
  // Rejects empty sizes and any side over kMaxSide. The pixel count is then compared in 64 bits,
  // so width times height cannot overflow int.
  if (width <= 0 || height <= 0 || width > Picture::kMaxSide || height > Picture::kMaxSide) return nullptr;
  if (static_cast<int64_t>(width) * height > Picture::kMaxPixels) return nullptr;
  cairo_surface_t* s = NewImageSurface(width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo requires a flush before its buffer is written directly and a mark_dirty afterwards.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  if (!data) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Every row is filled, which also wipes whatever a reused parked buffer held. Row starts follow
  // the stride, which may exceed width times four.
  for (int y = 0; y < height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    std::fill(row, row + width, fill);
  }
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

// The picture owns the surface and destroys it with itself. The stride is read once here.
Picture::Picture(int width, int height, cairo_surface_t* surface)
    : width_(width), height_(height), stride_(cairo_image_surface_get_stride(surface)), surface_(surface) {}

Picture::~Picture() {
  // The graphics context holds a Cairo context on surface_, so it is released before the surface.
  graphics_.reset();
  cairo_surface_destroy(surface_);
}

// Unmaps every parked buffer, and with glibc also asks malloc to return its free heap memory to
// the system.
void Picture::ReturnFreedMemory() {
  PicturePages::Get().ReturnAll();
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

size_t Picture::ParkedBytes() { return PicturePages::Get().ParkedBytes(); }

PicturePtr Picture::Create(int width, int height) {
  // New pictures are opaque white, the colour ClearRect restores.
  cairo_surface_t* s = NewSurface(width, height, 0xFFFFFFFFu);
  if (!s) return nullptr;
  return PicturePtr(new Picture(width, height, s));
}

Graphics& Picture::GetGraphics() {
  // Made on first use and kept for the picture's life; SetOwner links it back to this picture.
  if (!graphics_) {
    graphics_ = std::make_unique<Graphics>(surface_, width_, height_);
    graphics_->SetOwner(this);
  }
  return *graphics_;
}

Picture* Picture::Mask(bool create) {
  if (!mask_ && create) {
    // A new mask is black: AlphaAt reads green 0, giving alpha 255, so every pixel starts opaque.
    // If the surface cannot be made, this returns null and leaves no mask.
    cairo_surface_t* s = NewSurface(width_, height_, 0xFF000000u);
    if (!s) return nullptr;
    mask_.reset(new Picture(width_, height_, s));
  }
  return mask_.get();
}

void Picture::RemoveMask() { mask_.reset(); }

void Picture::SetMask(const Picture* mask) {
  if (!mask) {
    mask_.reset();
    return;
  }
  // A mask of another size is ignored, and the current mask stays as it was.
  if (mask->Width() != width_ || mask->Height() != height_) return;
  Picture* m = Mask(true);
  // Copying a mask onto itself is skipped. A mask that cannot be created leaves the picture
  // unchanged.
  if (!m || m == mask) return;
  const uint32_t* src = mask->ConstPixels();
  uint32_t* dst = m->Pixels();
  // Copies row by row through each picture's own stride, width times four bytes per row.
  for (int y = 0; y < height_; ++y)
    std::memcpy(reinterpret_cast<uint8_t*>(dst) + static_cast<size_t>(y) * m->stride_,
                reinterpret_cast<const uint8_t*>(src) + static_cast<size_t>(y) * mask->stride_,
                static_cast<size_t>(width_) * 4);
}

// The RGBSurface view is made on first use and kept.
RGBSurface& Picture::Surface() {
  if (!rgb_) rgb_ = std::make_unique<RGBSurface>(*this);
  return *rgb_;
}

uint32_t* Picture::Pixels() {
  // Flushes pending Cairo drawing so the words are current. It sets cpuDirty_ on the assumption
  // that the caller writes, and SyncForCairo later tells Cairo about it.
  cairo_surface_flush(surface_);
  cpuDirty_ = true;
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}

// Flushes for reading but leaves cpuDirty_ alone.
const uint32_t* Picture::ConstPixels() const {
  cairo_surface_flush(surface_);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

// Marks the surface dirty once for writes made through Pixels() since the last sync, then does the
// same for the mask.
void Picture::SyncForCairo() const {
  if (cpuDirty_) {
    cairo_surface_mark_dirty(surface_);
    cpuDirty_ = false;
  }
  if (mask_) mask_->SyncForCairo();
}

// Whoever hands the surface to Cairo gets it synced first.
cairo_surface_t* Picture::CairoSurface() const {
  SyncForCairo();
  return surface_;
}

// With no mask, or outside the picture, the result is 255, fully opaque. Otherwise it is 255 minus
// the mask's green byte: 0xFF404040 gives 255 - 0x40 = 191.
int Picture::AlphaAt(int x, int y) const {
  if (!mask_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  return 255 - static_cast<int>((mask_->ConstRow(y)[x] >> 8) & 0xFF);
}

// Builds an A8 alpha surface over the part of the requested rectangle inside the picture, which
// the caller owns. For example, x = -5 and width = 20 on a 10-wide picture give x0 = 0 and w =
// clamp(15, 0, 10) - 0 = 10. The result is null with no mask, an empty overlap or a failed
// surface.
cairo_surface_t* Picture::CreateAlphaSurface(int x, int y, int width, int height) const {
  if (!mask_) return nullptr;
  const int x0 = std::clamp(x, 0, width_), y0 = std::clamp(y, 0, height_);
  const int w = std::clamp(x + width, x0, width_) - x0, h = std::clamp(y + height, y0, height_) - y0;
  if (w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* a = NewImageSurface(w, h, CAIRO_FORMAT_A8);
  if (cairo_surface_status(a) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(a);
    return nullptr;
  }
  cairo_surface_flush(a);
  unsigned char* data = cairo_image_surface_get_data(a);
  int stride = cairo_image_surface_get_stride(a);
  for (int row = 0; row < h; ++row) {
    const uint32_t* src = mask_->ConstRow(y0 + row) + x0;
    unsigned char* dst = data + static_cast<size_t>(row) * stride;
    for (int col = 0; col < w; ++col) dst[col] = static_cast<unsigned char>(255 - ((src[col] >> 8) & 0xFF));
  }
  cairo_surface_mark_dirty(a);
  return a;
}

// ---- files ----

namespace {

// Converts an 8-bit pixbuf with at least three channels into a new picture. Other depths, or fewer
// channels, give null. A mask is made only when some alpha is below 255, so a fully opaque RGBA
// image gets none.
PicturePtr FromPixbuf(GdkPixbuf* pb) {
  if (!pb) return nullptr;
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int n = gdk_pixbuf_get_n_channels(pb);
  bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (gdk_pixbuf_get_bits_per_sample(pb) != 8 || n < 3) return nullptr;
  PicturePtr pic = Picture::Create(w, h);
  if (!pic) return nullptr;
  const guchar* src = gdk_pixbuf_read_pixels(pb);
  int srcStride = gdk_pixbuf_get_rowstride(pb);
  bool anyTransparent = false;
  for (int y = 0; y < h && alpha; ++y) {
    const guchar* row = src + static_cast<size_t>(y) * srcStride;
    for (int x = 0; x < w; ++x)
      if (row[x * n + 3] != 255) {
        anyTransparent = true;
        break;
      }
  }
  uint32_t* maskBase = nullptr;
  Picture* mask = nullptr;
  if (anyTransparent) {
    // Without its mask the picture would come out opaque: a gloss, say,
    // would cover whatever it is laid over with its colour.
    mask = pic->Mask(true);
    if (!mask) return nullptr;
    // Pixels() marks the mask as written for Cairo. maskBase then only signals that mask rows are
    // to be filled.
    maskBase = mask->Pixels();
  }
  for (int y = 0; y < h; ++y) {
    const guchar* row = src + static_cast<size_t>(y) * srcStride;
    uint32_t* dst = pic->Row(y);
    uint32_t* mrow = maskBase ? mask->Row(y) : nullptr;
    for (int x = 0; x < w; ++x) {
      const guchar* p = row + x * n;
      // Pixbuf bytes R, G, B become 0xFFRRGGBB. The mask stores 255 minus alpha in all three
      // colour bytes, so alpha 0 gives white and alpha 255 gives black.
      dst[x] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      if (mrow) {
        uint32_t g = 255u - p[3];
        mrow[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
      }
    }
  }
  return pic;
}

// The reverse of FromPixbuf. A picture without a mask gives three channels; with a mask it gives
// four, alpha being the mask's green byte inverted. Returns null if the pixbuf cannot be
// allocated, and the caller unrefs the result.
GdkPixbuf* ToPixbuf(const Picture& p) {
  bool alpha = p.HasMask();
  int w = p.Width(), h = p.Height();
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h);
  if (!pb) return nullptr;
  guchar* dst = gdk_pixbuf_get_pixels(pb);
  int dstStride = gdk_pixbuf_get_rowstride(pb);
  int n = alpha ? 4 : 3;
  const Picture* mask = alpha ? p.Mask() : nullptr;
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = p.ConstRow(y);
    const uint32_t* m = mask ? mask->ConstRow(y) : nullptr;
    guchar* row = dst + static_cast<size_t>(y) * dstStride;
    for (int x = 0; x < w; ++x) {
      guchar* q = row + x * n;
      q[0] = (src[x] >> 16) & 0xFF;
      q[1] = (src[x] >> 8) & 0xFF;
      q[2] = src[x] & 0xFF;
      if (m) q[3] = static_cast<guchar>(255 - ((m[x] >> 8) & 0xFF));
    }
  }
  return pb;
}

}  // namespace

namespace {

// PNG stores its header fields as big-endian words.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The first SOF segment of a JPEG stream gives the frame's size; segments
// before it are skipped by their lengths. framePos: where that segment is.
PictureHeader JpegHeader(const uint8_t* data, size_t size, size_t* framePos = nullptr) {
  PictureHeader header;
  // Starts past the two-byte start-of-image marker, which ReadHeader has already checked.
  size_t pos = 2;
  // Each step needs a marker plus a length, four bytes in all. A byte other than 0xFF where a
  // marker belongs ends the search with an empty header.
  while (pos + 4 <= size) {
    if (data[pos] != 0xFF) return header;
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // Markers without a length.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return header;  // end, or scan data before any frame
    // The length counts its own two bytes but not the marker. A segment at 20 with length 16
    // therefore puts the next marker at 38.
    const size_t length = (size_t(data[pos + 2]) << 8) | data[pos + 3];
    if (length < 2) return header;
    // In the JPEG standard, 0xC4, 0xC8 and 0xCC lie in the frame range without being frame
    // headers.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Height sits at pos+5 and width at pos+7, both big-endian 16-bit values, so nine bytes from
      // pos must be present.
      if (length < 7 || pos + 9 > size) return header;
      header.height = (int(data[pos + 5]) << 8) | data[pos + 6];
      header.width = (int(data[pos + 7]) << 8) | data[pos + 8];
      header.format = PictureHeader::kJpeg;
      if (framePos) *framePos = pos;
      return header;
    }
    pos += 2 + length;
  }
  return header;
}

// A header passes with a known format, both sides from 1 to the given maxima, and at most
// kMaxOpenPixels pixels in all, the product taken in 64 bits.
bool WithinLimits(const PictureHeader& header, int maxWidth, int maxHeight) {
  return header.format != PictureHeader::kNone && header.width >= 1 && header.height >= 1 &&
         header.width <= maxWidth && header.height <= maxHeight &&
         int64_t(header.width) * header.height <= Picture::kMaxOpenPixels;
}

// A stream cut short decodes into a partly grey picture without an error
// from the incremental loader; a whole one carries its end marker (PNG: the
// IEND chunk; JPEG: the end-of-image marker after the frame header).
bool HasEndMarker(const PictureHeader& header, const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // For PNG, the whole twelve-byte IEND chunk must appear somewhere in the data; the search runs
  // from the end.
  if (header.format == PictureHeader::kPng) {
    static const char kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', '\xAE', '\x42', '\x60', '\x82'};
    return bytes.rfind(std::string_view(kIend, sizeof kIend)) != std::string_view::npos;
  }
  // For JPEG, the last 0xFFD9 pair must lie after the frame header. When no frame is found,
  // framePos stays 0.
  size_t framePos = 0;
  JpegHeader(data, size, &framePos);
  const size_t end = bytes.rfind("\xFF\xD9");
  return end != std::string_view::npos && end > framePos;
}

// Decodes with the one loader the header names, never by guessing among
// every loader installed; the result must have the size the header gave.
PicturePtr Decode(const PictureHeader& header, const uint8_t* data, size_t size) {
  // Data that looks cut short is refused before any decoding.
  if (!HasEndMarker(header, data, size)) return nullptr;
  GError* err = nullptr;
  GdkPixbufLoader* loader =
      gdk_pixbuf_loader_new_with_type(header.format == PictureHeader::kPng ? "png" : "jpeg", &err);
  if (err) g_error_free(err);
  if (!loader) return nullptr;
  err = nullptr;
  PicturePtr pic;
  // Both write and close must succeed. A pixbuf whose size differs from the header's is dropped,
  // and pic stays null.
  if (gdk_pixbuf_loader_write(loader, data, size, &err) && gdk_pixbuf_loader_close(loader, &err)) {
    GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pb && gdk_pixbuf_get_width(pb) == header.width && gdk_pixbuf_get_height(pb) == header.height)
      pic = FromPixbuf(pb);
  } else {
    // After a failed write the loader is still closed, with its error ignored, before it is
    // released.
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  if (err) g_error_free(err);
  g_object_unref(loader);
  return pic;
}

constexpr size_t kHeaderBytes = 256 * 1024;

}  // namespace

// A PNG needs its signature, then IHDR at offset 12 with width and height at 16 and 20; a side
// over kMaxSide gives an empty header, which also keeps the cast to int non-negative. A JPEG needs
// a start-of-image marker followed by another 0xFF. Null data, or anything else, gives the empty
// header.
PictureHeader Picture::ReadHeader(const uint8_t* data, size_t size) {
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PictureHeader header;
  if (!data) return header;
  if (size >= 24 && std::memcmp(data, kPngSignature, 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    const uint32_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
    if (w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) return header;
    header.format = PictureHeader::kPng;
    header.width = static_cast<int>(w);
    header.height = static_cast<int>(h);
    return header;
  }
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return JpegHeader(data, size);
  return header;
}

PictureHeader Picture::ReadHeader(const std::filesystem::path& path) {
  // Enough for any header the game's files have.
  std::optional<std::string> head = ReadFileHead(path, kHeaderBytes);
  // An unreadable file gives the empty header, which WithinLimits rejects.
  if (!head) return {};
  return ReadHeader(reinterpret_cast<const uint8_t*>(head->data()), head->size());
}

// Open takes any size up to kMaxOpenSide per side; OpenSized takes only the exact size it is
// given.
PicturePtr Picture::Open(const std::filesystem::path& path) { return Open(path, kMaxOpenSide, kMaxOpenSide, false); }

PicturePtr Picture::OpenSized(const std::filesystem::path& path, int width, int height) {
  return Open(path, width, height, true);
}

PicturePtr Picture::Open(const std::filesystem::path& path, int width, int height, bool exact) {
  // The header first: a file of another format or size costs no decoding.
  const PictureHeader header = ReadHeader(path);
  if (!WithinLimits(header, width, height)) return nullptr;
  if (exact && (header.width != width || header.height != height)) return nullptr;
  // No PNG or JPEG of that size is longer than this (stored, unfiltered
  // rows take about four bytes a pixel): a longer file is not read whole.
  std::optional<std::string> bytes =
      ReadFile(path, uintmax_t(header.width) * uintmax_t(header.height) * 8 + (1u << 20));
  // For a 100 x 50 picture, the size limit passed above is 100 * 50 * 8 + 1048576 = 1088576 bytes.
  if (!bytes) return nullptr;
  // The file may have changed since its header was read.
  if (ReadHeader(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()) != header) return nullptr;
  return Decode(header, reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
}

PicturePtr Picture::DecodeImage(const uint8_t* data, size_t size) {
  // Null or empty data gives null. Data in memory is held to kMaxOpenSide per side, as Open holds
  // files.
  if (!data || size == 0) return nullptr;
  const PictureHeader header = ReadHeader(data, size);
  if (!WithinLimits(header, kMaxOpenSide, kMaxOpenSide)) return nullptr;
  return Decode(header, data, size);
}

// Encodes through a pixbuf at compression level 1. An empty result means the pixbuf or the encoder
// failed.
std::vector<uint8_t> Picture::EncodePNG() const {
  std::vector<uint8_t> out;
  GdkPixbuf* pb = ToPixbuf(*this);
  if (!pb) return out;
  gchar* buf = nullptr;
  gsize len = 0;
  GError* err = nullptr;
  if (gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", &err, "compression", "1", nullptr)) {
    out.assign(reinterpret_cast<uint8_t*>(buf), reinterpret_cast<uint8_t*>(buf) + len);
  }
  if (err) g_error_free(err);
  g_free(buf);
  g_object_unref(pb);
  return out;
}

bool Picture::Save(const std::filesystem::path& path) const {
  std::vector<uint8_t> png = EncodePNG();
  // Nothing is written when encoding fails; otherwise the bytes go to WriteFileAtomic.
  if (png.empty()) return false;
  return WriteFileAtomic(path, std::string(png.begin(), png.end()));
}

// ---- RGBSurface ----

Color RGBSurface::Pixel(int x, int y) const {
  // Outside the picture the result is 0. Inside, the top byte is masked off.
  if (x < 0 || y < 0 || x >= picture_.Width() || y >= picture_.Height()) return 0;
  return picture_.ConstRow(y)[x] & 0x00FFFFFFu;
}

void RGBSurface::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= picture_.Width() || y >= picture_.Height()) return;
  // Writes outside the picture are ignored. The top byte is set to 0xFF, as everywhere else in
  // this code.
  picture_.Row(y)[x] = 0xFF000000u | (c & 0x00FFFFFFu);
}

void RGBSurface::Transform(const std::vector<int32_t>& map) { Transform(map.data(), map.size()); }

void RGBSurface::Transform(const int32_t* map, size_t count) {
  // A null map, or fewer than 256 entries, leaves the picture unchanged. Entries are clamped to
  // 0..255, so -4 becomes 0 and 300 becomes 255.
  if (!map || count < 256) return;
  uint8_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(std::clamp<int32_t>(map[i], 0, 255));
  // The buffer is taken once: a flush per row would cost more than the map.
  uint8_t* base = reinterpret_cast<uint8_t*>(picture_.Pixels());
  const size_t stride = static_cast<size_t>(picture_.Stride());
  int w = picture_.Width(), h = picture_.Height();
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      // One table maps red, green and blue alike; the mask is left untouched.
      row[x] = 0xFF000000u | (uint32_t(lut[(p >> 16) & 0xFF]) << 16) | (uint32_t(lut[(p >> 8) & 0xFF]) << 8) |
               lut[p & 0xFF];
    }
  }
}

}  // namespace fw
