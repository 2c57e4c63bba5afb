#pragma once
// The protocol objects of the monitored field units: one CZRProtocolCtrl per unit, holding the
// unit's general register image and, per device slot, a device object with the unit's status
// image (registers 0x400 and up). The monitor dialogs read the images; the link's receiver
// writes them from the units' answers.
#include <memory>

#include "platform/base/types.h"
#include "platform/sys/sync.h"

// Device addresses on the unit bus.
constexpr WORD DEVICE_ADDRESS_SC = 512;
constexpr WORD DEVICE_ADDRESS_PB = 513;
constexpr WORD DEVICE_ADDRESS_PD = 514;
constexpr WORD DEVICE_ADDRESS_AFD = 516;

// One unit's status image: byte k is register 0x400 + k. The lock is there for those who want
// it; the console writes and reads the images without taking it.
class CZRDevice {
 public:
  virtual ~CZRDevice();
  CZRDevice(const CZRDevice&) = delete;
  CZRDevice& operator=(const CZRDevice&) = delete;

  int ImageSize() const { return m_nImageSize; }
  BYTE* Image() { return m_pImage.get(); }
  const BYTE* Image() const { return m_pImage.get(); }

  CCriticalSection m_Lock;

 protected:
  explicit CZRDevice(int imageSize);

 private:
  int m_nImageSize;
  std::unique_ptr<BYTE[]> m_pImage;
};

class CPD : public CZRDevice {
 public:
  static constexpr int kImageSize = 30;
  CPD() : CZRDevice(kImageSize) {}
};

class CPB : public CZRDevice {
 public:
  static constexpr int kImageSize = 24;
  CPB() : CZRDevice(kImageSize) {}
};

class CSC : public CZRDevice {
 public:
  static constexpr int kImageSize = 89;
  CSC() : CZRDevice(kImageSize) {}
};

class CFD : public CZRDevice {
 public:
  static constexpr int kImageSize = 27;
  CFD() : CZRDevice(kImageSize) {}
};

class CZRProtocolCtrl {
 public:
  static constexpr int kGeneralImageSize = 368;
  static constexpr WORD kFirstAddress = 512;
  static constexpr WORD kLastAddress = 524;
  static constexpr int kSlots = kLastAddress - kFirstAddress + 2;  // slots 1..13

  CZRProtocolCtrl();
  virtual ~CZRProtocolCtrl();
  CZRProtocolCtrl(const CZRProtocolCtrl&) = delete;
  CZRProtocolCtrl& operator=(const CZRProtocolCtrl&) = delete;

  // Creates the device object of the address's slot (slot = address - 512 + 1: 1 CSC, 2 CPB,
  // 3 CPD, 5 CFD). 1 when created; 0 when the address is outside 512..524, the slot already has
  // one or the slot has no device class. The first address and unit given are kept.
  int AddDevice(WORD address, WORD unit);
  // The device object of an address; nullptr when none.
  CZRDevice* GetDevice(WORD address) const;
  static int SlotOf(WORD address);

  // Stores the register block of an answer (function byte, second address word and register
  // already stored above) in the images: a general register below 0x400 at its place in the
  // general image, a status register in the status image of the second address word's device,
  // each cut at the end of its image. Only answers (function 0x83) are stored. 1 when stored,
  // 0 when nothing was stored, 2 for a general register the unit does not have.
  int ParseRegisterBlock(const BYTE* data, int length);
  enum { kStored = 1, kNotStored = 0, kRefused = 2 };
  static constexpr int kVersionAt = 8, kVersionBytes = 32;
  // The version text (register 8): 32 bytes copied out whole, under the image lock.
  void GetVersionText(BYTE* out) const;
  // Clears the first four bytes of the version text, so that a later listing shows only fresh
  // answers.
  void ClearVersionText();

  WORD m_wAddress = 0;   // device address
  WORD m_wUnit = 0;      // unit number, 1-based
  BYTE m_byFunction = 0;     // of the last answer handed to the parser
  WORD m_wAddress2 = 0;      // second address word of the last answer
  WORD m_wRegister = 0;      // register of the last answer
  // General registers: 0, 2, 4, 8, 12, 16, 20 and 24 at their own byte, 385 at byte 357; the
  // version text (register 8) is bytes 8..39.
  BYTE m_GeneralImage[kGeneralImageSize] = {};
  std::unique_ptr<CZRDevice> m_pDevice[kSlots];
  BYTE m_bPresent[kSlots] = {};
  // Guards the general image between the receiver that writes it and the windows that read it.
  mutable CCriticalSection m_csImage;
};
