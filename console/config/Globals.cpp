// The console's global objects, built in this order and destroyed in the reverse order: the
// log first, so that every other object can write to it while it lives.
#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"

wchar_t g_szAppPath[MAX_PATH] = {};

CEventLog g_EventLog;

CGrobalControl g_GrolbalControl;

CINIManager g_INIManager;

CSystemConfig g_SystemConfig;
