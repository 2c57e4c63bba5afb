/*
 * Sorts the register blocks of a unit's answers into byte images. The caller sets m_byFunction,
 * m_wAddress2 and m_wRegister first; ParseRegisterBlock then picks the general image or a device's
 * status image from them. A status block is kept only once AddDevice has made the device for its
 * address. The general image is copied under m_csImage, a status image under its device's own
 * lock.
 */
#include "console/link/ZRProtocolCtrl.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr WORD kStatusRegister = 0x400;
constexpr BYTE kAnswer = 0x83;

// Where a general register lands in the general image; -1 for a register the unit answers but
// the image does not keep, -2 for one the unit does not have.
int GeneralPlace(WORD reg) {
  switch (reg) {
    case 0: case 2: case 4: case 8: case 12: case 16: case 20: case 24:
      return reg;
    case 385:
      return 357;
    case 28: case 60: case 61: case 64: case 80: case 96: case 112: case 128: case 144: case 160:
    case 256: case 258: case 384: case 386: case 387: case 390: case 394: case 396:
      return -1;
    default:
      return -2;
  }
}

}  // namespace

CZRDevice::CZRDevice(int imageSize)
    : m_nImageSize(imageSize), m_pImage(std::make_unique<BYTE[]>(static_cast<std::size_t>(imageSize))) {}

CZRDevice::~CZRDevice() = default;

CZRProtocolCtrl::CZRProtocolCtrl() = default;
CZRProtocolCtrl::~CZRProtocolCtrl() = default;

int CZRProtocolCtrl::SlotOf(WORD address) {
  if (address < kFirstAddress || address > kLastAddress) return -1;
  return address - kFirstAddress + 1;
}

int CZRProtocolCtrl::AddDevice(WORD address, WORD unit) {
  const int slot = SlotOf(address);
  // A second call for a filled slot leaves the existing device alone, so pointers from GetDevice
  // stay good.
  if (slot < 0 || m_pDevice[slot]) return 0;
  std::unique_ptr<CZRDevice> device;
  switch (slot) {
    case 1: device = std::make_unique<CSC>(); break;
    case 2: device = std::make_unique<CPB>(); break;
    case 3: device = std::make_unique<CPD>(); break;
    case 5: device = std::make_unique<CFD>(); break;
    default: return 0;
  }
  m_pDevice[slot] = std::move(device);
  m_bPresent[slot] = 1;
  // Both being zero marks that no pair is kept yet.
  if (m_wAddress == 0 && m_wUnit == 0) {
    m_wAddress = address;
    m_wUnit = unit;
  }
  return 1;
}

CZRDevice* CZRProtocolCtrl::GetDevice(WORD address) const {
  const int slot = SlotOf(address);
  return slot < 0 ? nullptr : m_pDevice[slot].get();
}

int CZRProtocolCtrl::ParseRegisterBlock(const BYTE* data, int length) {
  if (!data || length < 0) length = 0;
  if (m_wRegister < kStatusRegister) {
    const int place = GeneralPlace(m_wRegister);
    // Tested before the function byte and length, so an unknown register is refused even with an
    // empty block.
    if (place == -2) return kRefused;
    if (m_byFunction != kAnswer || place < 0 || length == 0) return kNotStored;
    // Register 385 starts at byte 357, so at most 11 of the 368 bytes are left for it.
    const int n = std::min(length, kGeneralImageSize - place);
    CSingleLock lk(&m_csImage, TRUE);
    std::memcpy(m_GeneralImage + place, data, static_cast<std::size_t>(n));
    return kStored;
  }
  // Byte k of a status image is register 0x400 + k: the block lands at its register's place.
  if (m_byFunction != kAnswer || SlotOf(m_wAddress2) < 0) return kNotStored;
  switch (m_wAddress2) {
    case 512: case 513: case 514: case 516: break;
    default: return kNotStored;
  }
  CZRDevice* device = GetDevice(m_wAddress2);
  if (!device || length == 0) return kNotStored;
  const int at = m_wRegister - kStatusRegister;
  // Without this, n could go negative and turn into a huge size in memcpy. For CPB's 24 bytes,
  // register 0x410 gives offset 16 and room for 8; 0x418 is already past the end.
  if (at >= device->ImageSize()) return kNotStored;
  const int n = std::min(length, device->ImageSize() - at);
  CSingleLock lk(&device->m_Lock, TRUE);
  std::memcpy(device->Image() + at, data, static_cast<std::size_t>(n));
  return kStored;
}

void CZRProtocolCtrl::GetVersionText(BYTE* out) const {
  if (!out) return;
  CSingleLock lk(&m_csImage, TRUE);
  // No terminator is added; out must hold 32 bytes.
  std::memcpy(out, m_GeneralImage + kVersionAt, kVersionBytes);
}

void CZRProtocolCtrl::ClearVersionText() {
  CSingleLock lk(&m_csImage, TRUE);
  // Bytes 12 to 39 keep their old contents.
  std::memset(m_GeneralImage + kVersionAt, 0, 4);
}
