/*
 * Builds the key commands for source devices and computes the 16-bit key of a configuration table.
 * MakeSourceKeyFrame wraps the 5-byte command from MakeSourceKeyCmd into a whole datagram, while
 * TableKey stands apart and works from a lookup table filled at compile time.
 */
#include "console/link/ControllerTypes.h"

#include <array>

#include "common/wire/LinkFrame.h"

namespace klink {

namespace {

constexpr std::array<WORD, 256> MakeKeyTable() {
  std::array<WORD, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i << 8;
    for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    t[i] = static_cast<WORD>(c);
  }
  return t;
}
constexpr std::array<WORD, 256> kKeyTable = MakeKeyTable();

}  // namespace

WORD TableKey(const BYTE* bytes, std::size_t count, WORD start) {
  // Passing an earlier result as start carries the key on over further bytes; a count of 0 returns
  // start unchanged.
  WORD crc = start;
  for (std::size_t i = 0; i < count; ++i)
    crc = static_cast<WORD>((crc << 8) ^ kKeyTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
  return crc;
}

_source_key_cmd MakeSourceKeyCmd(BYTE deviceClass, BYTE key) {
  _source_key_cmd c{0xFE, 0x03, deviceClass, key, 0};
  // The sum keeps its low 8 bits: class 0x0B with key 0x17 adds up to 0x123 and goes out as 0x23.
  c.bySum = static_cast<BYTE>(c.byDevice + c.byData + c.byClass + c.byKey);
  return c;
}

_source_key_frame MakeSourceKeyFrame(BYTE seq, BYTE port, BYTE deviceClass, BYTE key) {
  const _source_key_cmd c = MakeSourceKeyCmd(deviceClass, key);
  const BYTE payload[6] = {port, c.byDevice, c.byData, c.byClass, c.byKey, c.bySum};
  std::vector<BYTE> d = BuildSerialWrite(0x25, seq, payload, true);
  SetLengthField(d, static_cast<std::uint16_t>(d.size() - kHeaderSize - 1), false);
  _source_key_frame f{};
  for (std::size_t i = 0; i < sizeof f.bytes && i < d.size(); ++i) f.bytes[i] = d[i];
  return f;
}

}  // namespace klink
