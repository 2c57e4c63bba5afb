#pragma once
// The zone and group grid of the operation screen (control id 1537): three pages of 64 zone
// cells by grid position, the page of the four Brak units, eight group buttons over four group
// pages, select all, clear, and ON and OFF for the sources chosen on the source panel.
//
// The client works out the result of ON and OFF at once with the console's own rules, shows it
// and sends one request; the console's zone states, drawn by the grid's drawing thread after a
// short wait, then correct the picture and allow the next request. The receive thread, the
// drawing thread and the user-interface thread share the mirror's grid records under g_csGrid.
#include <atomic>
#include <memory>

#include "common/skin/ImgScrollBar.h"
#include "platform/sys/thread.h"
#include "platform/ui/ui.h"
#include "common/skin/BmpButton.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/SystemConfig.h"

class CManagerWnd;

class CManager_Group_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1537;
  static constexpr UINT kScrollId = 28752;
  static constexpr UINT_PTR kMicCheckTimer = 7911;
  static constexpr int kCells = 64, kBrakPage = 3, kPositions = 160;
  enum Pressed { kNone = -1, kSelectAll = 9, kClear = 10, kOn = 11, kOff = 12, kTab0 = 13 };

  CManager_Group_Wnd();
  ~CManager_Group_Wnd() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // ---- layout, selection and drawing ----
  void CreateGrid(CManagerWnd* pScreen);
  void BuildLayout();
  void RebuildAndDraw();
  void DrawGroups(CDC* pDC, int x, int y);
  void DrawZonePage(CDC* pDC, int x, int y);
  void DrawBrakPage(CDC* pDC, int x, int y);
  void DrawTabs(CDC* pDC, int x, int y);
  void DrawZoneCell(CDC* pDC, int x, int y, int zone);
  void RedrawGroups();
  void SelectGroupZones(int group, BOOL bOn);
  void ClearSelection();

  // ---- play commands, drawing thread, console states ----
  void ZonesOn(BOOL bAll);
  void ZonesOff(BOOL bAll);
  void BrakOn();
  void BrakOff();
  void ShowPreset(int preset);
  void ReleasePreset();
  // Sets the drawing thread's event (a zone or source state came in).
  void RequestRedraw();
  // Stops the drawing thread (waits up to 1000 ms; one still running then is logged and left to
  // end alone, without touching the grid again). True when the thread ended.
  bool StopDrawThread();

  CManagerWnd* m_pScreen;
  int m_nPage;
  int m_nGroupPage;
  BYTE m_bGroupSel[kClientGroups];
  BYTE m_bAllSelected, m_bZonesOn, m_bPriorityConflict, m_bCreated;
  int m_nPressed;
  int m_nPreset;
  int m_nZonePos[kPositions];
  int m_nPosZone[kPositions];
  BYTE m_bPosUsed[kPositions];
  CRect m_rcCell[kCells];
  CRect m_rcTab[4];
  CBmpButton* m_pButton[16];
  CImgScrollBar m_ScrollBar;
  CFont m_fontGroup, m_fontZone;
  // What the drawing thread shares with the grid. The thread holds its own share, so a thread
  // left running after its stop still finds its flag and events.
  struct DrawShared {
    DrawShared();
    ~DrawShared();
    DrawShared(const DrawShared&) = delete;
    DrawShared& operator=(const DrawShared&) = delete;
    std::atomic<bool> run{false};
    HANDLE drawEvent;
    HANDLE stopEvent;  // wakes the thread's waits at its stop
    // The grid drawn, under g_csGrid: cleared before the stop's join, so that the thread never
    // touches the grid or the mirror again once its window may go.
    CManager_Group_Wnd* grid = nullptr;
  };
  std::shared_ptr<DrawShared> m_pDraw;
  ksys::Thread m_hDrawThread;
  std::atomic<int> m_nThreadRedraws;  // redraws the drawing thread has made

 protected:
  static void DrawThread(const std::shared_ptr<DrawShared>& p);
  // The page shown, drawn on the grid, then timer 7911; nothing once the grid is no longer
  // drawn. False then.
  static bool RedrawPage(DrawShared& p);
  void ButtonAction(int pressed);
  void OnCell(int cell);
  void OnGroupButton(int k);
  void DrawButtonPressed(int pressed, bool down);
  // The zone's picture (without icons and name) as the cell rules choose it; *plain is set when
  // the zone's source icons go on it.
  COnlyBmp* CellPicture(int zone, bool* plain) const;
  void DrawCellIcons(CDC* pDC, const CRect& cell, WORD sources, int output, bool brak);
  void DrawCellName(CDC* pDC, const CRect& cell, const CString& name, int top, int bottom, CFont* font);
  bool ZoneBusy(int zone) const;
  WORD MergePriority(WORD s, int o);
  WORD PlayRule(WORD s, int o);
  void SetLamp(int o, int state);
  int ZoneCount() const;

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnScrollTrack(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()
};
