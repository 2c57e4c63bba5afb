#pragma once
// Everything the programs' windows use from the window layer, in one include.
#include "platform/gdi/gdi.h"
#include "platform/ui/app.h"
#include "platform/ui/commonctrls.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/listbox.h"
#include "platform/ui/listview.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/tracker.h"
#include "platform/ui/winuser.h"
#include "platform/ui/wnd.h"
