// The sound device through SDL2 audio: its callback pulls the mix.
#include <SDL.h>

#include "platform/audio/internal.h"

namespace kaudio {
namespace detail {

namespace {

class SdlSink : public Output::Sink {
 public:
  SdlSink(Output* out, SDL_AudioDeviceID dev) : out_(out), dev_(dev) {}
  // Closing waits for a running callback; the subsystem was started for this sink.
  ~SdlSink() override {
    if (dev_ != 0) SDL_CloseAudioDevice(dev_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlSink*>(user);
    self->out_->Mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / (2 * sizeof(float)), false);
  }

  Output* out_;
  SDL_AudioDeviceID dev_;
};

}  // namespace

std::unique_ptr<Output::Sink> OpenSdlSink(Output* out, std::string* error) {
  // The program handles SIGTERM, SIGINT and SIGHUP itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietSoundSystem();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  auto sink = std::make_unique<SdlSink>(out, 0);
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
  SDL_PauseAudioDevice(dev, 0);
  return sink;
}

}  // namespace detail
}  // namespace kaudio
