#pragma once
// What the files of the window core share: the window table, the input state, the calling
// thread's state and the few helpers more than one of them calls. Private to core.cpp,
// lifetime.cpp, placement.cpp, focus.cpp, input.cpp, defproc.cpp, queue.cpp, pump.cpp and timer.cpp.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/internal.h"
#include "platform/ui/uihost.h"
#include "platform/ui/wnd.h"

namespace kui::detail {

// ---- the window table (core.cpp) ----------------------------------------------------------------
std::recursive_mutex& TreeMu();
std::unordered_map<std::uintptr_t, WndPtr>& Wnds();
std::vector<HWND>& Tops();  // bottom to top

// ---- input state (under TreeMu(); core.cpp) ------------------------------------------------------
extern HWND g_capture;
extern HWND g_focus;
extern HWND g_active;
extern CPoint g_cursor;
extern BYTE g_keys[256];       // as of the messages taken from the queues
extern BYTE g_asyncKeys[256];  // as of the input given
struct LastClick {
  HWND h = nullptr;
  UINT msg = 0;
  DWORD time = 0;
  CPoint pt;
};
extern LastClick g_lastClick;
struct MoveMode {
  HWND h = nullptr;
  CPoint start;
  CRect startRect;
};
extern MoveMode g_move;

extern CSize g_screen;

// ---- the calling thread's state (queue.cpp) -----------------------------------------------------
void KillQueue(const std::shared_ptr<Queue>& q);

extern thread_local bool t_ended;  // the thread's state is going (trivially destructible, always safe to read)

struct ThreadState {
  std::shared_ptr<Queue> q;
  std::vector<CurrentMsg> stack;
  ModalHook modalHook;
  bool inSend = false;
  ~ThreadState() {
    t_ended = true;
    if (q) KillQueue(q);
  }
};
extern thread_local ThreadState t_state;

std::int64_t Now();

// Sends a message to a window and waits for its answer, answering the sends made to this thread
// meanwhile (queue.cpp).
LRESULT SendTo(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// ---- shared helpers ------------------------------------------------------------------------------
int CaptionHeight();  // core.cpp
// Turns raw input into the message the window gets; false when it goes nowhere (input.cpp).
bool Cook(QMsg& qm, MSG* out);
// Marks what a window covered (screen coordinates) for repainting by whatever lies under it
// (placement.cpp).
void InvalidateScreenArea(HWND h, const CRect& screen);
CRect ScreenRectOf(HWND h);  // placement.cpp

}  // namespace kui::detail
