// The sound device through SDL2 audio: its callback pulls the mix.
#include <SDL.h>

#include <atomic>

#include "platform/audio/internal.h"

namespace kaudio {
namespace detail {

namespace {

class SdlSink : public Output::Sink {
 public:
  explicit SdlSink(Output* out) : out_(out) {}
  // Closing waits for a running callback; the subsystem was started for this sink.
  ~SdlSink() override {
    if (watching_) SDL_DelEventWatch(&SdlSink::Watch, this);
    if (dev_ != 0) SDL_CloseAudioDevice(dev_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlSink*>(user);
    // SDL goes on calling a removed device's callback: what it mixes is heard by nobody.
    if (SDL_GetAudioDeviceStatus(self->dev_) == SDL_AUDIO_STOPPED) self->Lost();
    self->out_->Mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / (2 * sizeof(float)), false);
  }

  // SDL's report of a removed device, on the thread that found it.
  static int Watch(void* user, SDL_Event* event) {
    auto* self = static_cast<SdlSink*>(user);
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 && event->adevice.which == self->dev_)
      self->Lost();
    return 0;
  }

  void Lost() {
    if (!lost_.exchange(true)) out_->DeviceLost();
  }

  Output* out_;
  SDL_AudioDeviceID dev_ = 0;
  bool watching_ = false;
  std::atomic<bool> lost_{false};
};

bool StartSdlAudio(std::string* error) {
  // The program handles SIGTERM, SIGINT and SIGHUP itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietSoundSystem();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace

bool SdlPlaybackDevicePresent() {
  if (!StartSdlAudio(nullptr)) return false;
  // A driver that cannot count its devices (-1) may still have one.
  const bool present = SDL_GetNumAudioDevices(0) != 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return present;
}

std::unique_ptr<Output::Sink> OpenSdlSink(Output* out, std::string* error, bool* noDevice) {
  *noDevice = false;
  // Without any audio driver, or with none that sees a playback device, the PC has none.
  if (!StartSdlAudio(error)) {
    *noDevice = true;
    return nullptr;
  }
  auto sink = std::make_unique<SdlSink>(out);
  if (SDL_GetNumAudioDevices(0) == 0) {
    *error = "no playback device";
    *noDevice = true;
    return nullptr;
  }
  SDL_AudioSpec want {};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = kOutputChannels;
  want.samples = 1024;
  want.callback = &SdlSink::Callback;
  want.userdata = sink.get();
  SDL_AudioSpec have {};
  // No changes allowed: SDL converts to whatever the device takes.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  sink->dev_ = dev;
  SDL_AddEventWatch(&SdlSink::Watch, sink.get());
  sink->watching_ = true;
  SDL_PauseAudioDevice(dev, 0);
  return sink;
}

}  // namespace detail
}  // namespace kaudio
