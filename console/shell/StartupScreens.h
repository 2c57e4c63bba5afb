#pragma once
// The scheduler screen as far as the console's start-up needs it: it is created by the main view
// with its control id, is given the link object and the copy of the model it works on, and draws
// nothing until the start-up has ended. Its editors come with the screen itself.
#include "console/config/ModelRecords.h"
#include "console/config/ScheduleFireRecords.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

// What the screen keeps at start-up.
class CStartupScreen : public CWnd {
 public:
  CStartupScreen();
  ~CStartupScreen() override;

  CNetwork_Wnd* m_pNetwork;
  CRect m_rcDraw;
  BYTE m_bDraw;  // nothing is drawn while clear; set when the start-up ends
};

class CSchedulerWnd : public CStartupScreen {
 public:
  static constexpr UINT kControlId = 1281;
  CSchedulerWnd();
  ~CSchedulerWnd() override;
  void CreateControls();

  // The screen's own copy of the week (entries x weekdays) and of the day counts.
  _week_schedule m_Week;
};
