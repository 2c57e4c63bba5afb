#pragma once
// The protocol objects of the '[' device frames: one CZRProtocolCtrl per unit, holding the
// unit's general register image and, per device slot, a device object with the unit's status
// image (registers 0x400 and up). The console keeps one per monitored field unit (its monitor
// dialogs read the images, the link's receiver writes them from the units' answers); the link
// module setup tool keeps one with the module device (CKov) and checks every module frame with
// CheckFrame.
#include <memory>

#include "platform/base/types.h"
#include "platform/sys/sync.h"

// Device addresses on the unit bus.
constexpr WORD DEVICE_ADDRESS_SC = 512;
constexpr WORD DEVICE_ADDRESS_PB = 513;
constexpr WORD DEVICE_ADDRESS_PD = 514;
constexpr WORD DEVICE_ADDRESS_AFD = 516;
constexpr WORD DEVICE_ADDRESS_KOV = 0x0210;  // the setup tool's link module

// One unit's status image: byte k is register 0x400 + k. Whoever writes or reads an image takes its
// lock (the console's link thread writes, the monitor dialogs read).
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

class CAMP : public CZRDevice {
 public:
  static constexpr int kImageSize = 44;
  CAMP() : CZRDevice(kImageSize) {}
};

// Kinds of unit that keep no data: the object and its lock only.
class CZRLockOnly : public CZRDevice {
 public:
  CZRLockOnly() : CZRDevice(0) {}
};

// The source device status the setup tool decodes from a device's answer: bytes 0..11 single
// values, 12-13 a 16-bit value (low byte first), 14, 15 and 16 single values, 17-18 and 19-20
// 16-bit values (low byte first).
struct _player_status {
  static constexpr int kSize = 21;
  BYTE b[kSize] = {};
  WORD Word(int at) const { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }
  void SetWord(int at, unsigned v) {
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
  }
};

// The link module of the setup tool: every module frame's data lands at the start of its image
// (channel, one byte, then up to five bytes of a device's answer), whatever the function.
class CKov : public CZRDevice {
 public:
  static constexpr int kImageSize = 22;
  CKov() : CZRDevice(kImageSize) {}
  _player_status m_Status;
};

class CZRProtocolCtrl {
 public:
  static constexpr int kGeneralImageSize = 368;
  static constexpr WORD kFirstAddress = 512;
  static constexpr WORD kLastAddress = 524;
  static constexpr int kKovSlot = 16;
  static constexpr int kSlots = kKovSlot + 1;  // slots 1..13 and 16

  CZRProtocolCtrl();
  virtual ~CZRProtocolCtrl();
  CZRProtocolCtrl(const CZRProtocolCtrl&) = delete;
  CZRProtocolCtrl& operator=(const CZRProtocolCtrl&) = delete;

  // Creates the device object of the address's slot (slot = address - 512 + 1 for 512..524:
  // 1 CSC, 2 CPB, 3 CPD, 5 CFD, 7 CAMP, the others keep no data; 16 CKov for 0x0210). 1 when
  // created; 0 when the address has no slot or the slot already has one. The first address and
  // unit given are kept.
  int AddDevice(WORD address, WORD unit);
  // The device object of an address; nullptr when none.
  CZRDevice* GetDevice(WORD address) const;
  CKov* GetKov() const;
  // The slot of an address (1..13, 16), -1 when it has none.
  static int SlotOf(WORD address);
  // The slot of index = address - 512: 0..12 give 1..13, 16 gives 16, anything else `otherwise`.
  static int SlotOfAddress(int index, int otherwise);
  // 1 after creating the slot's object; -1 when it exists already or the slot has no kind.
  int CreateDevice(int slot);
  void DeleteDevice(int slot);

  // Checks a received '[' frame of `size` bytes (multi-byte fields low byte first) against the
  // first address (bytes 2-3) and unit (bytes 4-5), the header check byte 14 and the data check
  // byte after the count bytes from byte 15, and stores its data. Results: 1 no '[', 2 another
  // address, 3 another unit, 4 header check, 5 data check (also when the count reaches past the
  // frame); else 0 when taken, 2 for a general register the unit does not have, -1 when the
  // frame's kind has no object here.
  int CheckFrame(const BYTE* frame, int size);
  enum { kFrameTaken = 0, kNoStart = 1, kOtherAddress = 2, kOtherUnit = 3, kHeaderCheck = 4, kDataCheck = 5,
         kNoDevice = -1 };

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
  WORD m_wUnit = 0;      // unit number (the console's are 1-based; the setup tool's the module)
  BYTE m_byFunction = 0;     // of the last answer handed to the parser
  WORD m_wAddress2 = 0;      // second address word of the last answer
  WORD m_wRegister = 0;      // register of the last answer
  // The other fields of the last frame CheckFrame examined (cleared at each check).
  WORD m_wFrameAddress = 0;
  WORD m_wFrameUnit = 0;
  BYTE m_bySequence = 0;
  WORD m_wCount = 0;
  // General registers: 0, 2, 4, 8, 12, 16, 20 and 24 at their own byte, 385 at byte 357; the
  // version text (register 8) is bytes 8..39.
  BYTE m_GeneralImage[kGeneralImageSize] = {};
  std::unique_ptr<CZRDevice> m_pDevice[kSlots];
  BYTE m_bPresent[kSlots] = {};
  // Guards the general image between the receiver that writes it and the windows that read it.
  mutable CCriticalSection m_csImage;

 private:
  int StoreStatusBlock(WORD address, const BYTE* data, int length);
};
