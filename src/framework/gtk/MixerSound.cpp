/*
 * Opens one process-wide SDL_mixer device the first time a sound needs it, and plays decoded
 * chunks on mixer channels. The device state is a file-level global shared by every sound: a
 * failed open stays failed, and Close returns it to closed so that a later Play opens it again.
 * Each sound records the channels it started and, before each Play, drops those that ended or now
 * play other data, so Stop and IsPlaying reach only its own plays.
 */
#include "framework/gtk/MixerSound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace fw {

namespace {

// kFailed is sticky: once the real and the dummy attempts have both failed, Open returns false at
// once and never tries again.
enum class DeviceState { kClosed, kOpen, kFailed };
DeviceState gState = DeviceState::kClosed;
bool gSilent = false;

// On a mixer failure the audio subsystem is released again, so the retry with the dummy driver
// starts from a fresh init.
bool TryOpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// Mix_GroupAvailable(-1) gives -1 when every channel is busy; eight more are then allocated, e.g.
// 16 busy channels become 24.
void EnsureChannelFree() {
  if (Mix_GroupAvailable(-1) >= 0) return;
  int count = Mix_AllocateChannels(-1);
  Mix_AllocateChannels(count + 8);
}

}  // namespace

bool AudioDevice::Open() {
  if (gState == DeviceState::kOpen) return true;
  if (gState == DeviceState::kFailed) return false;
  // The result is ignored: without MP3 support only the MP3 loads fail, later, in Mix_LoadWAV.
  Mix_Init(MIX_INIT_MP3);
  if (TryOpenMixer()) {
    const char* driver = SDL_GetCurrentAudioDriver();
    // Silence is read from the driver actually in use, so IsSilent holds whenever that driver is
    // the dummy one, however it was chosen.
    gSilent = driver != nullptr && std::strcmp(driver, "dummy") == 0;
  } else {
    // No sound card, no sound server: decode and play into the silent
    // driver, so that sounds still load and the game behaves the same.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!TryOpenMixer()) {
      gState = DeviceState::kFailed;
      return false;
    }
    gSilent = true;
  }
  Mix_AllocateChannels(16);
  gState = DeviceState::kOpen;
  return true;
}

bool AudioDevice::IsSilent() { return gState == DeviceState::kOpen && gSilent; }

void AudioDevice::Close() {
  if (gState != DeviceState::kOpen) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Mix_Quit();
  gState = DeviceState::kClosed;
}

void AudioDevice::Halt() {
  if (gState != DeviceState::kOpen) return;
  Mix_HaltChannel(-1);
}

std::shared_ptr<MixerSound> MixerSound::Open(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code overload keeps a bad path from throwing; a missing file never opens the device.
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  if (!AudioDevice::Open()) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (chunk == nullptr) return nullptr;
  // Freeing the data halts the channels still playing it; the last clone
  // alive frees it.
  return std::shared_ptr<MixerSound>(new MixerSound(std::shared_ptr<Mix_Chunk>(chunk, Mix_FreeChunk)));
}

std::shared_ptr<MixerSound> MixerSound::Clone() const {
  auto copy = std::shared_ptr<MixerSound>(new MixerSound(chunk_));
  copy->volume_ = volume_;
  return copy;
}

void MixerSound::SetVolume(int volume) { volume_ = std::clamp(volume, 0, 100); }

void MixerSound::Play() {
  if (!AudioDevice::Open()) return;
  // A channel that finished or was reused by another sound is forgotten, so Stop never halts
  // someone else's play and the list stays short.
  std::erase_if(channels_, [this](int ch) { return !(Mix_Playing(ch) && Mix_GetChunk(ch) == chunk_.get()); });
  EnsureChannelFree();
  int channel = Mix_GroupAvailable(-1);
  if (channel < 0) return;
  // The channel's volume is set before the play starts, so no sample goes
  // out at a previous play's volume; the shared data keeps full volume.
  Mix_Volume(channel, static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME / 100.0)));
  Mix_VolumeChunk(chunk_.get(), MIX_MAX_VOLUME);
  if (Mix_PlayChannel(channel, chunk_.get(), 0) >= 0) channels_.push_back(channel);
}

void MixerSound::Stop() {
  if (gState != DeviceState::kOpen) return;
  for (int ch : channels_) {
    if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk_.get()) Mix_HaltChannel(ch);
  }
  channels_.clear();
}

bool MixerSound::IsPlaying() const {
  if (gState != DeviceState::kOpen) return false;
  return std::any_of(channels_.begin(), channels_.end(),
                     [this](int ch) { return Mix_Playing(ch) && Mix_GetChunk(ch) == chunk_.get(); });
}

int MixerSound::DurationMs() const {
  int freq = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&freq, &format, &channels) == 0 || freq <= 0 || channels <= 0) return 0;
  int bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  if (bytesPerFrame <= 0) return 0;
  // Example: 44100 Hz, 16-bit stereo gives 4 bytes per frame; alen 176400 is 44100 frames, so 1000
  // ms. The int64 cast keeps frames * 1000 from overflowing.
  return static_cast<int>(static_cast<int64_t>(chunk_->alen) / bytesPerFrame * 1000 / freq);
}

}  // namespace fw
