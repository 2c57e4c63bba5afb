#pragma once
// The scheduler, presets, emergency router and settings screens as far as the console's start-up
// needs them: each is created by the main view with its control id, is given the link object
// and the copies of the model it works on, and draws nothing until the start-up has ended. Their
// pages and editors come with the screens themselves.
#include "console/config/ModelRecords.h"
#include "console/config/ScheduleFireRecords.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

// What the four screens share at start-up.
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

class CPresetWnd : public CStartupScreen {
 public:
  static constexpr UINT kControlId = 1282;
  CPresetWnd();
  ~CPresetWnd() override;
  void CreateControls();

  int m_nPresetCount;
  _preset_info m_Presets[MAX_PRESET];
};

class CEMRouterWnd : public CStartupScreen {
 public:
  static constexpr UINT kControlId = 1283;
  CEMRouterWnd();
  ~CEMRouterWnd() override;
  void CreateControls();
};
