#pragma once
// Services around the weekly schedule: the week-save thread and the weekday labels of the
// schedule source check's report.
#include "platform/base/CString.h"
#include "platform/sys/handle.h"

class CSystemConfig;

// The week-save thread: param is the model. Writes the weekday m_nSaveDay (0 = Sunday .. 6) or,
// for any other value, Scheduler_Cfg and all seven day files, from m_pSaveWeek when set, with
// the zones below m_nSaveZoneLimit. Returns 0, or 1 when a file could not be written, or 2 when,
// besides, files it had replaced could not be put back (the thread's exit code tells the screen
// that watches it).
UINT SaveSchedulerThreadProc(LPVOID param);

// The week-save thread started last. The screens poll GetExitCodeThread on it (STILL_ACTIVE while
// the save runs); it stays valid until the next start closes it.
extern HANDLE g_hSaveThread;

// Starts SaveSchedulerThreadProc on config at once and keeps its handle in g_hSaveThread. FALSE
// when no thread could start (g_hSaveThread is then null).
BOOL StartSaveSchedulerThread(CSystemConfig* config);

// The report's label of weekday day (0 = Sunday) in the current language; empty for any other day.
void GetDayNameText(int day, CString& text);

namespace kmodel {
// Tests stand in for an interruption of the start-up play-list compaction: a hook that returns
// true ends the compaction after Sch_mp3_tmp is written, just before Sch_mp3_Cfg is replaced, as
// if the program had stopped there.
using CompactionStopHook = bool (*)();
void SetCompactionStopHook(CompactionStopHook hook);
}  // namespace kmodel
