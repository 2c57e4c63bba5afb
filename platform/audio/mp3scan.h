#pragma once
// The length of an MP3 file read from its frame headers, without decoding: every frame header is
// walked (a damaged stretch is skipped up to the next run of valid frames), and the encoder's delay
// and padding are taken from its info tag, so the length is the one the decoder plays.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kaudio {

struct Mp3Facts {
  std::int64_t frames = 0;  // sample frames as played (the encoder's delay and padding left out)
  int rate = 0;
  int channels = 0;
  bool vbr = false;          // an info tag that says so, or frames of different bit rates
  std::int64_t audioFrames = 0;  // MPEG frames of audio (the info frame not counted)
};

// False when the data holds no run of MPEG audio frames.
bool ScanMp3(const std::uint8_t* data, std::size_t size, Mp3Facts* facts);

// The same for a file by its native path; false when it cannot be read.
bool ScanMp3File(const std::string& nativePath, Mp3Facts* facts);

}  // namespace kaudio
