#include "console/link/ZRProtocolCtrl.h"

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
