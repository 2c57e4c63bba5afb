/*
 * Turns a key index into a key code for one device model and packs the code into a five-byte
 * command. MakeKeyCommand picks the model by device type, and that model's KeyCode does the
 * lookup. Digit keys share one formula where the model has a keypad, and the other keys come from
 * short tables. CD-K2 and CD-K4 first choose one of three pages by disc kind, so the same index
 * can give different codes. 0xFF means no code and still goes into the command.
 */
#include "linksetup/CDHelper.h"

#include "platform/ui/ui.h"

namespace {

constexpr BYTE kNone = 0xFF;

// Indexes 5..13 are the digits 1..9 (codes 0x11..0x19) and 14 the digit 0 (0x10) on every table
// that has a keypad.
bool Digit(int index, BYTE& code) {
  if (index >= 5 && index <= 13) {
    // Index 7 gives 0x11 + 2 = 0x13, the digit 3. When the function returns false, code is left as
    // the caller set it.
    code = static_cast<BYTE>(0x11 + index - 5);
    return true;
  }
  if (index == 14) {
    code = 0x10;
    return true;
  }
  return false;
}

struct Pair {
  int index;
  BYTE code;
};

template <std::size_t N>
BYTE Find(const Pair (&table)[N], int index) {
  for (const Pair& p : table)
    if (p.index == index) return p.code;
  return kNone;
}

// One page of CD-K2 / CD-K4: indexes 0..4 and 20..23 by column, then the page's extras.
struct CdPage {
  BYTE head[5];  // 0..4
  BYTE tail[4];  // 20..23
  int last;      // the page's last index
};

// The range test comes first, so a negative index never reaches head[index]. The extras arrive as
// pointer and count because their number differs by page. On the CD-K4's third page, index 50 is
// no digit and lies past 23, so the extras give 0xF3.
BYTE PageCode(const CdPage& page, int index, const Pair* extra, std::size_t extras) {
  if (index < 0 || index > page.last) return kNone;
  BYTE code = kNone;
  if (Digit(index, code)) return code;
  if (index <= 4) return page.head[index];
  if (index >= 20 && index <= 23) return page.tail[index - 20];
  for (std::size_t i = 0; i < extras; ++i)
    if (extra[i].index == index) return extra[i].code;
  return kNone;
}

constexpr CdPage kK2[3] = {{{0x20, 0x21, 0x22, 0x28, 0x29}, {0x25, 0x2D, 0x26, 0x2E}, 32},
                           {{0xC0, 0xC1, 0xC2, 0xC8, 0xC9}, {0xC5, 0xCD, 0xC6, 0xCE}, 33},
                           {{0xE0, 0xE1, 0xE2, 0xE9, 0xEA}, {0xE6, 0xED, 0xE7, 0xEE}, 31}};
// The last index of a page must reach its highest extra, or PageCode rejects that key before
// searching the extras.
constexpr CdPage kK4[3] = {{{0x20, 0x21, 0x22, 0x28, 0x29}, {0x2F, 0x2D, 0x30, 0x2E}, 32},
                           {{0xC0, 0xC1, 0xC2, 0xC8, 0xC9}, {0xCF, 0xCD, 0xD0, 0xCE}, 33},
                           {{0xE0, 0xE1, 0xE2, 0xE9, 0xEA}, {0xEF, 0xED, 0xF0, 0xEE}, 53}};
// Extras 32, 33 and 31 are the keys the panel's disc kind button sends on pages 0, 1 and 2, each
// listed on its own page only.
constexpr Pair kPage0Extra[] = {{32, 0x07}};
constexpr Pair kPage1Extra[] = {{33, 0x08}};
constexpr Pair kK2Page2Extra[] = {{31, 0x03}};
constexpr Pair kK4Page2Extra[] = {{31, 0x03}, {48, 0xF1}, {49, 0xF2}, {50, 0xF3}, {51, 0xF4}, {52, 0xF5}, {53, 0xF6}};

BYTE CdPageCode(const CdPage (&pages)[3], const Pair* page2, std::size_t page2Count, int index, int discKind) {
  switch (discKind) {
    case 0: return PageCode(pages[0], index, kPage0Extra, 1);
    case 1: return PageCode(pages[1], index, kPage1Extra, 1);
    case 2: return PageCode(pages[2], index, page2, page2Count);
    default: return kNone;
  }
}

}  // namespace

