#pragma once
// What the level controls of the control page share: a row of faders with their tool tips.
#include <atomic>
#include <memory>

#include "common/panels/FaderParts.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/ui.h"

// What the input strips and the output faders share: a row of level faders (volume index
// 0..50, fader position = 50 minus the level) with their tool tips and their model table, and the
// 500 ms report of changes to the control page. A burst of moves of one fader is reported once,
// 500 ms after its first move, with the fader's level at that time; when another fader (or a
// linked move) changes meanwhile the report carries all levels, so no change is lost.
class CLevelFaders : public CWnd {
 public:
  static constexpr int kMaxFaders = 16;
  static constexpr int kMaxLevel = 50;
  static constexpr UINT kReportDelayMs = 500;

  struct Setup {
    int count;            // faders
    int linkedCount;      // faders 0..linkedCount-1 move together while the link flag is set
    UINT idBase;          // control id of fader 0
    UINT arrow;           // arrow bitmap resource
    UINT_PTR oneTimer;    // reports one fader
    UINT_PTR allTimer;    // reports all faders
    UINT oneMessage;      // posted to the page: wParam fader, lParam level
    UINT allMessage;      // posted to the page: no parameters
  };
  explicit CLevelFaders(const Setup& setup);
  ~CLevelFaders() override;

  // Faders disabled while the console is locked; nothing is redrawn.
  void ApplyLockState();
  void RefreshToolTips();
  // A level loaded from the controller or a preset: the fader moves without a notice; the
  // model's table is left to the caller.
  void PutLevel(int fader, int level);
  // A remote client's level: the level taken, or -1 when refused (fader or level out of range,
  // the logged-in user not the administrator: the fader stays where it was). Sends nothing.
  int SetRemoteLevel(int level, int fader);
  void ShowFaders(int first, int count);
  void HideAll();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int m_nLevel[kMaxFaders];
  int m_nLastChanged;
  CImgScrollBar m_Fader[kMaxFaders];
  std::unique_ptr<CToolTipCtrl> m_pToolTip[kMaxFaders];
  UINT_PTR m_nPendingTimer;
  bool m_bPendingAll;

 protected:
  bool m_bMade = false;  // the faders were made: the levels are kept at exit
  // The faders at their places with their levels, and their tool tips.
  void CreateFaders(HWND hWndPage, const BYTE* pLinkFlag, const CPoint* places);
  // Whether the operator may move fader f, and the fader's lowest level.
  virtual bool MayChange(int) const { return true; }
  virtual int Floor(int) const { return 0; }
  // An operator's move of fader f to a position below its floor: the position taken instead.
  virtual int BelowFloor(int, int position) { return position; }
  // The model's entry of fader f.
  virtual std::atomic<int>& ModelEntry(int f) = 0;
  static bool IsAdmin();

  afx_msg LRESULT OnFaderPosition(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  bool Linked() const { return m_pLinkFlag && *m_pLinkFlag; }
  void Take(int fader, int level);
  void SpringBack(int fader);
  void Changed(int fader);
  const Setup m_setup;
  HWND m_hWndPage;
  const BYTE* m_pLinkFlag;
};
