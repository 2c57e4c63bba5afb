#pragma once
// The send queue: a ring of 100 slots, each a type byte, a length and a buffer of its own that is
// kept for reuse. One lock guards slots, indexes and count. The type byte of a queued controller
// frame is its sequence byte; the queue gives it no meaning.
//
// A push into a full ring is refused and the ring left as it was, so that no waiting frame is
// lost without its sender knowing. The setup tool's receive queue pushes with PushOverwrite
// instead: a full ring gives up its oldest chunk and says so.
#include <memory>
#include <mutex>

#include "platform/base/types.h"

class CQue {
 public:
  static constexpr int kSlots = 100;
  static constexpr int kMaxLength = 2048;  // no frame of the link is longer
  static constexpr BYTE kPoppedType = 0xFF;

  // Push results.
  static constexpr int kPushed = 0;
  static constexpr int kFull = 1;      // 100 frames wait: refused
  static constexpr int kRefused = 2;   // empty, missing or longer than kMaxLength: refused
  static constexpr int kOverflow = 1;  // PushOverwrite: stored, the oldest waiting item gave way

  CQue() = default;
  virtual ~CQue();
  CQue(const CQue&) = delete;
  CQue& operator=(const CQue&) = delete;

  // Copies the frame into the slot at the push index (reusing its buffer when large enough).
  // countBefore (optional) gets the count before the push, taken under the same lock.
  int Push(BYTE type, int length, const BYTE* bytes, int* countBefore = nullptr);
  // The same, but a full ring drops its oldest item for the new one (kOverflow); the count stays
  // at kSlots.
  int PushOverwrite(BYTE type, int length, const BYTE* bytes);
  // Takes the oldest frame, atomically with the test that one waits: copies it into buffer
  // (capacity bytes; a longer frame is cut) and returns true with its length and type; false,
  // with nothing taken, when the ring is empty. The slot keeps its buffer, with length 0 and type
  // 0xFF.
  bool Pop(BYTE* buffer, int capacity, int& length, BYTE& type);
  // Frees every slot buffer and empties the ring.
  void Clear();
  int GetCount() const;

 private:
  void Store(BYTE type, int length, const BYTE* bytes);
  struct Slot {
    BYTE type = kPoppedType;
    int length = 0;
    std::unique_ptr<BYTE[]> buffer;
    int capacity = 0;
  };
  mutable std::mutex m_Lock;
  Slot m_Slots[kSlots];
  int m_nPush = 0;
  int m_nPop = 0;
  int m_nCount = 0;
};
