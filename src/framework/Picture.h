// A 32-bit picture with an optional mask, and the pixel access to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "framework/Core.h"

typedef struct _cairo_surface cairo_surface_t;

namespace fw {

class Graphics;
class Picture;
class RGBSurface;
using PicturePtr = std::shared_ptr<Picture>;

// What a picture file's header says, read before any pixel is decoded.
struct PictureHeader {
  enum Format { kNone, kPng, kJpeg };
  Format format = kNone;  // kNone: not a PNG or JPEG stream the game reads
  int width = 0;
  int height = 0;
  bool operator==(const PictureHeader&) const = default;
};

// Pixels are 0x00RRGGBB in native byte order, rows Stride() bytes apart.
// A new picture is opaque white. The mask, when there is one, is an ordinary
// grey picture of the same size: black opaque, white transparent.
class Picture : public std::enable_shared_from_this<Picture> {
 public:
  // The largest side and pixel count a picture may have.
  static constexpr int kMaxSide = 32767;
  static constexpr int64_t kMaxPixels = int64_t(1) << 28;

  // No picture (nullptr) when a side is <= 0, too large, or memory runs out.
  static PicturePtr Create(int width, int height);
  // A picture whose pixels the caller owns elsewhere is never made; every
  // picture owns its buffer.

  // The largest picture read from a file: more than any board, layer,
  // thumbnail or artwork of the game.
  static constexpr int kMaxOpenSide = 8192;
  static constexpr int64_t kMaxOpenPixels = int64_t(1) << 26;

  // Reads PNG or JPEG, the only formats the game writes and ships; any other
  // format is refused unread, and so is a picture whose header gives a side
  // above kMaxOpenSide or more than kMaxOpenPixels, before it is decoded.
  // No picture for a missing or unreadable file.
  static PicturePtr Open(const std::filesystem::path& path);
  // The same, for a file that must hold a picture of exactly width x height
  // (a cache file): any other size is refused from the header.
  static PicturePtr OpenSized(const std::filesystem::path& path, int width, int height);
  // The format and size a PNG or JPEG header gives; kNone for anything else.
  static PictureHeader ReadHeader(const uint8_t* data, size_t size);
  static PictureHeader ReadHeader(const std::filesystem::path& path);
  // Writes PNG (the mask becomes alpha) with a fast compression level,
  // atomically. False on failure.
  bool Save(const std::filesystem::path& path) const;
  // PNG bytes of the picture; empty on failure.
  std::vector<uint8_t> EncodePNG() const;
  // Decodes PNG or JPEG bytes within the same limits as Open.
  static PicturePtr DecodeImage(const uint8_t* data, size_t size);

  // Pictures of at least kOwnPagesBytes have pages of their own; freed,
  // they wait for the next picture of their size (a render makes and frees
  // dozens, and reusing their memory keeps renders fast), at most
  // kParkedBytesMax of them, the oldest unmapped first.
  static constexpr size_t kOwnPagesBytes = size_t(256) << 10;
  static constexpr size_t kParkedBytesMax = size_t(32) << 20;
  // The bytes of freed large pictures waiting for reuse.
  static size_t ParkedBytes();

  // Gives the memory of freed pictures back to the system: the waiting
  // large pictures, and what the allocator keeps of smaller ones, spread
  // over the arenas of the threads that made them. A program calls this
  // when it has settled after pictures came and went, never while it
  // renders.
  static void ReturnFreedMemory();

  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The picture's own drawing context; its state lasts between calls.
  Graphics& GetGraphics();

  // The mask, created on demand (opaque black) unless create is false.
  Picture* Mask(bool create = true);
  // The mask, or nullptr when there is none: a picture read through a const
  // reference never gains one.
  const Picture* Mask() const { return mask_.get(); }
  bool HasMask() const { return mask_ != nullptr; }
  void RemoveMask();
  // Replaces the mask by a copy of the given grey picture's pixels (same size
  // only; other sizes are ignored). nullptr removes it.
  void SetMask(const Picture* mask);

  RGBSurface& Surface();

  // Direct pixel access for hot paths. Pixels() hands out the buffer for
  // writing; every drawing call afterwards sees the changes.
  uint32_t* Pixels();
  const uint32_t* ConstPixels() const;
  int Stride() const { return stride_; }  // in bytes
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(Pixels()) + static_cast<size_t>(y) * stride_); }
  const uint32_t* ConstRow(int y) const {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(ConstPixels()) + static_cast<size_t>(y) * stride_);
  }

  // Alpha of a pixel through the mask: 255 opaque (also without a mask).
  int AlphaAt(int x, int y) const;

  // The Cairo surface behind the picture (for the framework's own use).
  cairo_surface_t* CairoSurface() const;
  // A new A8 surface holding the mask as alpha (255 - grey) over the part at
  // x, y of the given size (clipped to the picture): its pixel (0, 0) is the
  // part's upper left corner. Null without a mask or for an empty part.
  cairo_surface_t* CreateAlphaSurface(int x, int y, int width, int height) const;

 private:
  Picture(int width, int height, cairo_surface_t* surface);
  static PicturePtr Open(const std::filesystem::path& path, int width, int height, bool exact);
  void SyncForCairo() const;
  friend class Graphics;
  friend class RGBSurface;

  int width_;
  int height_;
  int stride_;
  cairo_surface_t* surface_;
  std::unique_ptr<Graphics> graphics_;
  std::unique_ptr<RGBSurface> rgb_;
  std::unique_ptr<Picture> mask_;
  mutable bool cpuDirty_ = false;
};

// Per-pixel access. Reads outside the picture give 0 (black); writes outside
// it are ignored.
class RGBSurface {
 public:
  explicit RGBSurface(Picture& picture) : picture_(picture) {}
  Color Pixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Replaces red, green and blue of every pixel through one 256-entry map;
  // the mask is untouched. Entries are clamped to 0..255; a map with fewer
  // than 256 entries does nothing.
  void Transform(const std::vector<int32_t>& map);
  void Transform(const int32_t* map, size_t count);

 private:
  Picture& picture_;
};

}  // namespace fw
