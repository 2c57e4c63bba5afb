#pragma once
// The log-in dialog (template 310): a modeless child of the main view, created once and shown or
// hidden. The user types the console PC's address and port, a user ID and a password; the log-in
// button checks the fields one at a time, keeps address, port and ID in "Last_login.ini" (never
// the password) and asks the view to send the log-in. A status line under the fields shows the
// texts of the session's course, and a wait animation ("loading.gif") runs while the log-in is
// answered. The hide button hides the dialog, the close button asks the view to end the program.
#include <atomic>

#include "platform/sys/thread.h"
#include "platform/ui/pictureex.h"
#include "platform/ui/ui.h"
#include "common/skin/BmpButton.h"

// The wait animation's thread: it shows and starts the picture, waits for its run's flag to be
// cleared, then stops and hides it (through the dialog's own thread). g_bWaitAnim: an animation
// runs (set and cleared by the interface thread).
extern std::atomic<bool> g_bWaitAnim;
extern ksys::Thread g_hWaitAnimThread;

class CLoginDlg : public CDialog {
 public:
  enum { IDD = 310 };
  static constexpr UINT kAddressEdit = 1000, kPortEdit = 1001, kIdEdit = 1002, kPasswordEdit = 1003;
  static constexpr int kWidth = 327, kHeight = 184;
  // The animation thread's request to the dialog's thread: wParam 1 show and start, 0 stop and
  // hide; lParam the run it comes from (one from an earlier run is not followed).
  static constexpr UINT kWaitAnimMsg = WM_USER + 1;
  static const CRect kButtonRects[3], kStatusRect, kWaitAnimRect;

  CLoginDlg();
  ~CLoginDlg() override;

  BOOL Create(CWnd* pParent);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The action of the button in m_nPressed: 0 log in, 1 hide, 2 close the program.
  void DoButtonAction();
  void StartWaitAnimation();
  void StopWaitAnimation();
  // The status line, redrawn at once.
  void SetStatus(const CString& text);

  HWND m_hWndView;
  int m_nPressed;
  CString m_strStatus;
  CBmpButton* m_pButtons[3];
  CPictureEx* m_pWaitAnim;
  int m_nWaitAnimRun;  // the wait animation's last run
  CFont m_Font;
  CEdit m_editAddress, m_editPort, m_editId, m_editPassword;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnWaitAnim(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawStatus(CDC* pDC);
  void LogIn();
};

namespace kclient {
// "Last_login.ini" in the current folder.
CString LastLoginFile();
}  // namespace kclient
