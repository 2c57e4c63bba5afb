#include "audioserver/ServerQue.h"

#include <cstring>

namespace orvex {

CQue::~CQue() = default;

int CQue::Push(const _que_item& item) {
  if (item.nLength < 0 || (item.nLength > 0 && !item.pData)) return kRefused;
  CSingleLock lock(&m_csLock, TRUE);
  if (m_nCount + 1 > kSlots) return kRefused;
  Slot& s = m_Slots[m_nPush];
  if (s.nCapacity < item.nLength || !s.pBuffer) {
    int capacity = item.nLength > 0 ? item.nLength : 1;
    s.pBuffer = std::make_unique<BYTE[]>(static_cast<std::size_t>(capacity));
    s.nCapacity = capacity;
  }
  if (item.nLength > 0) std::memcpy(s.pBuffer.get(), item.pData, static_cast<std::size_t>(item.nLength));
  s.nLength = item.nLength;
  s.nTag = item.nTag;
  ++m_nCount;
  m_nPush = (m_nPush + 1) % kSlots;
  return kOk;
}

int CQue::Pop(BYTE* destination, int capacity, int offset, int& length, BYTE& tag) {
  CSingleLock lock(&m_csLock, TRUE);
  if (m_nCount <= 0) return kRefused;
  Slot& s = m_Slots[m_nPop];
  int result = kOk;
  if (!destination || offset < 0 || s.nLength > capacity - offset) {
    result = kTooLong;
  } else {
    if (s.nLength > 0) std::memcpy(destination + offset, s.pBuffer.get(), static_cast<std::size_t>(s.nLength));
    length = s.nLength;
    tag = s.nTag;
  }
  s.nLength = 0;
  --m_nCount;
  m_nPop = (m_nPop + 1) % kSlots;
  return result;
}

void CQue::Clear() {
  CSingleLock lock(&m_csLock, TRUE);
  m_nPush = m_nPop = m_nCount = 0;
  for (auto& s : m_Slots) s.nLength = 0;
}

int CQue::GetCount() const {
  CSingleLock lock(&m_csLock, TRUE);
  return m_nCount;
}

void CQue::SetOpen(bool open) {
  CSingleLock lock(&m_csLock, TRUE);
  m_bOpen = open;
}

bool CQue::IsOpen() const {
  CSingleLock lock(&m_csLock, TRUE);
  return m_bOpen;
}

}  // namespace orvex
