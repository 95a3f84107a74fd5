// Sounds loaded from files (MP3). Each Sound plays on its own; a Clone shares
// the loaded data and can play at the same time as the original.
#pragma once

#include <filesystem>
#include <memory>

namespace fw {

class SoundPeer;

class Sound {
 public:
  // Nothing when the file is missing or holds no sound the backend can play.
  static std::shared_ptr<Sound> Open(const std::filesystem::path& file);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // 0 silent to 100 full; values outside are clamped. Read at each Play.
  int Volume() const { return volume_; }
  void SetVolume(int volume);
  void Play();
  void Stop();
  bool IsPlaying() const;
  std::shared_ptr<Sound> Clone() const;
  const std::filesystem::path& File() const { return file_; }

  // For backends.
  SoundPeer* Peer() const { return peer_.get(); }

 private:
  Sound(std::filesystem::path file, std::unique_ptr<SoundPeer> peer);
  std::filesystem::path file_;
  std::unique_ptr<SoundPeer> peer_;
  int volume_ = 100;
};

}  // namespace fw
