/*
 * Builds outgoing module frames in one reused buffer and cuts incoming ones out of a byte stream.
 * For building, StartFrame writes the header, the caller places the data, and CloseFrame adds the
 * data check and the end byte, in that order. For cutting, Feed collects bytes and Settle delivers
 * a frame once its header check, length and end byte agree.
 */
#include "linksetup/KovFrame.h"

#include <algorithm>
#include <cstring>

#include "common/wire/LinkFrame.h"

namespace kov {

CString FrameText(const BYTE* bytes, int count) {
  CString text;
  for (int i = 0; i < count; ++i) {
    CString one;
    one.Format(L"%02X  ", bytes[i]);
    text += one;
  }
  return text;
}

}  // namespace kov

// Sets the fields that are the same in each frame; bytes 1, 5 and 16 stay zero because the
// builders don't write them.
CKovHelper::CKovHelper() {
  std::memset(m_Frame, 0, sizeof m_Frame);
  m_Frame[0] = klink::kDeviceFrameStart;
  m_Frame[2] = LOBYTE(kov::kModuleAddress);
  m_Frame[3] = HIBYTE(kov::kModuleAddress);
  m_Frame[6] = kov::kFunctionFrame;
  m_Frame[10] = LOBYTE(kov::kModuleAddress);
  m_Frame[11] = HIBYTE(kov::kModuleAddress);
  m_Frame[12] = LOBYTE(kov::kModuleRegister);
  m_Frame[13] = HIBYTE(kov::kModuleRegister);
}

void CKovHelper::StartFrame(int module, int channel, int lengthField) {
  m_Frame[4] = static_cast<BYTE>(module);
  // A BYTE counter, so 255 is followed by 0.
  m_Frame[7] = m_bySequence++;
  m_Frame[8] = static_cast<BYTE>(lengthField);
  m_Frame[9] = static_cast<BYTE>(lengthField >> 8);
  m_Frame[15] = static_cast<BYTE>(channel);
  // Covers bytes 2..13, so it has to follow the module, sequence and length; the channel at 15
  // belongs to the data check.
  m_Frame[14] = klink::Checksum(m_Frame + 2, 12);
}

void CKovHelper::CloseFrame(int dataLength) {
  m_nDataLength = dataLength;
  m_Frame[22] = klink::Checksum(m_Frame + 15, static_cast<std::size_t>(2 + dataLength));
  m_Frame[23] = klink::kDeviceFrameEnd;
}

BOOL CKovHelper::SendKeyCommand(int module, const BYTE* command, int channel) {
  if (channel < kov::kSerialChannels) {
    // Length 7 is the channel, byte 16 and five data bytes; with 15 header bytes, the check and
    // the end byte that makes 24.
    StartFrame(module, channel, 7);
    std::memcpy(m_Frame + 17, command, 5);
    CloseFrame(5);
    m_strFrameText = kov::FrameText(m_Frame, kov::kFrameSize);
  } else {
    StartFrame(module, channel, 4);
    m_Frame[17] = command[2];  // device type
    m_Frame[18] = command[3];  // key code
    CloseFrame(2);
    // Called for its effect: it moves the check and end bytes to 19 and 20 before the text of the
    // 21 bytes is made.
    GetFrame();
    m_strFrameText = kov::FrameText(m_Frame, 21);
  }
  return TRUE;
}

BOOL CKovHelper::SendData(int module, const BYTE* data, int n, int channel) {
  if (n > 5 || n < 0) return FALSE;
  StartFrame(module, channel, n);
  if (n > 0) std::memcpy(m_Frame + 17, data, static_cast<std::size_t>(n));
  CloseFrame(n);
  m_strFrameText = kov::FrameText(m_Frame, kov::kFrameSize);
  return TRUE;
}

const BYTE* CKovHelper::GetFrame() {
  // Both tests are needed: SendData with 2 bytes has length 2, and with 4 bytes has a data length
  // of 4, so neither is taken for the short form. Copying instead of moving lets repeated calls
  // give the same frame.
  if (m_nDataLength == 2 && m_Frame[8] == 4) {  // the short form ends at byte 20
    m_Frame[19] = m_Frame[22];
    m_Frame[20] = m_Frame[23];
  }
  return m_Frame;
}

// ---- the cutter ----

void CKovFrameCutter::Feed(const BYTE* data, std::size_t count, const FrameFn& onFrame) {
  for (std::size_t i = 0; i < count; ++i) {
    if (m_Buffer.empty() && data[i] != klink::kDeviceFrameStart) continue;  // stray byte
    m_Buffer.push_back(data[i]);
    Settle(onFrame);
  }
}

void CKovFrameCutter::DropToNextStart() {
  // The search begins after the current start, so at least one byte goes and Settle's loop can't
  // stand still. Bytes already held are searched again, so a real frame begun inside a false one
  // is kept.
  auto next = std::find(m_Buffer.begin() + 1, m_Buffer.end(), klink::kDeviceFrameStart);
  m_Buffer.erase(m_Buffer.begin(), next);
}

void CKovFrameCutter::Settle(const FrameFn& onFrame) {
  while (m_Buffer.size() >= static_cast<std::size_t>(kov::kHeaderSize)) {
    // 15 header bytes, the length, the check and the end byte: length 7 gives 24.
    const std::size_t total = 17u + (m_Buffer[8] | (m_Buffer[9] << 8));
    if (m_Buffer[14] != klink::Checksum(m_Buffer.data() + 2, 12) || total > kMaxFrame) {
      DropToNextStart();
      continue;
    }
    if (m_Buffer.size() < total) return;
    if (m_Buffer[total - 1] != klink::kDeviceFrameEnd) {
      DropToNextStart();
      continue;
    }
    // Copied out and erased before the callback runs, so the buffer already holds only what
    // follows.
    std::vector<BYTE> frame(m_Buffer.begin(), m_Buffer.begin() + static_cast<std::ptrdiff_t>(total));
    m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<std::ptrdiff_t>(total));
    onFrame(frame);
    // What follows the frame in the buffer starts the next one or is dropped.
    if (!m_Buffer.empty() && m_Buffer[0] != klink::kDeviceFrameStart) DropToNextStart();
  }
}
