#pragma once
// The wire formats of the local link and of the controller line, as far as more than one program
// needs them: the kinds of the local-link datagram (_link_packet), the controller frame
// (_ctrl_frame) with its 8-bit sum and end byte, and the two's-complement checksum of the device
// frames. The audio server and the module setup tool link this too.
//
// _link_packet: [0] kind, [1] client number, [2..5] 0, [6..7] length field (big-endian unless the
// builder says otherwise), [8..] payload.
// _ctrl_frame: 'Z' 0x91 0x00 'w' LEN(LE16 = payload + 2) command seq payload SUM 0x95, where SUM
// is the 8-bit sum of every byte from 0x91 to the last payload byte.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/types.h"

// Kinds of the local-link datagram (byte 0).
constexpr BYTE FRAME_CLIENT_SESSION = 0x10;
constexpr BYTE FRAME_CLIENT_LIST = 0x11;
constexpr BYTE FRAME_SERVER_CONTROL = 0x16;
constexpr BYTE FRAME_SERIAL_WRITE = 0x20;
constexpr BYTE FRAME_SERIAL_DATA = 0x21;
constexpr BYTE FRAME_SERIAL_OPEN = 0x23;
constexpr BYTE FRAME_SERIAL_QUERY = 0x24;
constexpr BYTE FRAME_REMOTE = 0x30;
constexpr BYTE FRAME_SERVER_STATUS = 0x36;
constexpr BYTE FRAME_AUDIO_COMMAND = 0x90;
constexpr BYTE FRAME_LIST_COMMAND = 0xA0;

namespace klink {

// The local link's port as System_Cfg keeps it ("Port" of "NETWORK"): the console sends to it and
// receives on it + 1, the audio server's remote links listen on it + 2 and + 3. A stored port
// that would put any of them outside 1..65535 is not used: every program takes the default then.
constexpr int kDefaultLinkPort = 4100;
constexpr int kMinLinkPort = 1, kMaxLinkPort = 65535 - 3;
constexpr bool IsLinkPort(long port) { return port >= kMinLinkPort && port <= kMaxLinkPort; }

constexpr std::size_t kHeaderSize = 8;       // the _link_packet header
constexpr std::size_t kMaxDatagram = 2048;   // no datagram of the local link is longer
constexpr std::size_t kFrameOverhead = 10;   // 'Z' 91 00 'w' LEN LEN cmd seq ... SUM 95

constexpr BYTE kFrameStart = 'Z';
constexpr BYTE kFrameAddress = 0x91;
constexpr BYTE kFrameType = 'w';
constexpr BYTE kFrameEnd = 0x95;
constexpr BYTE kDeviceFrameStart = '[';
constexpr BYTE kDeviceFrameEnd = ']';

// Controller frame offsets.
constexpr std::size_t kFrameCommand = 6;
constexpr std::size_t kFrameSeq = 7;
constexpr std::size_t kFramePayload = 8;

// 8-bit sum (modulo 256).
BYTE Sum8(const BYTE* bytes, std::size_t count);
// 0 minus the 8-bit sum: the check byte of the device frames.
BYTE Checksum(const BYTE* bytes, std::size_t count);

// Whether count bytes from `frame` pass the console's frame check: 'Z' first, 0x91 second, 0x95
// last, and long enough to carry a command, a sequence byte and the two closing bytes. LEN and
// SUM are not looked at.
bool IsControllerFrame(const BYTE* frame, std::size_t count);

// Orvex.cfg as the console and the remote client write it: its four lines as UTF-16LE, each
// ended by CR LF, without a byte-order mark or a terminating zero.
std::vector<BYTE> OrvexCfgBytes(std::span<const wchar_t* const> lines);

// A controller frame: 'Z' 0x91 0x00 'w', LEN, command, seq, payload, SUM, 0x95.
std::vector<BYTE> BuildControllerFrame(BYTE command, BYTE seq, std::span<const BYTE> payload);

// A FRAME_SERIAL_WRITE datagram carrying one controller frame: the header with the payload
// length (datagram length - 8) in [6..7], big-endian, then the frame, then one more zero byte
// when trailingZero is set (the source-device key frames have it).
std::vector<BYTE> BuildSerialWrite(BYTE command, BYTE seq, std::span<const BYTE> payload, bool trailingZero = false);

// Writes a datagram's length field: big-endian, or low byte first where a sender does so.
void SetLengthField(std::vector<BYTE>& datagram, std::uint16_t value, bool lowByteFirst);

}  // namespace klink
