#pragma once
// The key command builder of a device panel: (key index, disc kind, device type) becomes the
// five-byte _source_key_cmd DVID 0xFE, DATA 0x03, device type, key code, 8-bit sum of the four,
// by the key table of the device's model. An index a table does not list gives the key code
// 0xFF.
#include "platform/base/types.h"

// Device kind codes (also the panels' control ids and the kinds of Config.csv).
constexpr int KOV_KIND_NONE = 6;
constexpr int KOV_KIND_TUNER = 0x0B;
constexpr int KOV_KIND_CDK1 = 0x10;
constexpr int KOV_KIND_CDK2 = 0x11;
constexpr int KOV_KIND_CDK3 = 0x13;
constexpr int KOV_KIND_CDK4 = 0x3B;
constexpr int KOV_KIND_DECK = 0xF2;
constexpr int KOV_KIND_DECK_B = 0xF3;
constexpr int KOV_KIND_USER = 0xF4;

class CCDK1Protocol {
 public:
  BYTE KeyCode(int index) const;
};
class CCDK2Protocol {
 public:
  BYTE KeyCode(int index, int discKind) const;  // disc kinds 0..2; any other gives 0xFF
};
class CCDK3Protocol {
 public:
  BYTE KeyCode(int index) const;
};
class CCDK4Protocol {
 public:
  BYTE KeyCode(int index, int discKind) const;
};
class CTunerProtocol {
 public:
  BYTE KeyCode(int index) const;
};
class CDeckProtocol {
 public:
  BYTE KeyCode(int index) const;
};

class CCDHelper {
 public:
  CCDHelper() = default;

  // Builds the command of a known device type (TRUE, also when the key code is 0xFF); for
  // another type shows "Unknown Device!" and returns FALSE, the last command kept. A CD-K2 with
  // a disc kind other than 0..2 shows "CDK2_no_info_protocol" (except for index 31).
  BOOL MakeKeyCommand(int keyIndex, int discKind, int deviceType);

  CCDK1Protocol m_CDK1;
  CCDK2Protocol m_CDK2;
  CCDK3Protocol m_CDK3;
  CCDK4Protocol m_CDK4;
  CTunerProtocol m_Tuner;
  CDeckProtocol m_Deck;
  BYTE m_byDeviceType = 0xFF;
  BYTE m_byDVID = 0xFE;
  BYTE m_byDATA = 0x03;
  BYTE m_byKeyCode = 0xFF;
  BYTE m_bySum = 0xFF;
  BYTE m_Command[5] = {};
};
