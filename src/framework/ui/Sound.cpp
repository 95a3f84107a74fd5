/*
 * Wraps a backend sound peer. Open returns nothing when the backend gives no peer. Playing,
 * stopping and status go straight to the peer, while the volume is kept here and handed over on
 * each Play.
 */
#include "framework/ui/Sound.h"

#include <algorithm>

#include "framework/ui/Backend.h"

namespace fw {

Sound::Sound(std::filesystem::path file, std::unique_ptr<SoundPeer> peer)
    : file_(std::move(file)), peer_(std::move(peer)) {}

Sound::~Sound() = default;

std::shared_ptr<Sound> Sound::Open(const std::filesystem::path& file) {
  auto peer = CurrentBackend().OpenSound(file);
  if (!peer) return nullptr;
  return std::shared_ptr<Sound>(new Sound(file, std::move(peer)));
}

void Sound::SetVolume(int volume) { volume_ = std::clamp(volume, 0, 100); }

void Sound::Play() { peer_->Play(volume_); }
void Sound::Stop() { peer_->Stop(); }
bool Sound::IsPlaying() const { return peer_->IsPlaying(); }

std::shared_ptr<Sound> Sound::Clone() const {
  // The copy gets the peer's clone and this sound's current volume.
  auto copy = std::shared_ptr<Sound>(new Sound(file_, peer_->Clone()));
  copy->volume_ = volume_;
  return copy;
}

}  // namespace fw
