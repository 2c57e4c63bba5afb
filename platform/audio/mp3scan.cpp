#include "platform/audio/mp3scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace kaudio {

namespace {

// Junk the decoder skips while looking for the next frame before it gives up on the stream.
constexpr std::size_t kResyncLimit = 1024;

struct Header {
  int version = 0;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
  int layer = 0;    // 1..3
  int kbps = 0;
  int rate = 0;
  int channels = 0;
  int bytes = 0;    // the whole frame, header included
  int samples = 0;  // per channel
  bool crc = false;
};

bool ParseHeader(const std::uint8_t* p, Header* h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const int ver = (p[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  const int lay = (p[1] >> 1) & 3;  // 1 layer III, 2 layer II, 3 layer I, 0 reserved
  const int bri = p[2] >> 4;
  const int sri = (p[2] >> 2) & 3;
  // Free-format frames (bit rate index 0) are left to the decoder.
  if (ver == 1 || lay == 0 || bri == 0 || bri == 15 || sri == 3) return false;
  static constexpr int kKbps[2][3][14] = {
      {{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static constexpr int kRates[3] = {44100, 48000, 32000};
  h->version = ver == 3 ? 1 : ver == 2 ? 2 : 3;
  h->layer = 4 - lay;
  h->kbps = kKbps[h->version == 1 ? 0 : 1][h->layer - 1][bri - 1];
  h->rate = kRates[sri] >> (h->version - 1);
  h->channels = (p[3] >> 6) == 3 ? 1 : 2;
  h->crc = (p[1] & 1) == 0;
  const int pad = (p[2] >> 1) & 1;
  if (h->layer == 1) {
    h->bytes = (12000 * h->kbps / h->rate + pad) * 4;
    h->samples = 384;
  } else if (h->layer == 3 && h->version != 1) {
    h->bytes = 72000 * h->kbps / h->rate + pad;
    h->samples = 576;
  } else {
    h->bytes = 144000 * h->kbps / h->rate + pad;
    h->samples = 1152;
  }
  return true;
}

bool SameStream(const Header& a, const Header& b) {
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate;
}

// A frame header at `at` whose frame fits and is followed by another of the same stream (or by the
// end of the data): what the decoder accepts as a place to resume.
bool FrameAt(const std::uint8_t* data, std::size_t size, std::size_t at, Header* h) {
  if (at + 4 > size || !ParseHeader(data + at, h)) return false;
  const std::size_t next = at + static_cast<std::size_t>(h->bytes);
  if (next > size) return false;
  if (next + 4 > size) return true;
  Header n;
  return ParseHeader(data + next, &n) && SameStream(*h, n);
}

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The encoder's info frame at the start of the stream ("Xing" for VBR, "Info" for CBR) with the
// frame count and, in its extension, the encoder's delay and padding in samples.
struct InfoTag {
  bool present = false;
  bool vbr = false;
  std::int64_t frames = -1;
  int delay = 0;
  int padding = 0;
};

InfoTag ReadInfoTag(const std::uint8_t* frame, const Header& h) {
  InfoTag tag;
  if (h.layer != 3) return tag;
  const std::size_t side = h.version == 1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
  std::size_t at = 4 + (h.crc ? 2 : 0) + side;
  const std::size_t end = static_cast<std::size_t>(h.bytes);
  if (at + 8 > end) return tag;
  const std::uint8_t* p = frame + at;
  const bool xing = std::equal(p, p + 4, "Xing");
  if (!xing && !std::equal(p, p + 4, "Info")) return tag;
  tag.present = true;
  tag.vbr = xing;
  const std::uint32_t flags = Be32(p + 4);
  at += 8;
  if (flags & 1) {
    if (at + 4 > end) return tag;
    tag.frames = Be32(frame + at);
    at += 4;
  }
  if (flags & 2) at += 4;
  if (flags & 4) at += 100;
  if (flags & 8) at += 4;
  // The encoder's extension: version string (9), method, low-pass, replay gain (8), flags,
  // bit rate, then delay and padding as two 12-bit values.
  if (at + 24 > end) return tag;
  const std::uint8_t* dp = frame + at + 21;
  tag.delay = (dp[0] << 4) | (dp[1] >> 4);
  tag.padding = ((dp[1] & 0x0F) << 8) | dp[2];
  return tag;
}

std::size_t SkipId3v2(const std::uint8_t* data, std::size_t size) {
  if (size < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return 0;
  if ((data[6] | data[7] | data[8] | data[9]) & 0x80) return 0;
  std::size_t len = (std::size_t{data[6]} << 21) | (std::size_t{data[7]} << 14) | (std::size_t{data[8]} << 7) | data[9];
  len += 10 + ((data[5] & 0x10) ? 10 : 0);
  return std::min(len, size);
}

}  // namespace

bool ScanMp3(const std::uint8_t* data, std::size_t size, Mp3Facts* facts) {
  if (!data || !facts) return false;
  *facts = Mp3Facts{};
  std::size_t at = SkipId3v2(data, size);

  // The first frame: within the decoder's junk limit.
  Header first;
  const std::size_t limit = std::min(size, at + kResyncLimit + 1);
  while (at < limit && !FrameAt(data, size, at, &first)) ++at;
  if (at >= limit) return false;

  const InfoTag tag = ReadInfoTag(data + at, first);
  if (tag.present) at += static_cast<std::size_t>(first.bytes);

  std::int64_t frames = 0, samples = 0;
  int kbps = 0;
  bool mixedRates = false;
  Header h;
  while (at + 4 <= size) {
    if (ParseHeader(data + at, &h) && SameStream(first, h) && at + static_cast<std::size_t>(h.bytes) <= size) {
      ++frames;
      samples += h.samples;
      if (kbps != 0 && h.kbps != kbps) mixedRates = true;
      kbps = h.kbps;
      at += static_cast<std::size_t>(h.bytes);
      continue;
    }
    // Damage or trailing tags: resume at the next run of frames, if one follows soon enough.
    const std::size_t stop = std::min(size, at + kResyncLimit + 1);
    std::size_t next = at + 1;
    while (next < stop && !(FrameAt(data, size, next, &h) && SameStream(first, h))) ++next;
    if (next >= stop) break;
    at = next;
  }
  if (frames == 0) return false;

  std::int64_t length = samples;
  // The decoder trims the encoder's delay and padding only while the stream holds at least the
  // frames the tag promised (the padding then comes off the stream's real end); a stream cut
  // short plays whole.
  if (tag.present && (tag.delay > 0 || tag.padding > 0) && frames >= tag.frames) {
    const std::int64_t trimmed = samples - tag.delay - tag.padding;
    if (trimmed > 0) length = trimmed;
  }
  facts->frames = length;
  facts->rate = first.rate;
  facts->channels = first.channels;
  facts->vbr = tag.present ? tag.vbr : mixedRates;
  facts->audioFrames = frames;
  return true;
}

bool ScanMp3File(const std::string& nativePath, Mp3Facts* facts) {
  // Read, not mapped: a file cut short by another program while it is measured must not end the
  // process.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t got = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    data = std::make_unique_for_overwrite<std::uint8_t[]>(size);  // every byte used is read first
    while (got < size) {
      const ssize_t n = ::read(fd, data.get() + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return got > 0 && ScanMp3(data.get(), got, facts);
}

}  // namespace kaudio
