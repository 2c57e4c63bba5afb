#include "platform/audio/decoder.h"

#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/mp3scan.h"

namespace kaudio {

namespace {

// Source frames to stereo: mono is doubled, more than two channels keep the first two.
void ToStereo(const float* in, std::size_t frames, int channels, float* out) {
  if (channels == 2) {
    std::copy(in, in + frames * 2, out);
    return;
  }
  for (std::size_t i = 0; i < frames; ++i) {
    float l = in[i * channels];
    float r = channels == 1 ? l : in[i * channels + 1];
    out[2 * i] = l;
    out[2 * i + 1] = r;
  }
}

std::uint32_t AverageKbps(std::int64_t bytes, std::int64_t frames, int rate) {
  if (bytes <= 0 || frames <= 0 || rate <= 0) return 0;
  return static_cast<std::uint32_t>(static_cast<double>(bytes) * 8.0 * rate / frames / 1000.0 + 0.5);
}

std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

class SndfileDecoder : public Decoder {
 public:
  SndfileDecoder(SNDFILE* f, const SF_INFO& info, std::int64_t fileBytes) : f_(f) {
    rate_ = info.samplerate;
    channels_ = info.channels;
    frames_ = info.frames;
    vbr_ = sf_command(f_, SFC_GET_BITRATE_MODE, nullptr, 0) == SF_BITRATE_MODE_VARIABLE;
    bitrate_ = AverageKbps(fileBytes, frames_, rate_);
  }
  ~SndfileDecoder() override { sf_close(f_); }

  std::size_t Read(float* out, std::size_t n, Status* status) override {
    if (channels_ == 2) {
      sf_count_t got = sf_readf_float(f_, out, static_cast<sf_count_t>(n));
      return Finish(got, n, status);
    }
    buf_.resize(n * channels_);
    sf_count_t got = sf_readf_float(f_, buf_.data(), static_cast<sf_count_t>(n));
    if (got > 0) ToStereo(buf_.data(), static_cast<std::size_t>(got), channels_, out);
    return Finish(got, n, status);
  }

  bool SeekFrame(std::uint64_t frame) override {
    return sf_seek(f_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
  }

 private:
  std::size_t Finish(sf_count_t got, std::size_t n, Status* status) {
    if (got < 0) got = 0;
    *status = static_cast<std::size_t>(got) < n ? (sf_error(f_) != SF_ERR_NO_ERROR ? Error : End) : Ok;
    return static_cast<std::size_t>(got);
  }

  SNDFILE* f_;
  std::vector<float> buf_;
};

void InitMpg123() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

// A handle that decodes to 32-bit float at any rate, silently, without gaps.
mpg123_handle* NewMpg123() {
  InitMpg123();
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return nullptr;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_format_none(h);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  return h;
}

class Mpg123Decoder : public Decoder {
 public:
  explicit Mpg123Decoder(mpg123_handle* h) : h_(h) {}
  ~Mpg123Decoder() override {
    mpg123_close(h_);
    mpg123_delete(h_);
  }

  // Takes the output format; false when there is none the decoder can give.
  bool TakeFormat() {
    long rate = 0;
    int channels = 0, enc = 0;
    if (mpg123_getformat(h_, &rate, &channels, &enc) != MPG123_OK) return false;
    if (rate <= 0 || channels < 1 || channels > 2 || enc != MPG123_ENC_FLOAT_32) return false;
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    return true;
  }

  std::size_t Read(float* out, std::size_t n, Status* status) override {
    std::size_t done = 0;
    *status = Ok;
    if (formatPending_) {
      formatPending_ = false;
      if (!TakeFormat()) {
        *status = Error;
        return 0;
      }
    }
    while (done < n) {
      if (channels_ == 0) {
        // A stream whose format is not known yet: let the decoder find its first frame.
        long rate = 0;
        int ch = 0, enc = 0;
        int r = mpg123_getformat(h_, &rate, &ch, &enc);
        if (r == MPG123_OK && TakeFormat()) continue;
        *status = r == MPG123_NEED_MORE ? NeedMore : Error;
        return done;
      }
      std::size_t want = n - done;
      std::size_t bytes = 0;
      int r;
      if (channels_ == 2) {
        r = mpg123_read(h_, reinterpret_cast<unsigned char*>(out + 2 * done), want * 2 * sizeof(float), &bytes);
        done += bytes / (2 * sizeof(float));
      } else {
        buf_.resize(want);
        r = mpg123_read(h_, reinterpret_cast<unsigned char*>(buf_.data()), want * sizeof(float), &bytes);
        std::size_t got = bytes / sizeof(float);
        ToStereo(buf_.data(), got, 1, out + 2 * done);
        done += got;
      }
      if (r == MPG123_OK) continue;
      if (r == MPG123_NEW_FORMAT) {
        // A format change inside a stream: the frames read so far go out at the old rate, the
        // new format is taken at the next read.
        if (done > 0) {
          formatPending_ = true;
          return done;
        }
        if (!TakeFormat()) {
          *status = Error;
          return done;
        }
        continue;
      }
      if (r == MPG123_NEED_MORE) {
        *status = NeedMore;
      } else if (r == MPG123_DONE) {
        *status = End;
      } else {
        *status = Error;
      }
      return done;
    }
    return done;
  }

