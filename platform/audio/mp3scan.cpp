#include "platform/audio/mp3scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kaudio {

namespace {

// The decoder's limits: junk before the first frame it steps through, junk between frames it
// resynchronises over, the largest frame body it takes, and the samples its synthesis delays the
// output by (cut together with the encoder's delay).
constexpr long kJunkLimit = 65536;
constexpr long kResyncLimit = 1024;
constexpr int kMaxFrameBody = 3456;
constexpr std::int64_t kDecoderDelay = 529;

constexpr std::uint32_t kSync = 0xFFE00000u;
// Sync, version, layer and sample rate: what the header after the stream's first frame must share
// with it for that frame to be taken.
constexpr std::uint32_t kCompatibleMask = 0xFFFE0C00u;

// What the walk reads: a window over the file, moved as the walk goes.
class Window {
 public:
  explicit Window(const Mp3Reader& read) : read_(read), buf_(kMp3ScanWindow) {}

  // Points `out` at up to n (at most 4096) bytes at `at`; the count there, fewer at the end.
  std::size_t Get(std::uint64_t at, std::size_t n, const std::uint8_t** out) {
    const bool inside = at >= start_ && at + n <= start_ + len_;
    const bool endsInside = atEnd_ && at >= start_;  // the data ends before `at + n`
    if (!inside && !endsInside) Fill(at >= kBack ? at - kBack : 0);
    if (at < start_ || at >= start_ + len_) return 0;
    *out = buf_.data() + (at - start_);
    return static_cast<std::size_t>(std::min<std::uint64_t>(n, start_ + len_ - at));
  }

 private:
  // Room kept behind the place asked for: the walk steps back a few bytes after a false start.
  static constexpr std::uint64_t kBack = 64;

  void Fill(std::uint64_t from) {
    start_ = from;
    len_ = 0;
    atEnd_ = false;
    while (len_ < buf_.size()) {
      const std::ptrdiff_t n = read_(start_ + len_, buf_.data() + len_, buf_.size() - len_);
      if (n <= 0) {
        atEnd_ = true;
        break;
      }
      len_ += static_cast<std::size_t>(n);
    }
  }

