/*
 * Builds and checks the link's two frame kinds byte by byte, and cuts controller frames out of a
 * stream that may arrive in pieces or with noise. Encoders append fields in wire order and compute
 * each check from the bytes already placed; decoders verify lengths and checks before they hand
 * anything over. The stream reader keeps unread bytes between calls and leaves the final verdict
 * on a candidate to the controller frame decoder. The CRC and the naming of codes stand apart and
 * hold no state.
 */
#include "sim/controller/frames.h"

#include <array>

namespace zornsim {

namespace {

// Reads two bytes without a bounds check, so callers test the length first.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void PutLe16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Entry i is what remains of byte i after eight shifts through the polynomial. For i = 1, 0x0100
// reaches 0x8000 after seven shifts, and the eighth drops the top bit and leaves 0x1021.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t c = static_cast<std::uint16_t>(i << 8);
    for (int b = 0; b < 8; ++b) c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
    t[i] = c;
  }
  return t;
}
constexpr auto kCrcTable = MakeCrcTable();

constexpr std::uint8_t kHead[4] = {'Z', 0x91, 0x00, 'w'};
constexpr std::uint8_t kEnd = 0x95;

}  // namespace

std::uint8_t Sum8(const std::uint8_t* p, std::size_t n) {
  unsigned s = 0;
  for (std::size_t i = 0; i < n; ++i) s += p[i];
  return static_cast<std::uint8_t>(s);
}

// Data and check together sum to 0 modulo 256: the single byte 0x01 gives 0xFF, and no data gives
// 0.
std::uint8_t NegSum8(const std::uint8_t* p, std::size_t n) { return static_cast<std::uint8_t>(0u - Sum8(p, n)); }

std::uint16_t TableKey(const std::uint8_t* p, std::size_t n, std::uint16_t init) {
  std::uint16_t crc = init;
  // The table replaces eight single-bit steps per byte. No input returns init unchanged, and
  // passing an earlier result as init continues the CRC over the next piece.
  for (std::size_t i = 0; i < n; ++i) crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ p[i]) & 0xFF]);
  return crc;
}

// The direction is needed because 0x61 and 0x90 mean different things each way.
const char* FrameName(std::uint8_t c, bool received) {
  if (!received) {
    switch (c) {
      case code::kAck: return "ack";
      case code::kAlive: return "alive";
      case code::kSourceAnswer: return "source answer";
      case code::kLamps: return "macro lamps";
      case code::kLumoChange: return "lumo change";
      case code::kTableKeys: return "table keys";
      case code::kLumoState: return "lumo state";
      case code::kPreset: return "preset";
      case code::kEpMic: return "ep mic";
      case code::kFireScenario: return "fire scenario";
      case code::kText: return "text";
      case code::kLevels: return "levels";
      case code::kScenarioKeys: return "scenario keys";
      case code::kOutputFlags: return "output flags";
      case code::kDevice: return "device answer";
      default: return nullptr;
    }
  }
  switch (c) {
    case code::kZone: return "zone";
    case code::kOutputLevels: return "output levels";
    case code::kOutputLevel: return "output level";
    case code::kInputLevels: return "input levels";
    case code::kInputLevel: return "input level";
    case code::kSourceKey: return "source key";
    case code::kDeckKey: return "deck key";
    case code::kMixMatrix: return "mix matrix";
    case code::kEmRouterAll: return "em router reset";
    case code::kOutputEq: return "output eq";
    case code::kMixRow: return "mix row";
    case code::kMixLevel: return "mix level";
    case code::kPower: return "power";
    case code::kPresetRun: return "preset run";
    case code::kTableKeyRequest: return "table key request";
    case code::kLevelRequest: return "level request";
    case code::kLumoRequest: return "lumo request";
    case code::kScenarioKeyRequest: return "scenario key request";
    case code::kStateRequest: return "state request";
    case code::kDevice: return "device relay";
    case code::kGroupTable: return "group table";
    case code::kFireSensorTable: return "fire sensor table";
    case code::kRmMacroTable: return "rm macro table";
    case code::kEmRouterTable: return "em router table";
    case code::kEpMicTable: return "ep mic table";
    case code::kTimerTable: return "timer table";
    case code::kSysMapTable: return "system map table";
    case code::kCivilTable: return "civil table";
    case code::kSysConfigTable: return "system config table";
    case code::kPresetTable: return "preset table";
    case code::kFireFunctionTable: return "fire function table";
    case code::kNormalMacroTable: return "normal macro table";
    case code::kLinkAck: return "link ack";
    default: return nullptr;
  }
}

// The payload size is not checked here: above 2038 bytes the frame exceeds kMaxFrame and the
// decoder refuses it.
Bytes EncodeCtrlFrame(std::uint8_t code, std::uint8_t seq, const Bytes& payload) {
  Bytes f(kHead, kHead + 4);
  PutLe16(f, static_cast<std::uint16_t>(payload.size() + 2));
  f.push_back(code);
  f.push_back(seq);
  f.insert(f.end(), payload.begin(), payload.end());
  // Starts at index 1 to leave out 'Z', and must come before the end byte is added. Code 0x60, seq
  // 5 and no payload sum to 0x16F, so 0x6F is sent.
  f.push_back(Sum8(f.data() + 1, f.size() - 1));
  f.push_back(kEnd);
  return f;
}

