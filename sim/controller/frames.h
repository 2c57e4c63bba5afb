#pragma once
// The controller's line protocol, from the controller's side: 'Z' controller frames, the '['
// device register frames they carry, the two 8-bit checks and the CRC-16 table keys.
//
// Controller frame: 'Z' 0x91 0x00 'w' LEN(LE16 = payload + 2) code seq payload SUM 0x95, where
// SUM is the 8-bit sum of every byte from 0x91 to the last payload byte.
// Device frame: '[' 0x00 address(LE16) unit(LE16) function seq length(LE16) address2(LE16)
// register(LE16) HCHK data DCHK ']', the two checks being the two's complement of the 8-bit sum
// (of bytes 1..13, and of the data). A read carries the single data byte 0x01 whatever length it
// asks for.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zornsim {

using Bytes = std::vector<std::uint8_t>;

// Frame codes both ways.
namespace code {
// Commands the controller takes.
constexpr std::uint8_t kZone = 0x05, kOutputLevels = 0x16, kOutputLevel = 0x17, kInputLevels = 0x19,
                       kInputLevel = 0x20, kSourceKey = 0x25, kDeckKey = 0x26, kMixMatrix = 0x28,
                       kEmRouterAll = 0x2F, kOutputEq = 0x32, kMixRow = 0x35, kMixLevel = 0x36, kPower = 0x38,
                       kPresetRun = 0x3D, kTableKeyRequest = 0x71, kLevelRequest = 0x72, kLumoRequest = 0x73,
                       kScenarioKeyRequest = 0x76, kStateRequest = 0x77, kDevice = 0x90;
// Tables.
constexpr std::uint8_t kGroupTable = 0x03, kFireSensorTable = 0x10, kRmMacroTable = 0x14, kEmRouterTable = 0x24,
                       kEpMicTable = 0x30, kTimerTable = 0x31, kSysMapTable = 0x34, kCivilTable = 0x37,
                       kSysConfigTable = 0x3B, kPresetTable = 0x3C, kFireFunctionTable = 0x3E,
                       kNormalMacroTable = 0x3F;
// The audio server's link acknowledgement (to the controller) and the keep-alive answer 'a'
// (from it) share the code.
constexpr std::uint8_t kLinkAck = 0x61, kAlive = 0x61;
// Answers the controller sends.
constexpr std::uint8_t kAck = 0x60, kSourceAnswer = 'S', kLamps = 'T', kLumoChange = 'V', kTableKeys = 'W',
                       kLumoState = 'X', kPreset = 'Y', kEpMic = '\\', kFireScenario = ']', kText = 'b',
                       kLevels = 'i', kScenarioKeys = 'j', kOutputFlags = 'k';
}  // namespace code

constexpr std::size_t kMaxFrame = 2048;  // no frame of the link is longer

// 8-bit sum, and its two's complement (the device frames' check).
std::uint8_t Sum8(const std::uint8_t* p, std::size_t n);
std::uint8_t NegSum8(const std::uint8_t* p, std::size_t n);
// CRC-16, polynomial 0x1021, most significant bit first, no final XOR: from 0 the table key of
// every table, from 0xFFFF the key of an emergency-router scenario half.
std::uint16_t TableKey(const std::uint8_t* p, std::size_t n, std::uint16_t init = 0);
inline std::uint16_t TableKey(const Bytes& b, std::uint16_t init = 0) { return TableKey(b.data(), b.size(), init); }

struct CtrlFrame {
  std::uint8_t code = 0;
  std::uint8_t seq = 0;
  Bytes payload;
};

Bytes EncodeCtrlFrame(std::uint8_t code, std::uint8_t seq, const Bytes& payload);
// A short name of a frame code for the traffic log, as the frame travels: received (a command
// or table from the console's side) or sent (an answer of the controller); nullptr for a code
// the controller does not know.
const char* FrameName(std::uint8_t code, bool received);
// Decodes exactly one whole frame of n bytes; false when any fixed byte, LEN or SUM is wrong.
bool DecodeCtrlFrame(const std::uint8_t* p, std::size_t n, CtrlFrame& out);
// The audio server's link acknowledgement of a frame with sequence byte seq.
Bytes EncodeLinkAck(std::uint8_t seq);

struct DevFrame {
  std::uint16_t address = 0;
  std::uint16_t unit = 0;
  std::uint8_t function = 0;  // 0x80 / 0x82 write, 0x81 read, 0x83 answer
  std::uint8_t seq = 0;
  std::uint16_t length = 0;  // data bytes; in a read, the count asked for
  std::uint16_t address2 = 0;
  std::uint16_t reg = 0;
  Bytes data;  // a read's data is not kept (it is the fixed byte 0x01)
};
namespace dev {
constexpr std::uint8_t kWrite = 0x80, kRead = 0x81, kWrite2 = 0x82, kAnswer = 0x83;
constexpr std::uint16_t kBroadcast = 0xFFFF;
}  // namespace dev

// A write or answer carries `data` (length is taken from it); a read carries 0x01.
Bytes EncodeDevFrame(const DevFrame& f);
// Decodes a device frame at the start of p[0..n); false when it is not a whole, valid one.
bool DecodeDevFrame(const std::uint8_t* p, std::size_t n, DevFrame& out);

// Cuts controller frames out of a byte stream. Bytes that do not start a valid frame (noise, the
// zero byte some commands trail, a frame with a wrong sum or end byte) are skipped one by one;
// an incomplete frame waits for more bytes.
class FrameReader {
 public:
  void Feed(const std::uint8_t* p, std::size_t n);
  void Feed(const Bytes& b) { Feed(b.data(), b.size()); }
  // The next whole frame; false when none is complete yet.
  bool Next(CtrlFrame& out);
  // Bytes skipped so far.
  std::size_t Skipped() const { return skipped_; }
  std::size_t Pending() const { return buf_.size() - pos_; }

 private:
  Bytes buf_;
  std::size_t pos_ = 0;
  std::size_t skipped_ = 0;
};

}  // namespace zornsim
