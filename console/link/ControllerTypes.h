#pragma once
// The records the controller commands are built from, and the key of a configuration table.
//
// _zone_select: the zone set of the zone commands, one entry per Lumo unit 0..9 (unit byte, 0xFF
// when the unit takes no part, and the mask of its outputs 0..15). On the wire only the ten masks
// travel, little-endian, unit 0 first.
// _source_key_cmd: the 5-byte command a source device (CD player, tuner) gets through the
// controller. _source_key_frame: the whole 25-byte FRAME_SERIAL_WRITE datagram of command 0x25
// that carries one of them; the device control page builds some of its keys with it directly.
#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

#pragma pack(push, 1)
struct _zone_select_unit {
  BYTE byUnit;
  WORD wMask;
};
struct _zone_select {
  _zone_select_unit Unit[10];
};

struct _source_key_cmd {
  BYTE byDevice;  // 0xFE
  BYTE byData;    // 0x03
  BYTE byClass;   // 0x0B tuner, 0x10 / 0x11 / 0x13 CD player by model
  BYTE byKey;
  BYTE bySum;     // 8-bit sum of the four bytes before it
};

struct _source_key_frame {
  BYTE bytes[25];
};
#pragma pack(pop)
static_assert(sizeof(_zone_select) == 30 && sizeof(_source_key_cmd) == 5 && sizeof(_source_key_frame) == 25);

namespace klink {

// The source-device command of one key.
_source_key_cmd MakeSourceKeyCmd(BYTE deviceClass, BYTE key);
// The datagram that carries it to the device on `port` (port code 0x00, 0x10, 0x20, 0x30): the
// local-link header with 16 (the controller frame's length) in [6..7], the frame of command 0x25
// with sequence byte seq, and one more zero byte after the frame.
_source_key_frame MakeSourceKeyFrame(BYTE seq, BYTE port, BYTE deviceClass, BYTE key);

// The 16-bit key of a configuration table: CRC-16, polynomial 0x1021, most significant bit
// first, no final XOR; from 0 for every table, from 0xFFFF for the halves of the emergency-router
// scenarios.
WORD TableKey(const BYTE* bytes, std::size_t count, WORD start = 0);

}  // namespace klink