  bool SeekFrame(std::uint64_t frame) override {
    return mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET) >= 0;
  }

  bool Feed(const std::uint8_t* data, std::size_t size) override {
    return mpg123_feed(h_, data, size) == MPG123_OK;
  }

  bool ReadFileFacts(const std::string& path, std::int64_t fileBytes) {
    // The frame headers give the exact length also for VBR files without a length tag, without
    // decoding and without reading the file whole. A stream whose encoder delay and padding cover
    // it delivers nothing and is refused, as the decoder's own scan refuses it.
    Mp3Facts facts;
    if (ScanMp3File(path, &facts) && facts.rate == rate_) {
      if (facts.frames <= 0) return false;
      frames_ = facts.frames;
      vbr_ = facts.vbr;
      bitrate_ = AverageKbps(fileBytes, frames_, rate_);
      return true;
    }
    if (mpg123_scan(h_) != MPG123_OK) return false;
    off_t len = mpg123_length(h_);
    if (len <= 0) return false;
    frames_ = static_cast<std::int64_t>(len);
    mpg123_frameinfo fi {};
    if (mpg123_info(h_, &fi) == MPG123_OK) vbr_ = fi.vbr != MPG123_CBR;
    bitrate_ = AverageKbps(fileBytes, frames_, rate_);
    return true;
  }

 private:
  mpg123_handle* h_;
  std::vector<float> buf_;
  bool formatPending_ = false;
};

std::unique_ptr<Decoder> OpenMp3File(const std::string& path) {
  mpg123_handle* h = NewMpg123();
  if (!h) return nullptr;
  auto dec = std::make_unique<Mpg123Decoder>(h);
  if (mpg123_open(h, path.c_str()) != MPG123_OK) return nullptr;
  if (!dec->TakeFormat()) return nullptr;
  if (!dec->ReadFileFacts(path, FileSize(path))) return nullptr;
  if (!dec->SeekFrame(0)) return nullptr;
  return dec;
}

}  // namespace

std::unique_ptr<Decoder> OpenFileDecoder(const std::string& nativePath, int format) {
  if (format != kFormatAutodetect && format != kFormatMp3) return nullptr;
  // Regular files only: a fifo or a device would block the caller or never end.
  struct stat st {};
  if (::stat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  SF_INFO info {};
  SNDFILE* f = sf_open(nativePath.c_str(), SFM_READ, &info);
  if (!f) {
    // The sound-file library refuses some MP3 streams that play (an info tag that counts fewer
    // frames than follow it, its encoder delay reaching past them): a file whose frames the
    // header walk finds goes to the MP3 decoder all the same.
    Mp3Facts facts;
    if (ScanMp3File(nativePath, &facts) && facts.frames > 0) return OpenMp3File(nativePath);
    return nullptr;
  }
  bool mpeg = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
  if (mpeg || format == kFormatMp3) {
    sf_close(f);
    if (!mpeg) return nullptr;
    return OpenMp3File(nativePath);
  }
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
    sf_close(f);
    return nullptr;
  }
  return std::make_unique<SndfileDecoder>(f, info, FileSize(nativePath));
}

std::unique_ptr<Decoder> OpenStreamDecoder(const std::uint8_t* data, std::size_t size) {
  if (!data || size == 0) return nullptr;
  mpg123_handle* h = NewMpg123();
  if (!h) return nullptr;
  auto dec = std::make_unique<Mpg123Decoder>(h);
  if (mpg123_open_feed(h) != MPG123_OK) return nullptr;
  if (!dec->Feed(data, size)) return nullptr;
  return dec;
}

}  // namespace kaudio
