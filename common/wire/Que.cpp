/*
 * Keeps byte blocks in arrival order in a fixed ring. Both pushes check their input under the lock
 * and leave the copying to Store; Pop takes from the other end. The push index stays equal to the
 * pop index plus the count, modulo kSlots, so equal indexes mean empty or full and the count tells
 * which.
 */
#include "common/wire/Que.h"

#include <algorithm>
#include <cstring>

CQue::~CQue() = default;

int CQue::Push(BYTE type, int length, const BYTE* bytes, int* countBefore) {
  std::lock_guard lk(m_Lock);
  if (countBefore) *countBefore = m_nCount;
  if (!bytes || length <= 0 || length > kMaxLength) return kRefused;
  if (m_nCount >= kSlots) return kFull;
  Store(type, length, bytes);
  return kPushed;
}

int CQue::PushOverwrite(BYTE type, int length, const BYTE* bytes) {
  std::lock_guard lk(m_Lock);
  if (!bytes || length <= 0 || length > kMaxLength) return kRefused;
  const bool full = m_nCount >= kSlots;
  // In a full ring both indexes name one slot, so the pop index must move on before Store: at 7,
  // the new item fills slot 7 and slot 8 becomes the oldest.
  if (full) {  // the oldest waiting item gives way
    m_Slots[m_nPop].length = 0;
    m_Slots[m_nPop].type = kPoppedType;
    m_nPop = (m_nPop + 1) % kSlots;
    --m_nCount;
  }
  Store(type, length, bytes);
  return full ? kOverflow : kPushed;
}

// The caller already holds m_Lock, which must not be locked twice, and has checked the length and
// ensured a free slot.
void CQue::Store(BYTE type, int length, const BYTE* bytes) {
  Slot& s = m_Slots[m_nPush];
  if (s.capacity < length) {
    s.buffer = std::make_unique<BYTE[]>(static_cast<std::size_t>(length));
    s.capacity = length;
  }
  std::memcpy(s.buffer.get(), bytes, static_cast<std::size_t>(length));
  s.length = length;
  s.type = type;
  ++m_nCount;
  m_nPush = (m_nPush + 1) % kSlots;
}

bool CQue::Pop(BYTE* buffer, int capacity, int& length, BYTE& type) {
  std::lock_guard lk(m_Lock);
  length = 0;
  type = kPoppedType;
  if (m_nCount < 1) return false;
  Slot& s = m_Slots[m_nPop];
  // A negative capacity counts as 0; the slot is still released, so bytes that did not fit are
  // lost.
  const int n = std::min(s.length, std::max(capacity, 0));
  if (n > 0 && buffer) std::memcpy(buffer, s.buffer.get(), static_cast<std::size_t>(n));
  length = n;
  type = s.type;
  s.length = 0;
  s.type = kPoppedType;
  m_nCount = std::max(m_nCount - 1, 0);
  m_nPop = (m_nPop + 1) % kSlots;
  return true;
}

void CQue::Clear() {
  std::lock_guard lk(m_Lock);
  for (Slot& s : m_Slots) s = Slot{};
  m_nPush = m_nPop = m_nCount = 0;
}

int CQue::GetCount() const {
  std::lock_guard lk(m_Lock);
  return m_nCount;
}
