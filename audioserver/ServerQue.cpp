/*
 * Passes byte items between threads through a fixed ring, copying them in on push and out on pop.
 * m_nPop marks the oldest item and m_nPush the slot to fill next; they are equal both when the
 * ring is empty and when it is full, so m_nCount tells the two apart. Pushing ignores the open
 * flag, so a caller has to ask IsOpen itself.
 */
#include "audioserver/ServerQue.h"

#include <cstring>
#include <utility>

namespace orvex {

CQue::~CQue() = default;

void CQue::Fill(Slot& s, const _que_item& item, std::uint32_t key) {
  if (s.nCapacity < item.nLength || !s.pBuffer) {
    int capacity = item.nLength > 0 ? item.nLength : 1;
    s.pBuffer = std::make_unique<BYTE[]>(static_cast<std::size_t>(capacity));
    s.nCapacity = capacity;
  }
  if (item.nLength > 0) std::memcpy(s.pBuffer.get(), item.pData, static_cast<std::size_t>(item.nLength));
  s.nLength = item.nLength;
  s.nTag = item.nTag;
  s.nKey = key;
}

int CQue::Push(const _que_item& item) { return PushLatest(item.pData, item.nLength, item.nTag, 0); }

int CQue::PushLatest(const BYTE* data, int length, BYTE tag, std::uint32_t key) {
  if (length < 0 || (length > 0 && !data)) return kRefused;
  const _que_item item{length, data, tag};
  CSingleLock lock(&m_csLock, TRUE);
  if (key != 0) {
    for (int k = 0, at = m_nPop; k < m_nCount; ++k, at = (at + 1) % kSlots) {
      if (m_Slots[at].nKey != key) continue;
      // The waiting one leaves its place: the items behind it move up one (their buffers with
      // them), and the newer takes the last place, behind everything queued before it.
      for (int next = (at + 1) % kSlots; k + 1 < m_nCount; ++k, at = next, next = (next + 1) % kSlots)
        std::swap(m_Slots[at], m_Slots[next]);
      // The swaps leave `at` on the last waiting slot: with the match in slot 5 and others in 6
      // and 7, those move to 5 and 6, and 7 is refilled. Count and push index stay the same, so
      // this needs no free slot.
      Fill(m_Slots[at], item, key);
      return kReplaced;
    }
  }
  if (m_nCount + 1 > kSlots) return kRefused;
  Fill(m_Slots[m_nPush], item, key);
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
    // length and tag stay untouched, but the item still leaves the ring below, so it cannot block
    // those behind it.
    result = kTooLong;
  } else {
    if (s.nLength > 0) std::memcpy(destination + offset, s.pBuffer.get(), static_cast<std::size_t>(s.nLength));
    length = s.nLength;
    tag = s.nTag;
  }
  s.nLength = 0;
  s.nKey = 0;
  --m_nCount;
  m_nPop = (m_nPop + 1) % kSlots;
  return result;
}

// The open flag keeps its value.
void CQue::Clear() {
  CSingleLock lock(&m_csLock, TRUE);
  m_nPush = m_nPop = m_nCount = 0;
  for (auto& s : m_Slots) {
    s.nLength = 0;
    s.nKey = 0;
  }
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