  const Mp3Reader& read_;
  std::vector<std::uint8_t> buf_;
  std::uint64_t start_ = 0;
  std::size_t len_ = 0;
  bool atEnd_ = false;
};

struct Header {
  int layer = 0;
  int lsf = 0;        // 1 for MPEG-2 and MPEG-2.5
  int rate = 0;
  int channels = 0;
  int kbps = 0;
  int body = 0;       // the frame's bytes after its 4-byte header
  int samples = 0;    // per channel
};

bool HeadCheck(std::uint32_t h) {
  return (h & kSync) == kSync && ((h >> 17) & 3) != 0 && ((h >> 12) & 0xF) != 0xF && ((h >> 10) & 3) != 3;
}

bool Mono(std::uint32_t h) { return ((h >> 6) & 3) == 3; }

bool Compatible(std::uint32_t a, std::uint32_t b) {
  return (a & kCompatibleMask) == (b & kCompatibleMask) && Mono(a) == Mono(b);
}

enum class Parse { Good, Bad, Again, Resync, End };

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Le32(const std::uint8_t* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// The encoder's info frame ("Xing" for VBR, "Info" for CBR): the frame count and, in the
// encoder's extension, its delay and padding. The decoder trims only with a frame count.
struct InfoTag {
  bool present = false;
  bool vbr = false;
  std::int64_t frames = 0;
  int delay = 0;
  int padding = 0;
};

// The decoder's walk over the stream, one frame at a time, reading through the window.
class Walk {
 public:
  explicit Walk(const Mp3Reader& read) : win_(read) {}

  // The next frame the decoder takes: Good with `out` filled, End when it takes none any more.
  Parse Next(Header* out) {
    long headcount = 0;
    int guesses = 0;
    std::uint32_t head = 0;
  readAgain:
    if (!HeadRead(&head)) return Parse::End;
  initResync:
    if (first_ == 0 && !HeadCheck(head)) {
      const Parse r = SkipJunk(&head, &headcount);
      if (r == Parse::Again) goto readAgain;
      if (r != Parse::Good) return r;
    }
    {
      Header h;
      Parse r = HeadCheck(head) ? DecodeHeader(head, &h, &guesses) : Parse::Bad;
      if (r == Parse::End) return r;
      if (r == Parse::Bad) {
        r = SkipBetweenFrames(&head);
        if (r == Parse::Again) goto readAgain;
        if (r == Parse::Resync) goto initResync;
        return r;
      }
      if (first_ == 0) {
        r = ReadAhead(head, h);
        if (r == Parse::Again) goto readAgain;
        if (r != Parse::Good) return r;
      }
      // The frame's body: a frame cut short by the end of the file is not decoded.
      const std::uint8_t* body = nullptr;
      if (win_.Get(pos_, static_cast<std::size_t>(h.body), &body) < static_cast<std::size_t>(h.body)) return Parse::End;
      const std::uint64_t bodyAt = pos_;
      pos_ += static_cast<std::uint64_t>(h.body);
      if (first_ == 0) {
        first_ = head;
        if (!infoChecked_) {
          infoChecked_ = true;
          if (h.layer == 3 && CheckInfoTag(bodyAt, h)) goto readAgain;
        }
      }
      *out = h;
      return Parse::Good;
    }
  }

  const InfoTag& tag() const { return tag_; }

 private:
  // The frame a header that passed HeadCheck describes, as the decoder sizes it. A free-format
  // frame (no bit rate) is sized by the next header of the same kind within a frame's reach, once;
  // later ones keep that size. `guesses` counts those searches, which the decoder limits.
  Parse DecodeHeader(std::uint32_t h, Header* out, int* guesses) {
    static constexpr int kKbps[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int kRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};
    Header f;
    f.layer = 4 - static_cast<int>((h >> 17) & 3);
    const int version = static_cast<int>((h >> 19) & 3);  // the reserved value counts as MPEG-2.5
    const int rateIndex = static_cast<int>((h >> 10) & 3);
    f.lsf = (version & 2) ? ((version & 1) ? 0 : 1) : 1;
    f.rate = kRates[(version & 2) ? rateIndex + f.lsf * 3 : 6 + rateIndex];
    const int bitrateIndex = static_cast<int>((h >> 12) & 0xF);
    const int pad = static_cast<int>((h >> 9) & 1);
    const bool crc = ((h >> 16) & 1) == 0;
    f.channels = Mono(h) ? 1 : 2;
    f.kbps = kKbps[f.lsf][f.layer - 1][bitrateIndex];
    long size = 0;
    if (bitrateIndex == 0) {
      if (freeSize_ < 0) {
        if (++*guesses > 5) return Parse::Bad;
        const Parse r = GuessFreeFormat(h, &size);
        if (r != Parse::Good) return r;
        freeSize_ = size - pad;
      } else {
        size = freeSize_ + pad;
      }
    }
    if (f.layer == 1) {
      f.samples = 384;
      if (bitrateIndex != 0) size = ((f.kbps * 12000L / f.rate + pad) << 2) - 4;
    } else if (f.layer == 2) {
      f.samples = 1152;
      if (bitrateIndex != 0) size = f.kbps * 144000L / f.rate + pad - 4;
    } else {
      f.samples = f.lsf ? 576 : 1152;
      if (bitrateIndex != 0) size = f.kbps * 144000L / (static_cast<long>(f.rate) << f.lsf) + pad - 4;
      const int side = (f.lsf ? (f.channels == 1 ? 9 : 17) : (f.channels == 1 ? 17 : 32)) + (crc ? 2 : 0);
      if (size < side) return Parse::Bad;
    }
    if (size > kMaxFrameBody) return Parse::Bad;
    f.body = static_cast<int>(size);
    *out = f;
    return Parse::Good;
  }

  // The decoder's search for the size of a free-format frame: the next header that matches this
  // one in all but padding and the flags, within the largest frame.
  Parse GuessFreeFormat(std::uint32_t h, long* size) {
    constexpr std::uint32_t kSameMask = 0xFFFEFCF0u;
    const std::uint8_t* p = nullptr;
    const std::size_t got = win_.Get(pos_, kMaxFrameBody + 4, &p);
    if (got < 4) return Parse::End;
    std::uint32_t head = Be32(p);
    for (std::size_t i = 4; i < kMaxFrameBody + 4; ++i) {
      if (i >= got) return Parse::End;
      head = (head << 8) | p[i];
      if ((head & kSameMask) == (h & kSameMask)) {
        *size = static_cast<long>(i) - 3;
        return Parse::Good;
      }
    }
    return Parse::Bad;
  }

  bool HeadRead(std::uint32_t* head) {
    const std::uint8_t* p = nullptr;
    if (win_.Get(pos_, 4, &p) < 4) return false;
    *head = Be32(p);
    pos_ += 4;
    return true;
  }
  bool HeadShift(std::uint32_t* head) {
    const std::uint8_t* p = nullptr;
    if (win_.Get(pos_, 1, &p) < 1) return false;
    *head = (*head << 8) | p[0];
    ++pos_;
    return true;
  }
  // An ID3v2 tag wherever it stands: skipped whole, whatever its size. A header the decoder
  // cannot read is stepped over by the bytes it read of it.
  Parse Id3v2(std::uint32_t head) {
    if ((head & 0xFF) == 0xFF) return Parse::Again;
    const std::uint8_t* p = nullptr;
    if (win_.Get(pos_, 6, &p) < 6) return Parse::End;
    std::uint8_t b[6];
    std::memcpy(b, p, 6);
    pos_ += 6;
    if (b[0] == 0xFF) return Parse::Again;
    if ((b[2] | b[3] | b[4] | b[5]) & 0x80) return Parse::Again;
    const std::uint64_t length = (std::uint64_t{b[2]} << 21) | (std::uint64_t{b[3]} << 14) | (std::uint64_t{b[4]} << 7) | b[5];
    const std::uint64_t footer = (b[1] & 0x10) ? 10 : 0;
    pos_ += length + footer;  // a tag that runs past the end ends the stream at the next read
    return Parse::Again;
  }

  Parse ApeTag() {
    const std::uint8_t* p = nullptr;
    const std::size_t got = win_.Get(pos_, 28, &p);
    if (got == 28 && std::memcmp(p, "AGEX", 4) == 0 && Le32(p + 4) == 2000 &&
        std::all_of(p + 20, p + 28, [](std::uint8_t c) { return c == 0; })) {
      const std::uint64_t size = Le32(p + 8);
      pos_ += 28 + size;
      return Parse::Again;
    }
    pos_ -= 3;  // back to just after the first byte of "APET"
    return Parse::Again;
  }

  // Junk before the first frame: tags, a RIFF header, or bytes stepped through up to the limit.
  Parse SkipJunk(std::uint32_t* head, long* headcount) {
    if ((*head & 0xFFFFFF00u) == 0x49443300u) return Id3v2(*head);
    if (*head == 0x52494646u) {  // "RIFF": on to its data chunk
      if (!HeadRead(head)) return Parse::End;
      while (*head != 0x64617461u)
        if (!HeadShift(head)) return Parse::End;
      if (!HeadRead(head)) return Parse::End;
      return Parse::Again;
    }
    int guesses = 0;
    for (;;) {
      if (++*headcount >= kJunkLimit) return Parse::End;
      if (!HeadShift(head)) return Parse::End;
      if (!HeadCheck(*head)) continue;
      Header h;
      const Parse r = DecodeHeader(*head, &h, &guesses);
      if (r != Parse::Bad) return r;
    }
  }

  // A header that is not good between frames: a tag, or junk resynchronised over.
  Parse SkipBetweenFrames(std::uint32_t* head) {
    if ((*head & 0xFFFFFF00u) == 0x54414700u) {  // "TAG", ID3v1: 128 bytes
      const std::uint8_t* p = nullptr;
      pos_ += win_.Get(pos_, 124, &p);
      return Parse::Again;
    }
    if ((*head & 0xFFFFFF00u) == 0x49443300u) return Id3v2(*head);
    if (*head == 0x41504554u) return ApeTag();  // "APET"
    for (long tries = 1;; ++tries) {
      if (tries >= kResyncLimit) return Parse::End;
      if (!HeadShift(head)) return Parse::End;
      if (HeadCheck(*head)) return Parse::Resync;
    }
  }

  // The first frame is taken only when the next header fits with it.
  Parse ReadAhead(std::uint32_t head, const Header& h) {
    const std::uint8_t* p = nullptr;
    if (win_.Get(pos_ + static_cast<std::uint64_t>(h.body), 4, &p) < 4) return Parse::End;
    const std::uint32_t next = Be32(p);
    if (!HeadCheck(next) || !Compatible(head, next)) {
      pos_ -= 3;
      return Parse::Again;
    }
    return Parse::Good;
  }

  // The info frame at the stream's start, looked for where the decoder looks: right after the
  // side information (a checksum counts as its first two bytes), and only when the side
  // information is all zero.
  bool CheckInfoTag(std::uint64_t bodyAt, const Header& h) {
    const std::uint8_t* b = nullptr;
    const int size = h.body;
    if (win_.Get(bodyAt, static_cast<std::size_t>(size), &b) < static_cast<std::size_t>(size)) return false;
    int at = h.channels == 2 ? (h.lsf ? 17 : 32) : (h.lsf ? 9 : 17);
    if (size < at + 8) return false;
    for (int i = 2; i < at; ++i)
      if (b[i] != 0) return false;
    const bool xing = std::memcmp(b + at, "Xing", 4) == 0;
    if (!xing && std::memcmp(b + at, "Info", 4) != 0) return false;
    tag_.present = true;
    tag_.vbr = xing;
    at += 4;
    const std::uint32_t flags = Be32(b + at);
    at += 4;
    if (flags & 1) {
      if (size < at + 4) return true;
      tag_.frames = Be32(b + at);
      at += 4;
    }
    if (flags & 2) {
      if (size < at + 4) return true;
      at += 4;
    }
    if (flags & 4) {
      if (size < at + 100) return true;
      at += 100;
    }
    if (flags & 8) {
      if (size < at + 4) return true;
      at += 4;
    }
    // The encoder's extension: version string (9), method, low-pass, replay gain (8), flags, bit
    // rate, then delay and padding as two 12-bit values.
    if (size < at + 24 || b[at] == 0) return true;
    const std::uint8_t* d = b + at + 21;
    tag_.delay = (d[0] << 4) | (d[1] >> 4);
    tag_.padding = ((d[1] & 0x0F) << 8) | d[2];
    return true;
  }

  Window win_;
  std::uint64_t pos_ = 0;
  std::uint32_t first_ = 0;
  long freeSize_ = -1;  // the body of a free-format frame less its padding, once found
  bool infoChecked_ = false;
  InfoTag tag_;
};

}  // namespace

bool ScanMp3(const Mp3Reader& read, Mp3Facts* facts) {
  if (!read || !facts) return false;
  *facts = Mp3Facts{};
  Walk walk(read);
  Header h;
  Parse r = walk.Next(&h);
  if (r != Parse::Good) return false;
  const Header first = h;
  const InfoTag& tag = walk.tag();

  // The decoder cuts the encoder's delay plus its own from the start and keeps the samples up to
  // the tag's count less the padding, counted in frames of the first frame's size; frames beyond
  // the tag's count (files joined after the fact) play whole. Without a count nothing is cut.
  // Playing from the start is a seek to the first sample kept; where delay and padding overlap,
  // that sample lies past the padding, as the decoder maps it.
  const bool trim = tag.frames > 0;
  const std::int64_t spf = first.samples;
  const std::int64_t begin = trim ? tag.delay + kDecoderDelay : 0;
  const std::int64_t end = tag.frames * spf - tag.padding + kDecoderDelay;
  const std::int64_t start = trim && begin >= end ? begin + tag.frames * spf - end : begin;
  const std::int64_t firstFrame = start / spf, firstOff = start % spf;
  const std::int64_t lastFrame = end / spf, lastOff = end % spf;  // as the decoder divides

  std::int64_t frames = 0, samples = 0;
  int kbps = 0;
  bool mixedRates = false;
  for (; r == Parse::Good; r = walk.Next(&h)) {
    std::int64_t out = h.samples;
    if (frames < firstFrame) {
      out = 0;  // decoded only to prime the decoder
    } else if (trim && frames < tag.frames) {
      if (lastFrame > -1 && frames >= lastFrame) out = frames == lastFrame ? std::min<std::int64_t>(out, lastOff) : 0;
      if (frames == firstFrame) out = out > firstOff ? out - firstOff : 0;
    }
    samples += std::max<std::int64_t>(out, 0);
    if (kbps != 0 && h.kbps != kbps) mixedRates = true;
    kbps = h.kbps;
    ++frames;
  }
  if (frames == 0) return false;
  facts->frames = samples;
  facts->rate = first.rate;
  facts->channels = first.channels;
  facts->vbr = tag.present ? tag.vbr : mixedRates;
  facts->audioFrames = frames;
  return true;
}

bool ScanMp3(const std::uint8_t* data, std::size_t size, Mp3Facts* facts) {
  if (!data) return false;
  return ScanMp3(
      [data, size](std::uint64_t at, std::uint8_t* buf, std::size_t n) -> std::ptrdiff_t {
        if (at >= size) return 0;
        const std::size_t k = std::min<std::size_t>(n, static_cast<std::size_t>(size - at));
        std::memcpy(buf, data + at, k);
        return static_cast<std::ptrdiff_t>(k);
      },
      facts);
}

bool ScanMp3File(const std::string& nativePath, Mp3Facts* facts) {
  // Read, not mapped: a file cut short by another program while it is measured must not end the
  // process.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ok = ScanMp3(
        [fd](std::uint64_t at, std::uint8_t* buf, std::size_t n) -> std::ptrdiff_t {
          for (;;) {
            const ssize_t got = ::pread(fd, buf, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            return got;
          }
        },
        facts);
  }
  ::close(fd);
  return ok;
}

}  // namespace kaudio
