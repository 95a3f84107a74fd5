// Sounds from MP3 (or WAV, Ogg) files, played through SDL2_mixer.
//
// A file is decoded once, when it is opened; clones share the decoded data
// and keep their own volume. A machine without a usable audio device plays
// through SDL's silent "dummy" driver, so sounds load and "play" everywhere
// and nothing the game does with a sound can fail.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

struct Mix_Chunk;

namespace fw {

class MixerSound {
 public:
  // Decodes the whole file. No sound when the file is missing or holds no
  // sound the mixer can decode.
  static std::shared_ptr<MixerSound> Open(const std::filesystem::path& file);

  // A new sound on the same decoded data, with the same volume.
  std::shared_ptr<MixerSound> Clone() const;

  // 0 (silent) to 100 (full); values outside are clamped. Read at each Play,
  // so changing it does not affect a play already running.
  int Volume() const { return volume_; }
  void SetVolume(int volume);

  // Starts the sound on a free mixer channel (more channels are made when
  // all are busy); plays of one sound may overlap.
  void Play();
  void Stop();
  // True while a play started by this sound object is still running.
  bool IsPlaying() const;

  // Length of the decoded sound in milliseconds.
  int DurationMs() const;

 private:
  explicit MixerSound(std::shared_ptr<Mix_Chunk> chunk) : chunk_(std::move(chunk)) {}

  std::shared_ptr<Mix_Chunk> chunk_;
  int volume_ = 100;
  std::vector<int> channels_;  // channels this object started
};

// The audio device, opened on the first Open of a sound.
struct AudioDevice {
  // True when a device is open (a real one or the silent driver).
  static bool Open();
  // True when the open device is SDL's silent driver.
  static bool IsSilent();
  // Stops every sound and closes the device. Sounds still alive stay usable:
  // a later Play opens the device again. Closing waits for the device to
  // play out its buffers (a tenth of a second).
  static void Close();
  // Stops every sound at once and leaves the device open, at quit: the
  // system closes it with the process, which need not wait for it.
  static void Halt();
};

}  // namespace fw
