// The microphone: SDL2 audio capture into a PCM buffer, LAME encoding on the microphone's own
// thread, pieces handed to the caller's sink there.
#include "platform/audio/capture.h"

#include <SDL.h>
#include <lame.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/audio/internal.h"
#include "platform/sys/thread.h"

namespace kaudio {

// ---- encoder -----------------------------------------------------------------------------------

struct Mp3Encoder::Impl {
  lame_global_flags* gf = nullptr;
  int channels = 0;
  std::vector<unsigned char> buf;
};

Mp3Encoder::Mp3Encoder() : impl_(std::make_unique<Impl>()) {}
Mp3Encoder::~Mp3Encoder() { Close(); }

bool Mp3Encoder::Open(int rate, int channels, int kbps) {
  Close();
  if (channels < 1 || channels > 2) return false;
  lame_global_flags* gf = lame_init();
  if (!gf) return false;
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  lame_set_num_channels(gf, channels);
  lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, kbps);
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_disable_reservoir(gf, 1);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return false;
  }
  impl_->gf = gf;
  impl_->channels = channels;
  return true;
}

bool Mp3Encoder::IsOpen() const { return impl_->gf != nullptr; }

bool Mp3Encoder::Encode(const std::int16_t* pcm, std::size_t frames, std::vector<std::uint8_t>* out) {
  if (!impl_->gf || !out) return false;
  if (frames == 0) return true;
  // The size LAME asks for: 1.25 x the samples + 7200.
  impl_->buf.resize(frames + frames / 4 + 7200);
  int n;
  if (impl_->channels == 1) {
    n = lame_encode_buffer(impl_->gf, pcm, nullptr, static_cast<int>(frames), impl_->buf.data(),
                           static_cast<int>(impl_->buf.size()));
  } else {
    n = lame_encode_buffer_interleaved(impl_->gf, const_cast<short*>(pcm), static_cast<int>(frames), impl_->buf.data(),
                                       static_cast<int>(impl_->buf.size()));
  }
  if (n < 0) return false;
  out->insert(out->end(), impl_->buf.begin(), impl_->buf.begin() + n);
  return true;
}

bool Mp3Encoder::Flush(std::vector<std::uint8_t>* out) {
  if (!impl_->gf || !out) return false;
  impl_->buf.resize(7200);
  const int n = lame_encode_flush(impl_->gf, impl_->buf.data(), static_cast<int>(impl_->buf.size()));
  if (n < 0) return false;
  out->insert(out->end(), impl_->buf.begin(), impl_->buf.begin() + n);
  return true;
}

void Mp3Encoder::Close() {
  if (impl_->gf) lame_close(impl_->gf);
  impl_->gf = nullptr;
}

// ---- capture -----------------------------------------------------------------------------------

namespace {

bool StartSoundSystem(std::string* error) {
  // The program handles SIGTERM, SIGINT and SIGHUP itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  kaudio::detail::QuietSoundSystem();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  if (error) *error = SDL_GetError();
  return false;
}

}  // namespace

bool CaptureSystemAvailable(std::string* error) {
  if (!StartSoundSystem(error)) return false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return true;
}

bool ListCaptureDevices(std::vector<std::string>* names, std::size_t max) {
  if (!names) return false;
  names->clear();
  if (!StartSoundSystem(nullptr)) return false;
  const int n = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < n && names->size() < max; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 1);
    if (name) names->emplace_back(name);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return n >= 0;
}

struct Microphone::Impl {
  SDL_AudioDeviceID dev = 0;
  bool sdlStarted = false;
  Mp3Encoder encoder;
  std::size_t maxPiece = 0;
  PieceSink sink;

  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::int16_t> pending;  // captured, not yet encoded
  bool quit = false;
  ksys::Thread thread;

  static void Captured(void* user, Uint8* stream, int len) {
    auto* self = static_cast<Impl*>(user);
    const auto* p = reinterpret_cast<const std::int16_t*>(stream);
    std::lock_guard lk(self->mu);
    // A sink that stalls for seconds must not make the buffer grow without bound: at most 10 s
    // of sound wait, the oldest goes first.
    constexpr std::size_t kMaxPending = std::size_t(kCaptureRate) * kCaptureChannels * 10;
    self->pending.insert(self->pending.end(), p, p + len / static_cast<int>(sizeof(std::int16_t)));
    if (self->pending.size() > kMaxPending)
      self->pending.erase(self->pending.begin(),
                          self->pending.begin() + static_cast<std::ptrdiff_t>(self->pending.size() - kMaxPending));
    self->cv.notify_all();
  }