BYTE CCDK1Protocol::KeyCode(int index) const {
  static constexpr Pair kTable[] = {{0, 0x20}, {1, 0x21}, {2, 0x22}, {3, 0x28}, {4, 0x29},
                                    {20, 0x25}, {21, 0x2D}, {22, 0x26}, {23, 0x2E}};
  BYTE code = kNone;
  if (index < 0 || index > 23) return kNone;
  return Digit(index, code) ? code : Find(kTable, index);
}

BYTE CCDK3Protocol::KeyCode(int index) const {
  // Indexes 15 and 47 share code 0x4A. Gaps such as 16..19 pass the range test and end as 0xFF in
  // Find.
  static constexpr Pair kTable[] = {{0, 0x40},  {1, 0x41},  {2, 0x42},  {3, 0x48},  {4, 0x49},  {15, 0x4A},
                                    {20, 0x45}, {21, 0x4D}, {22, 0x46}, {23, 0x4E}, {45, 0x01}, {46, 0x02},
                                    {47, 0x4A}};
  BYTE code = kNone;
  if (index < 0 || index > 47) return kNone;
  return Digit(index, code) ? code : Find(kTable, index);
}

BYTE CCDK2Protocol::KeyCode(int index, int discKind) const {
  return CdPageCode(kK2, kK2Page2Extra, 1, index, discKind);
}

BYTE CCDK4Protocol::KeyCode(int index, int discKind) const {
  return CdPageCode(kK4, kK4Page2Extra, sizeof kK4Page2Extra / sizeof kK4Page2Extra[0], index, discKind);
}

BYTE CTunerProtocol::KeyCode(int index) const {
  static constexpr Pair kTable[] = {{19, 0x67}, {24, 0x60}, {25, 0x61}, {26, 0x62}, {27, 0x63}, {29, 0x65}, {30, 0x66},
                                    {34, 0x68}, {35, 0x69}, {36, 0x6A}, {37, 0x6B}, {38, 0x6C}};
  BYTE code = kNone;
  if (index < 5 || index > 38) return kNone;
  return Digit(index, code) ? code : Find(kTable, index);
}

// Digit is not tried here, so indexes 5..14 give 0xFF on a deck.
BYTE CDeckProtocol::KeyCode(int index) const {
  static constexpr Pair kTable[] = {{0, 0x35}, {1, 0x36}, {20, 0x34}, {22, 0x32}};
  if (index < 0 || index > 22) return kNone;
  return Find(kTable, index);
}

BOOL CCDHelper::MakeKeyCommand(int keyIndex, int discKind, int deviceType) {
  BYTE code = kNone;
  switch (deviceType) {
    case KOV_KIND_CDK1: code = m_CDK1.KeyCode(keyIndex); break;
    case KOV_KIND_CDK2:
      if (discKind < 0 || discKind > 2) {
        if (keyIndex != 31) ::AfxMessageBox(L"CDK2_no_info_protocol");
      } else {
        code = m_CDK2.KeyCode(keyIndex, discKind);
      }
      break;
    case KOV_KIND_CDK3: code = m_CDK3.KeyCode(keyIndex); break;
    case KOV_KIND_CDK4: code = m_CDK4.KeyCode(keyIndex, discKind); break;
    case KOV_KIND_TUNER: code = m_Tuner.KeyCode(keyIndex); break;
    case KOV_KIND_DECK:
    case KOV_KIND_DECK_B: code = m_Deck.KeyCode(keyIndex); break;
    default:
      ::AfxMessageBox(L"Unknown Device!");
      return FALSE;
  }
  // A CD-K4 announces itself as a CD-K2.
  m_byDeviceType = static_cast<BYTE>(deviceType == KOV_KIND_CDK4 ? KOV_KIND_CDK2 : deviceType);
  m_byKeyCode = code;
  // The sum keeps the low 8 bits and covers the announced type, so it must follow that assignment.
  // Key 0 of a CD-K1 gives 0xFE + 0x03 + 0x10 + 0x20 = 0x131, stored as 0x31.
  m_bySum = static_cast<BYTE>(m_byDVID + m_byDATA + m_byDeviceType + m_byKeyCode);
  m_Command[0] = m_byDVID;
  m_Command[1] = m_byDATA;
  m_Command[2] = m_byDeviceType;
  m_Command[3] = m_byKeyCode;
  m_Command[4] = m_bySum;
  return TRUE;
}
