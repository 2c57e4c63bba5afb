#pragma once
// The audio server's own queue between its threads (not the console's send queue): a ring of 100
// slots, each with a buffer of its own that is kept and grows only for a longer item. A push into
// a full ring is refused and the item dropped. An item may carry a key: a newer item of the same
// key removes the one still waiting and goes in at the tail, so that a client's queue keeps only
// the latest of each state and everything in the order it was sent. An open flag tells the relays
// whether a client's queue takes datagrams. One re-entrant lock guards everything; a caller may
// hold it around several calls.
#include <cstdint>
#include <memory>

#include "platform/base/types.h"
#include "platform/sys/sync.h"

namespace orvex {

// Tags of queued items.
constexpr BYTE TAG_DATAGRAM = 0;
constexpr BYTE SERIAL_FRAME_CONTROLLER = 1;  // a 'Z' controller frame
constexpr BYTE SERIAL_FRAME_DEVICE = 3;      // a '[' device register frame

// One item as it is handed to Push.
struct _que_item {
  int nLength = 0;
  const BYTE* pData = nullptr;
  BYTE nTag = 0;
};

class CQue {
 public:
  static constexpr int kSlots = 100;
  static constexpr int kOk = 0;
  static constexpr int kReplaced = 1;  // PushLatest: the item took the place of its key's
  static constexpr int kRefused = -3;  // Push: full (or no item); Pop: empty
  static constexpr int kTooLong = -4;  // Pop: the item does not fit the destination; it is dropped

  CQue() = default;
  ~CQue();
  CQue(const CQue&) = delete;
  CQue& operator=(const CQue&) = delete;

  // Copies the item into the slot at the push index; kRefused (item dropped) when 100 items wait
  // or the item has a negative length or no bytes.
  int Push(const _que_item& item);
  int Push(const BYTE* data, int length, BYTE tag) { return Push(_que_item{length, data, tag}); }
  // With key 0, Push. Otherwise an item of the same key that still waits is removed and this one
  // goes in at the tail (kReplaced, also in a full ring); without one, Push with the key.
  int PushLatest(const BYTE* data, int length, BYTE tag, std::uint32_t key);
  // Copies the oldest item to destination + offset (capacity counts from destination) and gives
  // its length and tag; kRefused when the ring is empty.
  int Pop(BYTE* destination, int capacity, int offset, int& length, BYTE& tag);
  // Empties the ring; the slot buffers are kept.
  void Clear();
  int GetCount() const;

  void SetOpen(bool open);
  bool IsOpen() const;

  // The queue's lock, for a caller that holds it around several calls.
  CCriticalSection& Lock() { return m_csLock; }

 private:
  struct Slot {
    int nLength = 0;
    std::unique_ptr<BYTE[]> pBuffer;
    int nCapacity = 0;
    BYTE nTag = 0;
    std::uint32_t nKey = 0;  // 0: no key
  };
  // Copies the item into slot s, growing its buffer when needed.
  static void Fill(Slot& s, const _que_item& item, std::uint32_t key);
  mutable CCriticalSection m_csLock;
  Slot m_Slots[kSlots];
  int m_nPush = 0;
  int m_nPop = 0;
  int m_nCount = 0;
  bool m_bOpen = false;
};

}  // namespace orvex