bool DecodeCtrlFrame(const std::uint8_t* p, std::size_t n, CtrlFrame& out) {
  if (n < 10 || n > kMaxFrame) return false;
  for (int i = 0; i < 4; ++i)
    if (p[i] != kHead[i]) return false;
  std::size_t len = Le16(p + 4);
  // LEN counts code, seq and payload; the other 8 bytes are the head, LEN itself, the sum and the
  // end byte. Nothing is written to out until all of this holds.
  if (len < 2 || len + 8 != n || p[n - 1] != kEnd || Sum8(p + 1, n - 3) != p[n - 2]) return false;
  out.code = p[6];
  out.seq = p[7];
  out.payload.assign(p + 8, p + n - 2);
  return true;
}

Bytes EncodeLinkAck(std::uint8_t seq) {
  Bytes f = EncodeCtrlFrame(code::kLinkAck, seq, Bytes{0x00});
  return f;
}

Bytes EncodeDevFrame(const DevFrame& f) {
  Bytes b{'[', 0x00};
  const bool read = f.function == dev::kRead;
  PutLe16(b, f.address);
  PutLe16(b, f.unit);
  b.push_back(f.function);
  b.push_back(f.seq);
  // A read sends the count it asks for, which is unrelated to the one byte it carries.
  PutLe16(b, read ? f.length : static_cast<std::uint16_t>(f.data.size()));
  PutLe16(b, f.address2);
  PutLe16(b, f.reg);
  b.push_back(NegSum8(b.data() + 1, 13));
  const Bytes readData{0x01};
  const Bytes& data = read ? readData : f.data;
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(NegSum8(data.data(), data.size()));
  b.push_back(']');
  return b;
}

bool DecodeDevFrame(const std::uint8_t* p, std::size_t n, DevFrame& out) {
  // 17 bytes is a frame without data: 15 of header, the data check and ']'. It also keeps the
  // header reads below in range.
  if (n < 17 || p[0] != '[' || NegSum8(p + 1, 13) != p[14]) return false;
  DevFrame f;
  f.address = Le16(p + 2);
  f.unit = Le16(p + 4);
  f.function = p[6];
  f.seq = p[7];
  f.length = Le16(p + 8);
  f.address2 = Le16(p + 10);
  f.reg = Le16(p + 12);
  // A read asking for 32 bytes still occupies only 18 on the line, so its length field must not be
  // used to find the end.
  const std::size_t carried = f.function == dev::kRead ? 1 : f.length;
  // Must precede the data check, which reads up to data[carried + 1]. Bytes after the frame are
  // allowed.
  if (15 + carried + 2 > n) return false;
  const std::uint8_t* data = p + 15;
  if (NegSum8(data, carried) != data[carried] || data[carried + 1] != ']') return false;
  if (f.function == dev::kRead) {
    if (data[0] != 0x01) return false;
  } else {
    f.data.assign(data, data + carried);
  }
  // Filled in last, so a refused frame leaves the caller's out as it was.
  out = std::move(f);
  return true;
}

void FrameReader::Feed(const std::uint8_t* p, std::size_t n) {
  // Consumed bytes are dropped here, not in Next: at once when nothing is pending, otherwise only
  // past 4096, so that the remainder is not moved on every call.
  if (pos_ > 0 && pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  } else if (pos_ > 4096) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = 0;
  }
  buf_.insert(buf_.end(), p, p + n);
}

// One Feed may complete several frames, so call this until it returns false.
bool FrameReader::Next(CtrlFrame& out) {
  while (pos_ < buf_.size()) {
    const std::size_t have = buf_.size() - pos_;
    const std::uint8_t* p = buf_.data() + pos_;
    if (p[0] != 'Z') {
      ++pos_;
      ++skipped_;
      continue;
    }
    // LEN ends at byte 5 and cannot be read sooner.
    if (have < 6) return false;
    const std::size_t total = static_cast<std::size_t>(Le16(p + 4)) + 8;
    // Checked before waiting, since a stray 'Z' followed by a large false LEN would otherwise hold
    // up the stream for up to 65543 bytes.
    bool plausible = p[1] == kHead[1] && p[2] == kHead[2] && p[3] == kHead[3] && total >= 10 && total <= kMaxFrame;
    if (plausible) {
      if (have < total) return false;  // wait for the rest
      if (DecodeCtrlFrame(p, total, out)) {
        pos_ += total;
        return true;
      }
    }
    // Not a frame after all: resynchronise on the next byte.
    ++pos_;
    // Only the 'Z' is given up, so a real frame beginning inside the rejected bytes is still
    // found.
    ++skipped_;
  }
  return false;
}

}  // namespace zornsim
