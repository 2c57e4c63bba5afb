#pragma once
// The operation screen (screen 1 of the main view, control id 1280, 1280 x 681 at (0, 87)). It
// owns its six panels, creates them at their places, paints the whole screen into one memory
// bitmap for the main view, and is the window to which the link and the monitor dialogs send
// their notices: the link lamp and controller text, configuration changes, the replayed state,
// monitoring, and the requests of remote clients (ManagerWnd_Remote.cpp). The preset panel runs
// and stores presets through it.
//
// All of it runs on the user-interface thread; the link's threads reach it by window messages.
#include <atomic>
#include <cstdint>
#include <memory>

#include "console/config/ModelRecords.h"
#include "console/config/ScheduleFireRecords.h"
#include "console/devices/Manager_Control_Wnd.h"
#include "console/operation/Manager_ETC_Wnd.h"
#include "console/operation/Manager_Event_Wnd.h"
#include "console/operation/Manager_Group_Wnd.h"
#include "console/operation/Manager_Preset_Wnd.h"
#include "console/operation/Manager_Source_Wnd.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;
namespace kaudio {
class Player;
}

// What the operation screen asks of the main view that holds it: the top bar's link lamp, and
// the controller's version text and the system name drawn into a DC of the view.
class CManagerHost {
 public:
  virtual ~CManagerHost() = default;
  virtual void DrawLinkLamp(int nState) = 0;
  virtual void DrawVersionText(CDC* pDC) = 0;
  virtual void DrawSystemName(CDC* pDC) = 0;
};

class CManagerWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1280;
  static constexpr UINT_PTR kLinkLampTimer = 7790;
  static constexpr UINT kLinkLampPeriodMs = 1000;
  static constexpr UINT_PTR kDeviceKeysTimer = 7794;
  static constexpr UINT kDeviceKeysDelayMs = 500;
  static constexpr int kWidth = 1280, kHeight = 681;
  static constexpr int kTop = 87;  // where the screen lies in the main view
  static const CPoint kGroupOrigin;
  // Language text of a preset run without an answering controller.
  static constexpr int kTextNoController = 42;

  CManagerWnd();
  ~CManagerWnd() override;

  // Creates the panels once, before the screen is first shown.
  void CreatePanels();
  // Paints the screen into the view's DC at (0, 87); nothing until m_bShown.
  void DrawScreen(CDC* pDC);
  // Stores the live broadcast state as preset p (0..11), and runs preset p.
  // The operation's state as preset `preset`, written and sent; false (after the failure box)
  // when Preset_Cfg could not be written, the model then as it was.
  bool StorePreset(int preset);
  void RunPreset(int preset);

  // The PCEM switch on the zones selected on the group panel (ManagerWnd_Events.cpp); with
  // notify the remote clients hear of the new zone and output states.
  void SetPcemState(bool on, bool notify);
  // Stores the lamp state of output o and draws the lamp at once; a negative output is ignored.
  void SetEventLamp(int output, int state);
  // No output carries an event of kinds 0..7 (a chime may play).
  bool IsAllOutputsIdle() const;
  // The system power back to its saved state once no output carries an event any more (the
  // PD units that are off told to stay off); the system panel's PCEM off runs it too.
  void PowerRestore();
  // ---- weekly schedule (WeeklyScheduler.cpp) ----
  // The scheduler thread: started with the panels, stopped (waited for) by the destructor. It
  // only keeps time: at each wake it sends WM_SCHEDULER_PASS, and the pass runs on this
  // window's thread, which owns the schedule, the flags and the panels the pass uses.
  void StartWeeklyScheduler();
  void StopWeeklyScheduler();
  static DWORD WeeklySchedulerThread(LPVOID param);
  // One wake of the scheduler thread: the seconds of the clock not yet processed (a stall of up
  // to kSchedulerCatchUp seconds is made up in order, a larger jump processes only the new
  // second), each running the day's entries. Public for the tests, which drive it on the
  // manual clock without the thread.
  static constexpr int kSchedulerCatchUp = 5;
  void RunSchedulerPass();
  // The calendar second the last pass processed (-1 before the first); for the tests.
  std::int64_t LastSchedulerSecond() const { return m_sched.last; }

  // ---- schedule file player and chimes (SchedulePlayer.cpp) ----
  static constexpr UINT_PTR kScheduleFileTimer = 7789;
  static constexpr UINT kScheduleFilePeriodMs = 100;
  static constexpr UINT_PTR kChimeTimer = 7791;
  static constexpr UINT kChimePeriodMs = 1000;
  void CreateFilePlayer();
  // Plays file `index` of play list `list`: next clear at an entry's source start (a prepared
  // player only seeks and resumes), set for the list's following file.
  void PlayScheduleFile(int list, int index, bool next);
  void StopScheduleFile();
  // Opens the first file of play list `list` silent and paused, ready for the source start.
  void PrepareScheduleFile(int list);
  // 100 when every file of the list exists, 2 when some are missing, 0 for an empty list; the
  // operator's message is left in m_strScheduleMessage.
  int CheckScheduleList(int list);

  BYTE m_bShown;
  std::atomic<BYTE> m_bSchedulerRun;  // read by the scheduler thread
  HWND m_hSchedulerTarget = nullptr;  // this window, as the scheduler thread sends to it
  CString m_strScheduleMessage;
  // The first file of a refused list that was not found (empty for an empty list).
  CString m_strScheduleMissing;
  CManager_Control_Wnd m_wndControl;
  CManager_Group_Wnd m_wndGroup;
  CManager_Source_Wnd m_wndSource;
  CManager_Preset_Wnd m_wndPreset;
  CManager_Event_Wnd m_wndEvent;
  CManager_ETC_Wnd m_wndEtc;
  kaudio::Player* m_pFilePlayer;
  kaudio::Player* m_pChimePlayer;
  HANDLE m_hStopEvent;
  HANDLE m_hSchedulerThread;
  HWND m_hWndGroup, m_hWndSource, m_hWndPreset;
  std::atomic<BYTE> m_bKTableReceived;  // read by the scheduler thread
  int m_nPlayPosition, m_nPlayLength, m_nPlayIndex, m_nPlayCount, m_nPlayList;
  CNetwork_Wnd* m_pNetwork;
  WORD m_wSourceMask;
  int m_nOutputOrder[MAX_OUTPUT];
  // The page the group panel shows (3: the Brak page), read by the source panel.
  int m_nGroupPanelPage;
  // The main view that holds the screen (set by the view before CreatePanels).
  CManagerHost* m_pView;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnLinkActivity(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnControllerText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSourceMacroChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSourceConfigChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOutputLayoutChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUserRightsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLastStateLoaded(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMonitorConfigChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeviceError(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPdPowerState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUnitError(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPdPowerLamp(WPARAM wParam, LPARAM lParam);
  // Requests of remote clients (ManagerWnd_Remote.cpp).
  afx_msg LRESULT OnRemoteZones(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteSources(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteR(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemotePower(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteSourceSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteUser(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteZoneMask(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteDeviceCmd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteInputLevel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteOutputLevel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteEq(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemotePcPlay(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteZ(WPARAM wParam, LPARAM lParam);
  void TakeRemoteSelection();
  // Events of the controller and the output state (ManagerWnd_Events.cpp).
  afx_msg LRESULT OnEventLampsRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPwTimerEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExtEventOn(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExtEventOff(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNormalMacroOn(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNormalMacroOff(WPARAM wParam, LPARAM lParam);
  LRESULT NormalMacro(bool on, WPARAM wParam, LPARAM lParam);
  LRESULT CivilEvent(bool on);
  afx_msg LRESULT OnFireSensor(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLumoInputs(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEpMicSensor(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnZonePriority(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnZonePriorityOff(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEpMicState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPresetState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFireScenario(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEventState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKTable(WPARAM wParam, LPARAM lParam);
  // A chime asked for by the group panel (wParam 1 play, else stop; lParam 0 start chime).
  afx_msg LRESULT OnChimePlay(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScheduleMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSchedulerPass(WPARAM wParam, LPARAM lParam);
  void OnPlayerTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  // The group panel's schedule handlers push the zone and output states and switch the power
  // as the event handlers do.
  friend class CManager_Group_Wnd;
  // The fields of an entry the scheduler thread goes by, copied from the week table under its
  // lock once a second (the whole table is half a megabyte).
  struct EntryTimes {
    BYTE byStartHour, byStartMin, byStartSec, byEndHour, byEndMin, byEndSec, byType;
    int nListIndex;
  };
  struct WeekTimes {
    int nListNum[WEEK_DAYS];
    EntryTimes List[MAX_SCHEDULE_ENTRY][WEEK_DAYS];
  };
  // What the scheduler thread keeps between its passes: the last second processed (calendar
  // seconds, -1 before the first), the day-roll flag with the weekday it rolled to, the pair
  // handed to the prepare step, and its copy of the week's times.
  struct SchedulerState {
    std::int64_t last = -1;
    bool dayRoll = false;
    int rollDay = -1;
    int prepare[2] = {};
    std::unique_ptr<WeekTimes> week;
  };
  SchedulerState m_sched;
  // One second of the clock (t calendar seconds, now its local fields) run over the day's
  // entries; the power pre-announcement sequence.
  void ProcessScheduleSecond(const SYSTEMTIME& now, std::int64_t t);
  void SchedulePowerOn();
  // The screen's picture, made once and drawn anew by every DrawScreen.
  CBitmap m_bmpScreen;
  // The lamp of every output after a preset run, by the first event kind on it.
  void RedrawLampsAfterPreset();
  // How an event handler treats bit 0x400 of an output before drawing its lamp: A sets it for
  // kinds 0..2, B also clears it for the others, C leaves it.
  enum class LampForm { A, B, C };
  // The lamp of output o by the first event kind on it (Brak-served outputs are left alone);
  // the kind, or -1 when none is set and the lamp stays as it is.
  int ApplyLampRule(int o, LampForm form);
  // The system power on while an event runs.
  void PowerOn();
  // The PD units that are off are told to follow the system power (part of PowerRestore).
  void RestorePdUnits();
  // The fire and EP MIC sensor inputs of a Lumo unit (kind 2 and input type 0, or kind 1 and
  // input type 2).
  void OnSensor(bool on, const void* record, int kind);
  void OnZonePriorityChange(int unit, int index, bool on);
  void ZonePush();
  void OutputPush();
};
