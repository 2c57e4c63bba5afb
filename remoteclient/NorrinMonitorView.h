#pragma once
// The remote client's main view, the hub of the program: it starts the local link at its first
// update, shows the logo screen with the log-in dialog while no session exists, draws the title
// bar (product title, date and clock, lock icon, link lamp, log-out spot, minimise and close),
// the user and server band and, during a session, the operation screen, and handles the
// messages of the link and the log-in dialog.
#include "common/skin/OnlyBmp.h"
#include "platform/ui/ui.h"
#include "common/skin/BmpButton.h"
#include "remoteclient/ManagerWnd.h"
#include "remoteclient/Network_Wnd.h"

class CLoginDlg;
class CProgressDlg;

class CNorrinMonitorView : public CView {
  DECLARE_DYNCREATE(CNorrinMonitorView)

 public:
  enum : UINT_PTR {
    TIMER_SHOW_LOGIN = 1025,     // once, 100 ms after the first update
    TIMER_CLOCK = 1028,          // every 900 ms
    TIMER_SHOW_OPERATION = 7910  // once, 100 ms after a download ended
  };
  static constexpr int kViewWidth = 1280, kViewHeight = 768;
  static constexpr int kTitleBarHeight = 37;
  static const CRect kCloseRect, kMinimizeRect, kLogoutSpot, kLinkLampRect, kLockRect, kTitleTextRect,
      kUserRect, kServerRect, kOperationRect;
  static const CPoint kClockFigurePos[14];

  ~CNorrinMonitorView() override;

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Creates the operation screen once (end of the first download).
  void CreateOperationScreen();
  // The title bar's pieces, drawn on the given DC or, with none, on the window at once.
  void DrawProductTitle(CDC* pDC);
  void DrawLockIcon(CDC* pDC);
  void DrawClock(CDC* pDC, const SYSTEMTIME& t);
  void DrawLinkLamp(int cell);
  // The yes/no question with its one or two lines; TRUE for Yes.
  static BOOL AskQuestion(const CString& line1, const CString& line2, int lines);
  // Shows the log-in dialog above its sibling the operation screen (created after it), so that
  // the dialog is seen whole and takes its own clicks.
  void ShowLogInDialog();

  CNetwork_Wnd m_Network;
  CManagerWnd m_ManagerWnd;
  BYTE m_bManagerCreated;
  CFont m_CaptionFont;
  CLoginDlg* m_pLoginDlg;
  CProgressDlg* m_pProgressDlg;
  COnlyBmp* m_pLogo;
  CBmpButton* m_pBtnClose;
  CBmpButton* m_pBtnMinimize;
  BYTE m_bLoggedOut;
  // A session was accepted (log-in code 3) and has not ended: a second end report of the same
  // session (the audio server's, after the log-out that the console's close asked for) changes
  // nothing.
  BYTE m_bSessionOpen;
  int m_nPressed;  // 0 close, 1 minimise, -1 none
  SYSTEMTIME m_LastTime;

 protected:
  CNorrinMonitorView();

  // ---- what the panels of the operation screen do (empty steps until the panels exist) ----
  void RefreshPanelsFromMirror();
  void ResetMonitorPopups();
  void EnableStripFaders(BOOL bEnable);
  void DisableEqFaders();
  void SelectGridGroup(int group, BOOL bMark);
  void RefreshOutputLamps();
  void CopySCChannelCounts();
  void ShowConsoleSources();
  void ShowPowerState(BOOL bPowerOn);
  void ReleaseGridThread();
  void ResetStripsAtSessionEnd();
  void HideMonitorPopups();

  // The session's end, whatever the screen shows: the log-in screen back, the session values
  // reset, the download's progress popup gone.
  void EndSession(int nReason);
  void DeleteProgressDialog();

  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnLoginResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSendLogin(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionEnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBusyClear(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConfigProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseProgram(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLinkActivity(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSystemLock(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSourceBits(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGridSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOutputState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPanelValues(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void TitleButtonAction(int button);
  CWnd* MainFrame() const;
};
