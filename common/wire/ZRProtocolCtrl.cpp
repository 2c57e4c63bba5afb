/*
 * Checks received '[' frames and files their data into byte images: registers below 0x400 go to
 * the general image, higher ones to the image of the addressed device. AddDevice must come first,
 * since it fixes the address and unit that CheckFrame compares against and creates the objects
 * that receive data. CheckFrame fills the frame fields that ParseRegisterBlock and
 * StoreStatusBlock then read; a caller using ParseRegisterBlock directly has to set function,
 * second address and register itself. Each image is copied under its own lock.
 */
#include "common/wire/ZRProtocolCtrl.h"

#include <algorithm>
#include <cstring>

#include "common/wire/LinkFrame.h"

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

// make_unique zero-fills the image, so readers see zeros until a block arrives.
CZRDevice::CZRDevice(int imageSize)
    : m_nImageSize(imageSize), m_pImage(std::make_unique<BYTE[]>(static_cast<std::size_t>(imageSize))) {}

CZRDevice::~CZRDevice() = default;

CZRProtocolCtrl::CZRProtocolCtrl() = default;
CZRProtocolCtrl::~CZRProtocolCtrl() = default;

int CZRProtocolCtrl::SlotOfAddress(int index, int otherwise) {
  if (index >= 0 && index <= kLastAddress - kFirstAddress) return index + 1;
  if (index == DEVICE_ADDRESS_KOV - kFirstAddress) return kKovSlot;
  return otherwise;
}

// The subtraction is done in int, so an address below 512 gives a negative index and is rejected
// rather than wrapping: 516 gives index 4 and slot 5, 0 gives index -512 and slot -1.
int CZRProtocolCtrl::SlotOf(WORD address) { return SlotOfAddress(address - kFirstAddress, -1); }

int CZRProtocolCtrl::CreateDevice(int slot) {
  if (slot < 1 || slot >= kSlots || m_pDevice[slot]) return -1;
  std::unique_ptr<CZRDevice> device;
  switch (slot) {
    case 1: device = std::make_unique<CSC>(); break;
    case 2: device = std::make_unique<CPB>(); break;
    case 3: device = std::make_unique<CPD>(); break;
    case 5: device = std::make_unique<CFD>(); break;
    case 7: device = std::make_unique<CAMP>(); break;
    case kKovSlot: device = std::make_unique<CKov>(); break;
    case 14: case 15: return -1;  // addresses 0x020D..0x020F have no kind
    default: device = std::make_unique<CZRLockOnly>(); break;
  }
  m_pDevice[slot] = std::move(device);
  m_bPresent[slot] = 1;
  return 1;
}

void CZRProtocolCtrl::DeleteDevice(int slot) {
  if (slot < 1 || slot >= kSlots) return;
  m_pDevice[slot].reset();
  m_bPresent[slot] = 0;
}

