/*
 * Builds the byte layouts of the local link's datagrams and sends them over UDP to the local
 * program or the debug sink. The Make functions only return bytes, while the Send functions pass
 * theirs to SendDatagram, which opens a fresh socket for each call, so no state is shared between
 * callers. RemoteStateKey stands apart: it reads a finished datagram and derives the key by which
 * a client's queue replaces stale states.
 */
#include "audioserver/LinkPackets.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"

namespace orvex {

namespace {

// Overwrites two bytes that must already exist in d; bits of value above the low 16 are lost.
void PutBe16(std::vector<BYTE>& d, std::size_t at, std::size_t value) {
  d[at] = static_cast<BYTE>((value >> 8) & 0xFF);
  d[at + 1] = static_cast<BYTE>(value & 0xFF);
}

void AppendText(std::vector<BYTE>& d, const std::string& narrow) {
  std::vector<std::uint8_t> bytes = kbase::WideToUtf16Le(kbase::NarrowToWide(narrow));
  // The length prefix has 16 bits, so longer text is cut to the count the prefix can state.
  std::size_t n = std::min<std::size_t>(bytes.size(), 0xFFFF);
  d.push_back(static_cast<BYTE>(n >> 8));
  d.push_back(static_cast<BYTE>(n & 0xFF));
  d.insert(d.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

int SendDatagram(const void* bytes, int length, std::uint16_t port) {
  if (!bytes || length <= 0) return 0;
  knet::UdpSocket s;
  if (!s.Open() || !s.BindLocalLink(0)) return 0;
  int sent = s.SendTo(bytes, static_cast<std::size_t>(length), knet::LoopbackAddress(), port);
  s.Close();
  // A failed or partial send gives 1, so 0 is left for bad input or a socket that could not be
  // opened or bound.
  return sent == length ? length : 1;
}

}  // namespace

std::uint32_t RemoteStateKey(const BYTE* d, int n) {
  if (!d || n < 9 || d[0] != FRAME_REMOTE) return 0;
  // The opcode sits above the 16 bits of detail, so keys of different opcodes cannot collide:
  // opcode 0x42 with bytes 1 and 3 at [12] and [13] gives 0x420103.
  const std::uint32_t op = static_cast<std::uint32_t>(d[8]) << 16;
  switch (d[8]) {
    case 0x12:  // the system lock
    case 0x40:  // the eight outputs' states
    case 0x44:  // the four Brak records' states
    case 0x46:  // power
    case 0x47:  // all levels
    case 0x49:  // the tuner's display
    case 0x4A:  // the PC player's display
    case 0x50:  // the source bits
      return op;
    case 0x41:  // the zones' states, by the count of zones they cover
      // Too short to hold its detail bytes, a message gets key 0 and so replaces nothing.
      return n >= 12 ? op | static_cast<std::uint32_t>(d[10] << 8 | d[11]) : 0;
    case 0x42:  // one level, by its kind and channel
    case 0x43:  // one EQ value, by its output and band
      return n >= 14 ? op | static_cast<std::uint32_t>(d[12] << 8 | d[13]) : 0;
    case 0x2A:  // one PD, PB, SC or AFD unit's status, by its unit
    case 0x2B:
    case 0x2C:
    case 0x2D:
      return n >= 13 ? op | d[12] : 0;
    default:
      return 0;
  }
}

std::vector<BYTE> MakeAnswer(BYTE kind, BYTE value) { return {kind, 0, 0, 0, 0, 0, 0, 1, value}; }

std::vector<BYTE> MakeStatus(BYTE statusClass, BYTE code, BYTE value) {
  return {FRAME_SERVER_STATUS, 0, 0, 0, 0, 0, 0, 3, statusClass, code, value};
}

std::vector<BYTE> MakeSerialData(const BYTE* frame, int length, BYTE tag) {
  const std::size_t n = frame && length > 0 ? static_cast<std::size_t>(length) : 0;
  std::vector<BYTE> d(8 + n, 0);
  d[0] = FRAME_SERIAL_DATA;
  d[1] = tag == 3 ? 0x63 : 0;
  if (n) std::memcpy(d.data() + 8, frame, n);
  // The total includes the header: a 20-byte frame gives 28, stored as 0x00, 0x1C.
  PutBe16(d, 6, d.size());
  return d;
}

std::vector<BYTE> MakeLinkAlive() { return {FRAME_LINK_ALIVE, 0, 0, 0, 0, 0, 0, 0}; }

std::vector<BYTE> MakeLinkAck(BYTE seq) {
  std::vector<BYTE> a = {klink::kFrameStart, klink::kFrameAddress, 0x00, klink::kFrameType, 0x03, 0x00, 0x61, seq, 0x00};
  a.push_back(klink::Sum8(a.data() + 1, 8));
  // The sum covers the eight bytes after the start byte and must be added before the end byte.
  a.push_back(klink::kFrameEnd);
  return a;
}

std::vector<BYTE> MakeClientList(const std::vector<ClientListEntry>& clients) {
  std::vector<BYTE> d = {FRAME_CLIENT_LIST, 1, 0, 0, 0, 0, 0, 0, 1};
  for (const auto& c : clients) {
    d.push_back(c.number);
    AppendText(d, c.userId);
    AppendText(d, c.address);
  }
  // Written last, once the texts have fixed the size; with no clients the payload is 1, the
  // sub-code at [8].
  PutBe16(d, 6, d.size() - 8);
  return d;
}

int SendToGui(const BYTE* bytes, int length) { return SendDatagram(bytes, length, kGuiPort); }

void SendStatusToGui(BYTE code, BYTE value, BYTE statusClass) { SendToGui(MakeStatus(statusClass, code, value)); }
void SendLengthErrorAck() { SendToGui(MakeAnswer(FRAME_SERIAL_QUERY, 1)); }
void SendSerialWriteAck(BYTE result) { SendToGui(MakeAnswer(FRAME_SERIAL_WRITE, result)); }
void SendPlayerAck(BYTE result) { SendToGui(MakeAnswer(FRAME_AUDIO_COMMAND, result)); }
void SendAudioRefusal(BYTE group, BYTE code) {
  std::vector<BYTE> d = MakeStatus(STATUS_SERVER, SERVER_AUDIO_NOT_READY, 0);
  // The payload grows from 3 to 5 for the two bytes appended below.
  d[7] = 5;
  d.push_back(group);
  d.push_back(code);
  SendToGui(d);
}
void SendWatchAck() { SendToGui(MakeAnswer(FRAME_SERVER_CONTROL, 3)); }

void SendDebugText(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The terminating zero is sent too, so even an empty text makes a one-byte datagram.
  SendDatagram(text, static_cast<int>(std::strlen(text)) + 1, kDebugSinkPort);
}

}  // namespace orvex
