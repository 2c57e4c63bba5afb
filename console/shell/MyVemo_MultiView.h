#pragma once
// The main view: it runs the console's start-up (configuration files, language and settings,
// the model, Orvex.cfg and the audio server, then on timers the progress popup, the skin, the
// seven screens and the link), ends it when the controller has answered and the device control
// page has sent its start-up commands, or when the link is first reported down, and saves and
// replays the operating state of Last.cfg. It also draws the top bar (titles, tabs, clock, lock
// icon, link lamp), switches the seven screens by their tabs, locks and unlocks the console by
// the administrator's log-in, polls the Lumo units, receives the link's system notices and runs
// the console's shut-down (MyVemo_MultiView_Menu.cpp, MyVemo_MultiView_Link.cpp).
#include <cstdint>
#include <vector>

#include "console/config/SaveJournal.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/scheduler/SchedulerWnd.h"
#include "console/shell/BmpButton.h"
#include "console/shell/EnvironmontScreen.h"
#include "console/shell/HelperWnd.h"
#include "console/shell/LastState.h"
#include "common/skin/OnlyBmp.h"
#include "console/settings/EMRouterWnd.h"
#include "console/settings/PresetWnd.h"
#include "console/settings/SettingWnd.h"
#include "platform/ui/ui.h"

class CPictureEx;
class CProgressDlg;
class CDlg_Error;
class CDlg_Version;
namespace kaudio {
class Player;
}

class CMyVemo_MultiView : public CScrollView, public CManagerHost {
  DECLARE_DYNCREATE(CMyVemo_MultiView)

 public:
  // Timers of the view.
  enum : UINT_PTR {
    TIMER_STARTUP_DONE = 3000,  // every 100 ms until the link is up, then the screens
    TIMER_CLOCK = 3002,         // the top bar's clock, every 500 ms
    TIMER_STARTUP = 3008,       // once, 100 ms after the first update
    TIMER_LUMO_POLL = 3009,     // the Lumo unit poll
    TIMER_REPLAY = 3027,        // once, 500 ms after the levels arrived
    TIMER_LINK_DOWN = 7792,     // once, 500 ms after a loss report
    TIMER_UNIT_POLLING = 7900,  // once, 2.5 s after the link came up
  };
  static constexpr int kScreenCount = 7;
  static constexpr int kMenuButtons = 9;
  static constexpr int kProgressSteps = 20;  // the link's 100 ms steps from 80 to 99 percent
  static const CRect kScreenRect;            // (0,87)-(1280,768)

  ~CMyVemo_MultiView() override;

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;

  // ---- start-up ----
  // Gives the configuration files of the folder INI that change their extension ".INI" the
  // extension ".QXF"; an existing ".QXF" file wins and its ".INI" file stays.
  static void RenameIniFiles();
  // Sets the path "<program folder>\INI\<name>.QXF" of every file id of the table.
  static void RegisterConfigFiles();
  // The files as the start-up reads them: renamed, registered, and a save that was cut off
  // before its end undone from its journal, before anything is read. What the undo found.
  static kmodel::RecoveryReport PrepareConfigFiles();
  // Tells the operator, once, in the installation's language, that the last settings change was
  // cut off and undone, or could not be undone and which files are in doubt; nothing when the
  // last save ended.
  static void ShowRecoveryNotice(const kmodel::RecoveryReport& report);
  // Names in the operation and debug logs, by where it lies, each registered configuration file
  // that cannot be read and each one missing that an installation cannot run without.
  static void ReportConfigFiles();
  // The language and the "NETWORK" and "ETC" values the start-up reads; a missing default
  // password setting is noted in the debug log.
  static void ReadStartupSettings();
  // The audio server's port of the local link (key "Port" of "NETWORK"); a value that leaves no
  // room for the receive port + 1 is refused for the default 4100, with a debug-log line.
  static int ReadLinkPort();
  // The bytes of Orvex.cfg, and writing them to "<program folder>\Orvex.cfg" anew.
  static std::vector<std::uint8_t> OrvexConfigBytes();
  static BOOL WriteOrvexConfig();
  // Starts "<program folder>\Orvex.exe" unless a window titled "Orvex" exists.
  static void StartAudioServer();
  void CreateScreens();
  void StartNetwork();
  void CreateFonts();
  void SetMenuButtonImages();
  void ShowLinkErrorPopup();
  // Makes the screen of m_nMenuState visible and hides the others.
  void ShowScreen();
  // The scheduler screen's day list and editor shown (the list made the first time), then the screen.
  void ShowScheduler();
  // Lets each screen draw from now on (once).
  void EndScreensStartup();
  void LogStartupDone();
  void ShowRecoveryNoticeOnce();
  void CloseProgressPopup();

