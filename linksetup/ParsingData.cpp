/*
 * Turns the raw chunks of the module link into whole frames for the main dialog. PushChunk queues
 * a chunk and signals an event; the receive thread wakes, feeds the queued chunks to the cutter,
 * stores each accepted frame in its slot and calls the dialog's window. The queue, slots, cutter
 * and event live in one block, which Start makes anew and Stop gives up. The mutex guards only the
 * pointer to that block.
 */
#include "linksetup/ParsingData.h"

#include "linksetup/KovMsg.h"
#include "platform/sys/sync.h"
#include "platform/ui/ui.h"

CParsingData g_ParsingData;

CParsingData::Shared::~Shared() {
  que.Clear();
  if (event) ::CloseHandle(event);
}

CParsingData::~CParsingData() { Stop(); }

BOOL CParsingData::Start() {
  Stop();
  auto p = std::make_shared<Shared>();
  p->event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  p->wnd = m_hWnd;
  p->run = true;
  {
    std::lock_guard lk(m_csShared);
    m_p = p;
  }
  if (!p->event || !m_Thread.Start([p] { ReceiveThreadProc(p); }, "kov-receive")) {
    p->run = false;
    return FALSE;
  }
  return TRUE;
}

void CParsingData::Stop() {
  std::shared_ptr<Shared> p;
  {
    std::lock_guard lk(m_csShared);
    // The pointer is taken under the lock but the wait below runs outside it, so PushChunk is not
    // held up and is refused from here on.
    p = std::move(m_p);  // a thread left running still holds its own share
    m_p.reset();
  }
  if (!p) return;
  ksys::StopThread(m_Thread, &p->run, p->event, kStopWaitMs);
  p->wnd = nullptr;
}

int CParsingData::PushChunk(BYTE type, const BYTE* data, int length) {
  std::shared_ptr<Shared> p;
  {
    std::lock_guard lk(m_csShared);
    p = m_p;
  }
  if (!p) return CQue::kRefused;
  const int r = p->que.PushOverwrite(type, length, data);
  ::SetEvent(p->event);
  return r;
}

std::vector<BYTE>& CParsingData::FrameBuffer(int module, int channel) {
  static std::vector<BYTE> none;
  if (!m_p || module < 0 || module >= kov::kModules || channel < 0 || channel >= kov::kChannels) {
    none.clear();
    return none;
  }
  // Module 2, channel 5 lies at 2 + 4 * 5 = 22; the receive thread stores by the same formula.
  return m_p->frames[module + kov::kModules * channel];
}

void CParsingData::ReceiveThreadProc(const std::shared_ptr<Shared>& p) {
  auto chunk = std::make_unique<BYTE[]>(CQue::kMaxLength);
  const CKovFrameCutter::FrameFn onFrame = [&p](const std::vector<BYTE>& f) {
    const int module = f[4] | (f[5] << 8);
    const int channel = f[15];
    if (f[6] == kov::kFunctionAnswer || channel >= kov::kSerialChannels || module >= kov::kModules) return;
    p->frames[module + kov::kModules * channel] = f;
    if (HWND h = p->wnd) ::SendMessage(h, WM_KOV_FRAME, static_cast<WPARAM>(module), channel);
  };
  while (p->run) {
    if (::WaitForSingleObject(p->event, kWakeMs) != WAIT_OBJECT_0) continue;
    int length = 0;
    BYTE type = 0;
    // The event resets itself and several chunks may share one signal, so the queue is emptied on
    // each wake.
    while (p->run && p->que.Pop(chunk.get(), CQue::kMaxLength, length, type)) {
      if (length > 0) p->cutter.Feed(chunk.get(), static_cast<std::size_t>(length), onFrame);
    }
  }
}
