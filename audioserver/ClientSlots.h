#pragma once
// The RemoteLink client slots as the local link relays use them: six slots under one lock, each
// with its used flag, the logged-in user ID and peer address (narrow texts), the queue of
// datagrams waiting for that client and the count of those it refused; and the AudioLink slot of
// the microphone client. The sessions that fill the slots belong to the RemoteLink and AudioLink
// servers; until they run, every slot stays unused. The table is shared (the view and every link thread hold it), so that a thread
// left running after a stop still has it; it is read and written only under its locks.
#include <memory>
#include <string>

#include "audioserver/LinkPackets.h"
#include "audioserver/ServerQue.h"
#include "platform/sys/sync.h"

namespace orvex {

class DropCount;

struct _client_slot {
  int bUsed = 0;
  int bActive = 0;
  std::string strUserId;   // at most 39 bytes
  std::string strAddress;  // "%d.%d.%d.%d"
  std::shared_ptr<CQue> pSendQue;
  std::shared_ptr<DropCount> pDrops;  // what pSendQue refused, logged once per burst
  // The session holding the slot: its thread gives back only a slot that is still its own.
  const void* pOwner = nullptr;
};

struct CClientTable {
  CCriticalSection csLock;  // taken before a slot queue's lock
  _client_slot slots[kClientCount];
  // The AudioLink slot (the microphone client, at most one), under a lock of its own.
  CCriticalSection csAudioLock;
  _client_slot audio;
};

}  // namespace orvex
