#pragma once
// The receive side of the module link: chunks the port's watch thread received wait in a queue;
// the receive thread cuts them into module frames and hands each frame of a serial channel of
// modules 0..3 that is not an answer (function 0x83) to the main dialog: into the frame buffer
// of its module and channel, then WM_KOV_FRAME sent (synchronously) to the dialog, which reads
// and empties that buffer while the thread waits.
//
// What the thread uses is held by the thread too, so a thread that Stop had to leave running
// never touches freed memory; a later Start gets fresh buffers.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "common/wire/Que.h"
#include "linksetup/KovFrame.h"
#include "platform/sys/thread.h"
#include "platform/ui/winuser.h"

class CParsingData {
 public:
  static constexpr DWORD kWakeMs = 200;
  static constexpr DWORD kStopWaitMs = 1000;

  CParsingData() = default;
  ~CParsingData();
  CParsingData(const CParsingData&) = delete;
  CParsingData& operator=(const CParsingData&) = delete;

  // Empty buffers, a new queue and event, the thread started; FALSE when it could not start.
  BOOL Start();
  // Ends the thread (waiting up to 1 s), then empties the queue and the buffers.
  void Stop();
  // From the port's watch thread: a received chunk with its rolling number; wakes the thread.
  // CQue::kOverflow when the oldest waiting chunk gave way.
  int PushChunk(BYTE type, const BYTE* data, int length);
  // The frame waiting for (module, channel); the main dialog empties it during WM_KOV_FRAME.
  std::vector<BYTE>& FrameBuffer(int module, int channel);
  BOOL IsRunning() const { return m_p && m_p->run; }

  // The main dialog's window, set before Start.
  HWND m_hWnd = nullptr;

 private:
  struct Shared {
    CQue que;
    std::vector<BYTE> frames[kov::kModules * kov::kChannels];
    CKovFrameCutter cutter;
    HANDLE event = nullptr;
    std::atomic<bool> run{false};
    std::atomic<HWND> wnd{nullptr};
    ~Shared();
  };
  static void ReceiveThreadProc(const std::shared_ptr<Shared>& p);
  // Set and cleared on the user-interface thread, copied by the port's watch thread (PushChunk).
  mutable std::mutex m_csShared;
  std::shared_ptr<Shared> m_p;
  ksys::Thread m_Thread;
};

extern CParsingData g_ParsingData;
