#pragma once
// The module frame _kov_frame (24 bytes, multi-byte fields low byte first) and the two sides of
// it: the builder the device panels send key and user commands with, and the cutter that takes
// the modules' frames out of the received byte stream.
//
//  [0] '['  [1] 0  [2-3] 0x0210 device address  [4-5] module  [6] function (0x82)  [7] sequence
//  [8-9] length  [10-11] 0x0210  [12-13] register 0x0400  [14] header check (two's complement
//  of the sum of bytes 2..13)  [15] channel  [16] 0  [17..21] data  [22] data check (over byte
//  15, 16 and the data)  [23] ']'
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/types.h"

namespace kov {

constexpr int kFrameSize = 24;
constexpr WORD kModuleAddress = 0x0210;
constexpr WORD kModuleRegister = 0x0400;
constexpr BYTE kFunctionFrame = 0x82;
constexpr BYTE kFunctionAnswer = 0x83;
constexpr int kModules = 4;
constexpr int kChannels = 12;
constexpr int kSerialChannels = 6;  // channels 0..5; 6..11 are the Trell channels
constexpr int kHeaderSize = 15;     // bytes before the data block

// Each frame byte as "%02X  " (two upper-case hexadecimal characters and two blanks).
CString FrameText(const BYTE* bytes, int count);

}  // namespace kov

// One device panel's frame builder: the frame it built last and its own sequence.
class CKovHelper {
 public:
  CKovHelper();

  // A key command (_source_key_cmd: DVID, DATA, device type, key code, sum) for a channel: the
  // five bytes on a serial channel (length 7), the device type and key code alone on a Trell
  // channel (length 4, check byte and ']' at 19 and 20). Builds only; the caller writes
  // GetFrame. TRUE.
  BOOL SendKeyCommand(int module, const BYTE* command, int channel);
  // A user command of n bytes (n <= 5, length n); FALSE without building for a longer one.
  BOOL SendData(int module, const BYTE* data, int n, int channel);
  // The 24 bytes to write.
  const BYTE* GetFrame();
  CString GetFrameText() const { return m_strFrameText; }

  BYTE m_Frame[kov::kFrameSize];
  BYTE m_bySequence = 0;
  int m_nDataLength = 0;
  CString m_strFrameText;

 private:
  void StartFrame(int module, int channel, int lengthField);
  void CloseFrame(int dataLength);
};

// Cuts module frames out of a byte stream that may arrive in any pieces, joined, or with stray
// bytes between frames. A frame starts at a '[' (bytes before it are dropped), its header must
// pass its check byte, and it ends where its length field says, on a ']'; a ']' inside the data
// is data. A false start (a header that fails its check, a length past kMaxFrame, no ']' at the
// end) is dropped up to the next '['. So at most kMaxFrame bytes are ever held.
class CKovFrameCutter {
 public:
  static constexpr std::size_t kMaxFrame = 256;
  using FrameFn = std::function<void(const std::vector<BYTE>& frame)>;

  void Feed(const BYTE* data, std::size_t count, const FrameFn& onFrame);
  std::size_t Pending() const { return m_Buffer.size(); }
  void Clear() { m_Buffer.clear(); }

 private:
  void Settle(const FrameFn& onFrame);
  void DropToNextStart();
  std::vector<BYTE> m_Buffer;
};