  // The microphone's thread: encodes what was captured and hands on each MP3 frame as its own
  // piece (split further only when it exceeds maxPiece). The encoder is fed at most one frame's
  // samples at a time, so that it completes at most one frame per call: when this thread falls
  // behind and finds several blocks waiting, they still leave as one piece per frame, and the
  // server's count of queued chunks stays a count of frames.
  static void Run(std::shared_ptr<Impl> self) {
    std::vector<std::int16_t> pcm;
    std::vector<std::uint8_t> mp3;
    std::unique_lock lk(self->mu);
    for (;;) {
      self->cv.wait(lk, [&] { return self->quit || !self->pending.empty(); });
      if (self->quit) break;
      pcm.swap(self->pending);
      self->pending.clear();
      lk.unlock();
      const std::size_t frames = pcm.size() / kCaptureChannels;
      for (std::size_t done = 0; done < frames; done += kMp3FrameSamples) {
        const std::size_t n = std::min<std::size_t>(kMp3FrameSamples, frames - done);
        mp3.clear();
        if (!self->encoder.Encode(pcm.data() + done * kCaptureChannels, n, &mp3)) break;
        for (std::size_t at = 0; at < mp3.size(); at += self->maxPiece)
          self->sink(mp3.data() + at, std::min(self->maxPiece, mp3.size() - at));
      }
      lk.lock();
    }
  }
};

Microphone::Microphone() : impl_(std::make_shared<Impl>()) {}
Microphone::~Microphone() { Close(); }

bool Microphone::IsOpen() const { return impl_->dev != 0; }

bool Microphone::Open(const std::string& device, std::size_t maxPiece, PieceSink sink, std::string* error) {
  Close();
  if (maxPiece == 0 || !sink) return false;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Close();
    return false;
  };
  Impl& m = *impl_;
  if (!m.encoder.Open(kCaptureRate, kCaptureChannels, kCaptureKbps)) return fail("the MP3 encoder refused its settings");
  std::string why;
  if (!StartSoundSystem(&why)) return fail(why);
  m.sdlStarted = true;
  SDL_AudioSpec want{};
  want.freq = kCaptureRate;
  want.format = AUDIO_S16SYS;
  want.channels = kCaptureChannels;
  want.samples = kCaptureBlockFrames;
  want.callback = &Impl::Captured;
  want.userdata = &m;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts whatever the device gives.
  m.dev = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have, 0);
  if (m.dev == 0) return fail(SDL_GetError());
  m.maxPiece = maxPiece;
  m.sink = std::move(sink);
  m.quit = false;
  std::shared_ptr<Impl> self = impl_;
  if (!m.thread.Start([self] { Impl::Run(self); }, "Microphone encoder")) return fail("no thread for the encoder");
  return true;
}

bool Microphone::Start() {
  if (impl_->dev == 0) return false;
  SDL_PauseAudioDevice(impl_->dev, 0);
  return true;
}

void Microphone::Stop() {
  if (impl_->dev != 0) SDL_PauseAudioDevice(impl_->dev, 1);
}

void Microphone::Close() {
  Impl& m = *impl_;
  if (m.dev != 0) SDL_CloseAudioDevice(m.dev);  // waits for a running callback
  m.dev = 0;
  {
    std::lock_guard lk(m.mu);
    m.quit = true;
    m.pending.clear();
    m.cv.notify_all();
  }
  // The thread may be handing a piece to a window of the thread closing it: the join answers.
  const bool ended = !m.thread.Joinable() || m.thread.JoinFor(4000);
  if (!ended) m.thread.Detach();
  if (m.sdlStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m.sdlStarted = false;
  if (ended) {
    m.encoder.Close();
    m.sink = nullptr;
  } else {
    impl_ = std::make_shared<Impl>();  // the thread left running keeps the old one
  }
}

}  // namespace kaudio
