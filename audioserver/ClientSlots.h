#pragma once
// The RemoteLink client slots as the local link relays use them: six slots under one lock, each
// with its used flag, the logged-in user ID and peer address (narrow texts) and the queue of
// datagrams waiting for that client; and the AudioLink slot of the microphone client. The sessions that fill the slots belong to the RemoteLink
// server; until it runs, every slot stays unused.
#include <memory>
#include <string>

#include "audioserver/LinkPackets.h"
#include "audioserver/ServerQue.h"
#include "platform/sys/sync.h"

namespace orvex {

struct _client_slot {
  int bUsed = 0;
  int bActive = 0;
  std::string strUserId;   // at most 39 bytes
  std::string strAddress;  // "%d.%d.%d.%d"
  std::shared_ptr<CQue> pSendQue;
};

struct CClientTable {
  CCriticalSection csLock;  // taken before a slot queue's lock
  _client_slot slots[kClientCount];
  // The AudioLink slot (the microphone client, at most one), under a lock of its own.
  CCriticalSection csAudioLock;
  _client_slot audio;
};

}  // namespace orvex