int CZRProtocolCtrl::AddDevice(WORD address, WORD unit) {
  const int slot = SlotOf(address);
  if (slot < 0 || m_bPresent[slot] || CreateDevice(slot) != 1) return 0;
  // Later calls add devices without changing the pair that frames are matched against.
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

// CreateDevice puts only a CKov in this slot, which makes the unchecked cast valid; an empty slot
// gives nullptr.
CKov* CZRProtocolCtrl::GetKov() const { return static_cast<CKov*>(m_pDevice[kKovSlot].get()); }

int CZRProtocolCtrl::CheckFrame(const BYTE* frame, int size) {
  m_wFrameAddress = m_wFrameUnit = m_wCount = m_wAddress2 = m_wRegister = 0;
  m_byFunction = m_bySequence = 0;
  auto word = [&](int at) { return static_cast<WORD>(frame[at] | (frame[at + 1] << 8)); };
  if (!frame || size < 1 || frame[0] != klink::kDeviceFrameStart) return kNoStart;
  // The size test runs first so that word(2) stays inside the frame; the address is recorded even
  // when it does not match.
  if (size < 4 || (m_wFrameAddress = word(2)) != m_wAddress) return kOtherAddress;
  if (size < 6 || (m_wFrameUnit = word(4)) != m_wUnit) return kOtherUnit;
  if (size < 15) return kHeaderCheck;
  m_byFunction = frame[6];
  m_bySequence = frame[7];
  m_wCount = word(8);
  m_wAddress2 = word(10);
  m_wRegister = word(12);
  if (frame[14] != klink::Checksum(frame + 2, 12)) return kHeaderCheck;
  // A count that reaches past the frame cannot be checked: refused.
  if (15 + m_wCount >= size || frame[15 + m_wCount] != klink::Checksum(frame + 15, m_wCount)) return kDataCheck;
  if (m_wRegister < kStatusRegister)
    return ParseRegisterBlock(frame + 15, m_wCount) == kRefused ? static_cast<int>(kRefused) : static_cast<int>(kFrameTaken);
  // A zero second address word means the data belongs to the device the frame itself is addressed
  // to.
  const WORD address = m_wAddress2 ? m_wAddress2 : m_wFrameAddress;
  if (!GetDevice(address)) return kNoDevice;
  // The result is dropped: a frame that passed its checks counts as taken even when its function
  // stores nothing.
  StoreStatusBlock(address, frame + 15, m_wCount);
  return kFrameTaken;
}

int CZRProtocolCtrl::ParseRegisterBlock(const BYTE* data, int length) {
  if (!data || length < 0) length = 0;
  if (m_wRegister < kStatusRegister) {
    const int place = GeneralPlace(m_wRegister);
    if (place == -2) return kRefused;
    if (m_byFunction != kAnswer || place < 0 || length == 0) return kNotStored;
    // Register 385 lands at 357, leaving room for 368 - 357 = 11 bytes; a longer block is cut
    // there.
    const int n = std::min(length, kGeneralImageSize - place);
    CSingleLock lk(&m_csImage, TRUE);
    std::memcpy(m_GeneralImage + place, data, static_cast<std::size_t>(n));
    return kStored;
  }
  return StoreStatusBlock(m_wAddress2, data, length);
}

int CZRProtocolCtrl::StoreStatusBlock(WORD address, const BYTE* data, int length) {
  CZRDevice* device = GetDevice(address);
  if (!device || length <= 0) return kNotStored;
  if (address == DEVICE_ADDRESS_KOV) {  // a module frame: at the start, whatever the function
    const int n = std::min(length, device->ImageSize());
    CSingleLock lk(&device->m_Lock, TRUE);
    std::memcpy(device->Image(), data, static_cast<std::size_t>(n));
    return kStored;
  }
  // Byte k of a status image is register 0x400 + k: the block lands at its register's place.
  if (m_byFunction != kAnswer) return kNotStored;
  switch (address) {
    case 512: case 513: case 514: case 516: break;
    default: return kNotStored;
  }
  // Not negative, since both callers send registers below 0x400 elsewhere. Register 0x40A gives
  // 10, so a 27-byte CFD image takes at most 17 bytes.
  const int at = m_wRegister - kStatusRegister;
  if (at >= device->ImageSize()) return kNotStored;
  const int n = std::min(length, device->ImageSize() - at);
  CSingleLock lk(&device->m_Lock, TRUE);
  std::memcpy(device->Image() + at, data, static_cast<std::size_t>(n));
  return kStored;
}

// Copies the 32 bytes as they are, with no terminator added, so out needs room for all of them.
void CZRProtocolCtrl::GetVersionText(BYTE* out) const {
  if (!out) return;
  CSingleLock lk(&m_csImage, TRUE);
  std::memcpy(out, m_GeneralImage + kVersionAt, kVersionBytes);
}

void CZRProtocolCtrl::ClearVersionText() {
  CSingleLock lk(&m_csImage, TRUE);
  std::memset(m_GeneralImage + kVersionAt, 0, 4);
}
