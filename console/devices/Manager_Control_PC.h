#pragma once
// The PC file player of the control page (device slot 3 of tab 3): it plays the checked files
// of the PC player's list on the audio server's file player with previous, play, pause, stop and
// next, counts the seconds of the current file itself and moves on to the next checked file at
// its end, shows the file name as a scrolling title with the elapsed and total time, and tells
// the remote clients its state every second. The weekly scheduler pauses and resumes it around
// its own plays, which it shows as "Schedule Playing".
#include <atomic>

#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CManager_Control_PC : public CWnd {
 public:
  static constexpr UINT kId = 1606;
  static constexpr UINT_PTR kTickerTimer = 3200, kSecondTimer = 3201;
  static constexpr UINT kTickerMs = 300, kSecondMs = 1000;
  static constexpr int kWidth = 319, kHeight = 65;
  static constexpr int kButtons = 7;
  enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };

  CManager_Control_PC();
  ~CManager_Control_PC() override;

  // After Create: fonts, button rectangles, drawing enabled, the first file's path.
  void Init(CNetwork_Wnd* pNetwork);
  // The panel's picture at (0,204) of the page's content.
  void Draw(CDC* pDC);
  // 0 choose files, 1 previous, 2 play, 3 pause, 4 stop, 5 next, 6 nothing, 7 resume after the
  // schedule.
  void DoCommand(int nCommand);
  void ShowSchedulePlay(int nLength, int nPosition, int nShow);
  // The audio server could not play the current file: the count stops, the title names the
  // file as not playable and the operation log says so.
  void ShowPlayFailed();
  // A schedule file that could not be played (missing or unreadable): the title names it until
  // the next play. The caller logs it.
  void ShowScheduleFailed(const CString& path);
  // No schedule play is shown any more (the entry ended or released the player): the panel shows
  // its own file and time again, here and on the remote clients.
  void EndSchedulePlay();

  BYTE m_bCreated;
  int m_nState;
  int m_nTotal;
  int m_nScheduleLength;
  int m_nCurrent;
  int m_nPressed;
  int m_nReportedPos;
  // The PC's CD drive, whose track list this panel asks for, as the audio server last reported
  // its play time (kept apart from the file player's position).
  int m_nCdTrack = 0, m_nCdLength = 0, m_nCdPosition = 0;
  CFont m_TitleFont;
  CFont m_TotalFont;
  CFont m_ElapsedFont;
  CRect m_rcButton[kButtons];
  CString m_strPath;
  CString m_strTitle;
  CNetwork_Wnd* m_pNetwork;
  BYTE m_bSchedulePaused;
  BYTE m_bUserPaused;
  int m_nTicker;
  int m_nElapsed;
  int m_nScheduleElapsed;
  // Also cleared by the weekly scheduler's thread when no entry is on the air any more.
  std::atomic<BYTE> m_bSchedulePlay;
  // The failure the title shows in place of the file name (empty: none), until the next play.
  CString m_strFailure;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void Select(int k);
  void Choose();
  void SendPacket(int id);
  void TellClients(int elapsed, int total, int state, const CString& text);
  CString ClientText(const CString& schedule) const;
  // The panel's picture onto the DC at (x, y), or of it only the parts asked for.
  void Compose(CDC* dc, int x, int y, bool title, bool elapsed, bool total);
  void Redraw(bool title, bool elapsed, bool total);
  void DrawButton(int b, bool pressed);
};
