#pragma once
// Decoders behind the player: files through libsndfile (format detection and every format it
// reads, MP3 excepted) and libmpg123 (MP3 files, read with an exact length also for VBR files
// without a length tag), and MP3 memory streams through libmpg123's feed interface. Every
// decoder delivers stereo float frames at its own rate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kaudio {

class Decoder {
 public:
  enum Status { Ok, End, NeedMore, Error };

  virtual ~Decoder() = default;

  // Up to n stereo frames into out (2n floats); the status tells why fewer came.
  virtual std::size_t Read(float* out, std::size_t n, Status* status) = 0;
  // Moves to a frame; false when the decoder cannot.
  virtual bool SeekFrame(std::uint64_t frame) = 0;
  // Memory streams: more input.
  virtual bool Feed(const std::uint8_t* data, std::size_t size) { return false; }

  int rate() const { return rate_; }          // 0 while a stream has not shown its format
  int channels() const { return channels_; }  // of the source
  std::int64_t frames() const { return frames_; }  // -1 unknown (streams)
  bool vbr() const { return vbr_; }
  std::uint32_t bitrateKbps() const { return bitrate_; }

 protected:
  int rate_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = -1;
  bool vbr_ = false;
  std::uint32_t bitrate_ = 0;
};

// Opens a file by its native path; format is kFormatAutodetect or kFormatMp3. Null when the
// file is missing, not recognised or not decodable.
std::unique_ptr<Decoder> OpenFileDecoder(const std::string& nativePath, int format);

// A memory MP3 stream starting with the given block; null when the block is refused.
std::unique_ptr<Decoder> OpenStreamDecoder(const std::uint8_t* data, std::size_t size);

}  // namespace kaudio