  // ---- top bar, menu, screens and lock ----
  // A key-down of Ctrl sets m_bCtrlKeyDown of g_GrolbalControl and its key-up clears it; Escape
  // is dropped before any pre-translation.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The program name with its version and the system name, into the DC given, or with none on
  // a DC of the view's window. The drawing operations do nothing while start-up is pending.
  void DrawTitleTexts(CDC* pDC = nullptr);
  void DrawVersionText(CDC* pDC) override;
  void DrawSystemName(CDC* pDC) override;
  // The pressed picture of the visible screen's tab, and the paused-schedule look of the
  // scheduler tab.
  void DrawMenuTabs();
  // Tab button 2..8 in its normal (or paused-schedule) look.
  void DrawMenuTab(int nIndex);
  void DrawClock(const SYSTEMTIME& st);
  void DrawLockIcon();
  // The link lamp in the state's look; the state is kept in m_nLinkLampState.
  void DrawLinkLamp(int nState) override;
  // What the released main-menu button m_nPressedMenuButton does.
  void OnMenuButton();
  // Offers saving the page of the screen being left; FALSE when the save question is off.
  BOOL ConfirmLeaveScreen();
  // The log-in at the lock spot: each successful log-in toggles the lock.
  void LockAndLogin();
  // The top bar's version spot: the unit labels, controller and build lines, then the window.
  void ShowVersionWindow();

  // ---- unit poll and shut-down ----
  // One step of the Lumo unit poll (timer 3009).
  void PollLumoUnit();
  // The close button, and a person's close request (Alt+F4, the window manager's close): log-in,
  // question, then CloseSystem.
  void ShutDown();
  bool AskToClose();  // the log-in and the question: true when both said yes
  // The end without questions (also the system's end: SIGTERM, SIGINT, SIGHUP): system power,
  // the setup tool, the audio server, the link threads and the clock, then the main frame closes.
  // Runs once; a close request that comes meanwhile does nothing.
  void CloseSystem();
  bool m_bAskingToClose = false;  // the log-in or the question of ShutDown is up
  bool m_bClosingSystem = false;
  // The year, month and day pictures and the hour, minute and second pictures of the clock.
  static constexpr int kClockFigures = 14;
  static const CPoint kClockFigurePos[kClockFigures];

  // ---- saved operating state ----
  void SaveLastState();
  void LoadLastState();
  // The remote-microphone events whose flags differ from the saved ones, to the operation screen.
  void ReplayEventFlags();

  // The link object, then the screens: every screen holds the link and may use it until it ends,
  // so the link is built first and ends last.
  CNetwork_Wnd g_Network;
  CManagerWnd m_ManagerWnd;
  CSchedulerWnd m_SchedulerWnd;
  CPresetWnd m_PresetWnd;
  CEMRouterWnd m_EMRouterWnd;
  CSettingWnd m_SettingWnd;
  CEnvironmontWnd m_EnvironmontWnd;
  CHelperWnd m_HelperWnd;

  COnlyBmp* m_pBackground;
  CBitmap m_bmpPaint;  // OnDraw's off-screen picture, made once
  CPictureEx* m_pOnAirAnim;
  CProgressDlg* m_pProgressDlg;
  CDlg_Error* m_pErrorDlg;
  CDlg_Version* m_pVersionDlg;
  CBmpButton* m_pMenuButtons[kMenuButtons];
  kaudio::Player* m_pBeepPlayer;
  CFont m_fontLarge;
  CFont m_fontSmall;
  SYSTEMTIME m_stClock;
  kmodel::RecoveryReport m_Recovery;  // the start's undo of a cut save, told once the screens are up
  int m_nMenuState;
  int m_nCurrentTab;
  int m_nPressedMenuButton;
  int m_nLumoPollUnit;

  // What Last.cfg gave back: the saved copies of the remote-microphone event flags and of the
  // Lumo contact inputs, and the CD player panel's block, written back as it was read.
  BYTE m_SavedEventFlags[klast::kRemoteMics][klast::kMacros];
  _lumo_input m_SavedLumoInput[klast::kLumoUnits];
  BYTE m_CdpBlock[klast::kCdpBlockSize];

 protected:
  CMyVemo_MultiView();
  CWnd* Screen(int index);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnStartupProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLinkState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartupDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVolumeReceived(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnConnectList(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStopOnAirRequest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScenarioKeys(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTableKeys(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoteDownload(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScenarioAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScenarioAck(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClearDeviceFlags(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLumoState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommAlarm(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void OnStartupTimer();
  void OnStartupDoneTimer();
  void OnLinkDownTimer();
  void OnClockTimer();
  // The top-level window that holds the view (the main frame).
  CWnd* MainFrame() const;
  // The version window's label of unit u from the link, and the window redrawn.
  void CopyLumoLabel(int u);
};

// After a log-in at the console (always the administrator): every zone is enabled and the
// operation screen redraws its zone buttons.
void ApplyUserRights();
