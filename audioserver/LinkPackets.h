#pragma once
// The datagrams the audio server writes on the local link, and the calls that send them. Every
// answer goes to the local program (port 4101 of the local-link address) on a socket of its own;
// debug texts go to the debug sink (port 9600), which nothing reads.
//
// Header of every datagram: [0] kind, [1] client number or sub-code, [2..5] 0, [6..7] length
// (big-endian: the payload length, except in FRAME_SERIAL_DATA, where it is the whole length).
#include <cstdint>
#include <string>
#include <vector>

#include "common/wire/LinkFrame.h"
#include "platform/base/types.h"

namespace orvex {

// Kinds only the audio server and the remote client use.
constexpr BYTE FRAME_REMOTE_TO = 0x31;
constexpr BYTE FRAME_FILE_SEND = 0x4E;
constexpr BYTE FRAME_FILE_SENT = 0x4F;
// The link to the console's PC is up: what the client-mode audio server sends its local program
// (the remote client) every kLinkAliveMs while that link carries only keep-alives. It sets nothing;
// the remote client reads only status reports and console frames, and counts every datagram as
// link activity, which lights its link lamp and lets it send zone requests. 8 bytes: [0] the kind,
// the rest 0.
constexpr BYTE FRAME_LINK_ALIVE = 0xE1;
constexpr int kLinkAliveMs = 500;

constexpr std::uint16_t kServerPort = 4100;    // the audio server's end of the local link
constexpr std::uint16_t kGuiPort = 4101;       // the local program's end
constexpr std::uint16_t kDebugSinkPort = 9600;
constexpr int kWorkBuffer = 102400;            // each worker's datagram buffer
constexpr int kClientCount = 6;                // RemoteLink client slots, numbered 1..6 on the link

// FRAME_SERVER_STATUS classes.
constexpr BYTE STATUS_LISTEN = 1;
constexpr BYTE STATUS_CLIENT = 2;
constexpr BYTE STATUS_SESSION = 3;
constexpr BYTE STATUS_CAPTURE = 4;
constexpr BYTE STATUS_AUDIO = 5;
constexpr BYTE STATUS_SERVER = 10;
constexpr BYTE STATUS_NO_CLIENT = 14;
// Codes of class 10.
constexpr BYTE SERVER_AUDIO_NOT_READY = 1;
constexpr BYTE SERVER_NO_ADAPTER = 2;
constexpr BYTE SERVER_NO_ADDRESS = 3;
// The sound output plays again after "audio not ready".
constexpr BYTE SERVER_AUDIO_READY = 4;

// A 9-byte answer: [0] kind, [7] 1, [8] value.
std::vector<BYTE> MakeAnswer(BYTE kind, BYTE value);
// FRAME_SERVER_STATUS: 11 bytes, [7] 3, [8] class, [9] code, [10] value.
std::vector<BYTE> MakeStatus(BYTE statusClass, BYTE code, BYTE value);
// FRAME_SERIAL_DATA carrying one frame from the controller's line: [1] 0x63 for a device
// register frame, [6..7] the whole datagram length.
std::vector<BYTE> MakeSerialData(const BYTE* frame, int length, BYTE tag);
// FRAME_LINK_ALIVE.
std::vector<BYTE> MakeLinkAlive();
// The link acknowledgement written to the controller for a frame with sequence byte seq.
std::vector<BYTE> MakeLinkAck(BYTE seq);

// The state a console message to a remote client (FRAME_REMOTE, opcode in [8]) sets, as the key
// of a client's queue: a newer message of the same key makes the waiting one stale, since the
// client keeps only the latest (zone, output and source states, levels and EQ values by channel,
// a unit's status, power, the system lock, the tuner and PC player displays, the source bits).
// 0 for every other message (an unlock, a preset's state, a unit switch, a device answer, the
// download's answers, the session's records), which reaches the client each in its turn.
std::uint32_t RemoteStateKey(const BYTE* d, int n);

// One connected remote client as the list answer reports it.
struct ClientListEntry {
  BYTE number = 0;       // 1..6
  std::string userId;    // narrow text
  std::string address;   // "%d.%d.%d.%d"
};
// The answer to FRAME_CLIENT_LIST sub-code 1: [0] 0x11, [1] 1, [6..7] payload length, [8] 1, then
// per client its number, the ID and the address as UTF-16LE texts with big-endian byte lengths.
std::vector<BYTE> MakeClientList(const std::vector<ClientListEntry>& clients);

// Sends one datagram to the local program: the length when all went, 1 on a short send, 0 when
// no socket could be made.
int SendToGui(const BYTE* bytes, int length);
inline int SendToGui(const std::vector<BYTE>& d) { return SendToGui(d.data(), static_cast<int>(d.size())); }
void SendStatusToGui(BYTE code, BYTE value, BYTE statusClass);
void SendLengthErrorAck();
void SendSerialWriteAck(BYTE result);
void SendPlayerAck(BYTE result);
// "Audio not ready" as the answer to an audio command: the status (10, 1, 0) with the refused
// command's group and code after it ([11], [12]; [7] 5), so the local program charges the
// refusal to that command. The status alone (11 bytes) says that an outage began.
void SendAudioRefusal(BYTE group, BYTE code);
void SendWatchAck();
// printf-style text (at most 1023 characters) with its terminating zero, to the debug sink.
void SendDebugText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orvex
