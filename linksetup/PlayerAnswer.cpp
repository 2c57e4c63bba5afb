/*
 * Judges and decodes the answer a source device sends in pieces. JudgeAnswer compares the bytes
 * gathered so far with the length the answer announces, and once it returns Decode,
 * DecodePlayerAnswer spreads the status bytes over the panel's record. Neither keeps state between
 * calls, so the caller holds the buffer and empties it.
 */
#include "linksetup/PlayerAnswer.h"

namespace kov {

namespace {
constexpr std::size_t kShortLimit = 10;  // an answer without a length byte is dropped past this
constexpr std::size_t kLongLimit = 50;   // any other incomplete answer past this
}  // namespace

AnswerStep JudgeAnswer(const std::vector<BYTE>& a) {
  const std::size_t h = a.size();
  const int n = h > 1 ? a[1] : 0xFF;
  if (n == 0 || n == 0xFF) return h > kShortLimit ? AnswerStep::Drop : AnswerStep::Wait;
  // With n = 8 the answer is complete at 10 bytes. The start byte is looked at only here and at n
  // - 1 bytes; at other lengths the size limit alone decides.
  if (static_cast<std::size_t>(n) + 2 == h) return a[0] == kAnswerStart ? AnswerStep::Decode : AnswerStep::Drop;
  if (static_cast<std::size_t>(n) == h + 1) return a[0] == kAnswerStart ? AnswerStep::Wait : AnswerStep::Drop;
  return h > kLongLimit ? AnswerStep::Drop : AnswerStep::Wait;
}

void DecodePlayerAnswer(const std::vector<BYTE>& a, _player_status& status) {
  auto at = [&](std::size_t i) -> int { return i < a.size() ? a[i] : 0xFF; };
  auto bit = [](int v, int b) { return static_cast<BYTE>((v >> b) & 1); };
  BYTE* s = status.b;
  const int a3 = at(3);
  // For example 0x51 gives s[0] = 1, s[1] = 4, s[2] = 0 and s[3] = 1. Class 0x11 below picks its
  // layout by s[1], so this must come first.
  s[0] = static_cast<BYTE>(a3 >> 6);
  s[1] = static_cast<BYTE>((a3 >> 2) & 0x0F);
  s[2] = bit(a3, 1);
  s[3] = bit(a3, 0);
  // The play bits of CD players: repeat (7), random (8), the 2- or 3-bit mode (9), pause (10),
  // play (11) from one status byte, then the 10-bit track number from the next two.
  auto playBits = [&](std::size_t i, int bit7, int bit8, int modeMask) {
    const int v = at(i);
    s[7] = bit(v, bit7);
    s[8] = bit(v, bit8);
    s[9] = static_cast<BYTE>((v >> 2) & modeMask);
    s[10] = bit(v, 1);
    s[11] = bit(v, 0);
    // Bytes 0x01, 0x2C give track 300; if both are missing, the 0xFF filler gives 1023.
    status.SetWord(12, (at(i + 1) & 3) * 256 + at(i + 2));
  };
  switch (at(2)) {
    case 0x10:
      playBits(4, 5, 4, 3);
      break;
    case 0x11:
      if (s[1] == 0) {
        playBits(4, 5, 4, 3);
      } else if (s[1] == 4) {
        s[5] = bit(at(7), 7);
        s[6] = bit(at(7), 6);
        playBits(7, 5, 4, 3);
        if (s[5] == 0) status.SetWord(12, 0);
      } else if (s[1] == 5) {
        s[4] = bit(at(10), 7);
        playBits(10, 5, 4, 3);
        s[14] = static_cast<BYTE>(at(13) & 3);
      }
      break;
    case 0x13:
      playBits(4, 6, 5, 7);
      s[14] = static_cast<BYTE>(at(7));
      s[1] = 1;
      break;
    case 0xF1: {
      const int a4 = at(4);
      // These two are masked without a shift, so a set bit is stored as 8 or 4, not as 1.
      s[10] = static_cast<BYTE>(a4 & 0x08);
      s[11] = static_cast<BYTE>(a4 & 0x04);
      status.SetWord(12, (a4 & 3) * 256 + at(5));
      s[15] = static_cast<BYTE>(a3 & 0x38);
      s[16] = static_cast<BYTE>(a3 & 0x07);
      status.SetWord(17, at(6) * 256 + at(7));
      status.SetWord(19, at(8) * 256 + at(9));
      break;
    }
    default:
      break;
  }
}

}  // namespace kov
