#pragma once
// Window messages of the configuration services. Private messages count from WM_USER (0x0400),
// which the window layer defines; the base is written out here so that this layer does not
// depend on the window layer.
#include "platform/base/types.h"

// Sent to the log viewer after each operation-log entry (wParam, lParam 0).
constexpr UINT WM_EVENTLOG_UPDATE = 0x0400 + 51;
// Sent to the log viewer after the logs rolled over to a new day, before the entry's update.
constexpr UINT WM_EVENTLOG_NEWDAY = 0x0400 + 165;
