#pragma once
// The length of an MP3 file read from its frame headers, without decoding: the headers are walked
// the way the decoder finds its frames (tags skipped wherever they stand, junk resynchronised
// within the decoder's limits) and the encoder's delay and padding are cut as the decoder cuts
// them, so the length is the number of sample frames the decoder delivers. The file is read in a
// small window as the walk goes, never whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kaudio {

struct Mp3Facts {
  // Sample frames as played (the encoder's delay and padding left out); 0 when delay and padding
  // cover the whole stream and the decoder delivers nothing.
  std::int64_t frames = 0;
  int rate = 0;
  int channels = 0;
  bool vbr = false;          // an info tag that says so, or frames of different bit rates
  std::int64_t audioFrames = 0;  // MPEG frames of audio (the info frame not counted)
};

// Reads up to n bytes at offset into buf: the count read, 0 at the end, negative on a failure.
using Mp3Reader = std::function<std::ptrdiff_t(std::uint64_t offset, std::uint8_t* buf, std::size_t n)>;

// The bytes the walk asks of its reader at once, at most.
constexpr std::size_t kMp3ScanWindow = 64 * 1024;

// False when the data holds no MPEG audio frame the decoder takes.
bool ScanMp3(const Mp3Reader& read, Mp3Facts* facts);
bool ScanMp3(const std::uint8_t* data, std::size_t size, Mp3Facts* facts);

// The same for a file by its native path; false when it cannot be read.
bool ScanMp3File(const std::string& nativePath, Mp3Facts* facts);

}  // namespace kaudio
