/*
 * Builds and checks the byte sequences of the local link and the controller line. A controller
 * frame is assembled first, then wrapped behind the datagram header, whose length field is filled
 * in once the final size is known. The functions share no state, and the builders return new
 * vectors.
 */
#include "common/wire/LinkFrame.h"

#include <string>

#include "platform/base/codepage.h"

namespace klink {

BYTE Sum8(const BYTE* bytes, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<BYTE>(sum);
}

// A sum of 0x130 is cut to 0x30 and gives 0xD0; adding that to the bytes brings their 8-bit total
// to 0.
BYTE Checksum(const BYTE* bytes, std::size_t count) { return static_cast<BYTE>(0u - Sum8(bytes, count)); }

bool IsControllerFrame(const BYTE* frame, std::size_t count) {
  // The count test must come before frame[count - 1], which would index outside the buffer for a
  // count of 0.
  return frame && count >= kFrameOverhead && frame[0] == kFrameStart && frame[1] == kFrameAddress &&
         frame[count - 1] == kFrameEnd;
}

std::vector<BYTE> BuildControllerFrame(BYTE command, BYTE seq, std::span<const BYTE> payload) {
  const std::size_t n = payload.size() + kFrameOverhead;
  std::vector<BYTE> f(n, 0);
  const std::size_t len = payload.size() + 2;
  f[0] = kFrameStart;
  f[1] = kFrameAddress;
  f[2] = 0x00;
  f[3] = kFrameType;
  f[4] = static_cast<BYTE>(len & 0xFF);
  f[5] = static_cast<BYTE>((len >> 8) & 0xFF);
  f[kFrameCommand] = command;
  f[kFrameSeq] = seq;
  for (std::size_t i = 0; i < payload.size(); ++i) f[kFramePayload + i] = payload[i];
  // n - 3 leaves out the start byte, the sum's own place and the end byte: one payload byte makes
  // n 11, so bytes 1 to 8 are summed into f[9].
  f[n - 2] = Sum8(f.data() + 1, n - 3);
  f[n - 1] = kFrameEnd;
  return f;
}

std::vector<BYTE> BuildSerialWrite(BYTE command, BYTE seq, std::span<const BYTE> payload, bool trailingZero) {
  const std::vector<BYTE> frame = BuildControllerFrame(command, seq, payload);
  std::vector<BYTE> d(kHeaderSize + frame.size() + (trailingZero ? 1 : 0), 0);
  d[0] = FRAME_SERIAL_WRITE;
  for (std::size_t i = 0; i < frame.size(); ++i) d[kHeaderSize + i] = frame[i];
  SetLengthField(d, static_cast<std::uint16_t>(d.size() - kHeaderSize), false);
  return d;
}

void SetLengthField(std::vector<BYTE>& datagram, std::uint16_t value, bool lowByteFirst) {
  if (datagram.size() < kHeaderSize) return;
  const BYTE lo = static_cast<BYTE>(value & 0xFF), hi = static_cast<BYTE>(value >> 8);
  datagram[6] = lowByteFirst ? lo : hi;
  datagram[7] = lowByteFirst ? hi : lo;
}

std::vector<BYTE> OrvexCfgBytes(std::span<const wchar_t* const> lines) {
  std::wstring text;
  for (const wchar_t* line : lines) {
    text += line;
    text += L"\r\n";
  }
  return kbase::WideToUtf16Le(text);
}

}  // namespace klink
