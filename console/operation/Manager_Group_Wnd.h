#pragma once
// The zone and group panel of the operation screen (control id 1537, 901 x 537 at (368,135)):
// three pages of 64 zone cells and a fourth page with the four Brak units, a column of eight
// group buttons, the select-all and clear buttons, the on and off buttons, the page buttons and
// the two chime buttons. The operator pages through zones, selects groups and zones, and sees in
// each cell which output feeds the zone, whether it is selected, what plays to it and which
// event holds it (Manager_Group_Draw.cpp). The zone states the controller reports and the
// events of the operation screen are kept in the shared zone and output records
// (Manager_Group_State.cpp).
//
// Everything runs on the user-interface thread; the link's receiver reports zone states by a
// sent message, so the shared records are only written while this thread handles a message.
#include "console/config/ModelRecords.h"
#include "console/config/ScheduleFireRecords.h"
#include "console/link/ControllerTypes.h"
#include "console/shell/BmpButton.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/ui.h"

class CManagerWnd;
class CNetwork_Wnd;

class CManager_Group_Wnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1537;
  static constexpr UINT kGroupScrollId = 28752;
  static constexpr UINT kMixingCommand = 32776;
  static constexpr UINT kRemoteOnCommand = 32774;
  static constexpr UINT kRemoteOffCommand = 32775;
  static constexpr UINT_PTR kZoneCmdTimer = 3026;
  static constexpr int kCells = 64;        // zone cells of one page
  static constexpr int kSlots = MAX_ZONE;  // zone slots of pages 1..3
  static constexpr int kPages = 4;
  static constexpr int kBrakPage = 3;
  static constexpr int kGroupRows = 8;
  static constexpr int kGroupPages = MAX_GROUP / kGroupRows;
  // What the last button-down hit (m_nPressed).
  enum : int {
    kPressNone = -1,
    kPressSelectAll = 9,
    kPressClear = 10,
    kPressOn = 11,
    kPressOff = 12,
    kPressPage1 = 13,  // ..16 pages 1..4
    kPressStartChime = 17,
    kPressEndChime = 18,
  };
  // Zone-state codes of a Lumo unit's report, two bits per output.
  enum : unsigned { kZoneOff = 0, kZoneSource = 1, kZoneTaken = 2 };

  CManager_Group_Wnd();
  ~CManager_Group_Wnd() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // ---- creation and layout ----
  // Fonts, rectangles, buttons, the (hidden) group scroll bar, then the zone layout.
  void CreateControls();
  void CreateFonts();
  void BuildCellRects();
  // Slots of the zones by their "New Slot", and the zone lists of the output channels.
  void RebuildZoneLayout();
  // The zone settings or the output layout changed: layout and zone area anew.
  void OnOutputLayoutChanged();
  // The zones were numbered anew: every zone idle (shown with its output's picture), nothing
  // selected, until the controller reports the state of the new places.
  void ShowZonesIdle();

  // ---- drawing (into the DC given, at (x, y) plus panel coordinates) ----
  void DrawGroupButtons(CDC* pDC, int x, int y);
  void DrawGroupButton(CDC* pDC, int row, int x, int y);
  void DrawNormalMacroLabel(CDC* pDC, bool shown);
  void DrawZoneGrid(CDC* pDC, int x, int y);
  void DrawBrakPage(CDC* pDC, int x, int y);
  void DrawPageButtons(CDC* pDC, int x, int y);
  void DrawChimeButtons(CDC* pDC, int x, int y);
  void DrawZoneCell(CDC* pDC, int zone, int x, int y);
  void DrawZoneName(CDC* pDC, int zone, int x, int y);
  void DrawSourceIcons(CDC* pDC, int zone, int x, int y);
  // The icon of source slot j by its type.
  static int SourceIconIndex(int j);
  // Icon `icon` in the colour row of output o, the p-th of the cell; small for more than three.
  void DrawSourceIcon(CDC* pDC, int icon, int output, int p, bool small, const CRect& cell);
  // The zone area (the Brak page on page 4) on the panel's own window.
  void Redraw();

  // ---- selection ----
  // Group g's zones selected (output -1: all of them; else only those fed by that output) or
  // deselected; cells on the current page are redrawn.
  void SelectGroupZones(int g, BOOL select, int output);
  void ClearSelection();
  // The slot's zone, or -1 for a slot outside the pages or without a zone.
  int SlotZone(int slot) const;
  // The cell under a panel point, or -1.
  int CellAt(CPoint point) const;

  // ---- zone state tracking ----
  afx_msg LRESULT OnNetZoneState(WPARAM wParam, LPARAM lParam);
  // The zone-state word of Lumo unit u taken into the zone and output records.
  void ApplyZoneState(int unit, DWORD word);
  void ApplyTimerEvent(bool on);
  void ApplyCivilEvent(bool on);
  void ApplyRmEvent(int macro, bool on, int rm, BYTE touched[MAX_OUTPUT]);
  void ApplyNormalMacro(int macro, bool on);
  void ApplyPresetState(int preset);
  void ResetZoneStates();

  // ---- broadcasts, Brak units, chimes and mixing (Manager_Group_Broadcast.cpp) ----
  // How long a broadcast waits for the controller's acknowledgement of its last mixing frame
  // before the on and off buttons take commands again.
  static constexpr UINT kZoneCmdWaitMs = 4000;
  void DoButtonAction(int pressed);
  // The selected zones (every zone with all) on with the screen's sources, or off.
  void BroadcastOn(BOOL all, BOOL notify);
  void BroadcastOff(BOOL all);
  // The selected Brak units of page 4 on with the sources given, or off.
  void BrakBroadcastOn(BOOL notify, WORD sources);
  void BrakBroadcastOff(BOOL notify);
  // A group just selected with "Direct Group": the on button's checks, then the broadcast.
  void StartDirectGroupBroadcast();
  // The zones of schedule entry n of weekday d on (source index s) or off, on the outputs
  // flagged; the controller's zone reports bring the new zone states.
  void SwitchScheduleZones(int day, bool on, int entry, const BYTE outputs[MAX_OUTPUT], int source);
  // ---- the weekly schedule's entries (Manager_Group_Schedule.cpp) ----
  afx_msg LRESULT OnScheduleStart(WPARAM wParam, LPARAM lParam);
  // A CD entry's start: its CD players lent to the schedule through the control page.
  void LendCdPlayers(const _scheduler_list2& e);
  afx_msg LRESULT OnScheduleSource(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScheduleIdle(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScheduleSourceRelease(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSchedulePrepareList(WPARAM wParam, LPARAM lParam);
  // The source slot an entry plays through (0 when none fits).
  static int ScheduleSourceSlot(const _scheduler_list2& e);
  // The control page's PC player after an entry: its schedule play no longer shown, and
  // resumed when the entry's start paused it and nobody paused it since.
  void ReleasePcPlayer();
  afx_msg void OnRemoteOn();
  afx_msg void OnRemoteOff();
  // The mixing dialog of the selected zones' output: the mixing dialog's issue fills it in.
  // Opens the mixing dialog of the output of the selected zones (Manager_Group_Mixing.cpp).
  afx_msg void OnMixingVolume();
  afx_msg LRESULT OnMixVolume(WPARAM wParam, LPARAM lParam);
  // The sources that win on output o by their Order (Output_Mixing off).
  WORD ResolveSourcePriority(WORD requested, int o);

  // ---- members ----
  int m_nPressed;
  BYTE m_bGroupSel[MAX_GROUP];
  BYTE m_bCreated;
  BYTE m_bAllSelected;
  BYTE m_bBroadcastOn;
  int m_nZonePage;
  int m_nGroupPage;
  int m_nCurPreset;
  BYTE m_bPriorityDropped;
  BYTE m_bSourceLimit;
  CRect m_rcCell[kCells];
  CFont m_fontName;
  CFont m_fontZone;
  CRect m_rcPage[kPages];
  CImgScrollBar m_GroupScroll;
  CBmpButton* m_pGroupBtn[kGroupRows];
  CBmpButton* m_pSelectBtn[2];
  CBmpButton* m_pOnAirBtn[2];
  CBmpButton* m_pPageBtn[kPages];
  CBmpButton* m_pChimeBtn[2];
  int m_nZoneSlot[MAX_ZONE];
  int m_nSlotZone[kSlots];
  struct SlotRecord {
    BYTE bUsed;
    BYTE reserved[11];
  };
  SlotRecord m_bSlotUsed[kSlots];
  int m_nOutputZones[MAX_OUTPUT];

  // The operation screen and the link (set by the operation screen before CreateControls).
  CManagerWnd* m_pManager;
  CNetwork_Wnd* m_pNetwork;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnZoneSettingsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  int ZoneCount() const;
  bool AnyZoneUnselected() const;
  void ClearGroupsHolding(int zone);
  // The zone's cell on the current page, or -1.
  int CellOfZone(int zone) const;
  void RedrawZone(CDC* pDC, int zone);
  void PressButton(CBmpButton* button, bool pressed);
  CBmpButton* ButtonOfPress(int pressed) const;
  void SelectPage(int page);
  // The picture an icon is cut into before it is copied without its key colour.
  CBitmap m_bmpIcon;
  // Outputs of the zones' records with all their zone flags clear.
  void MuteIdleOutputs(const BYTE touched[MAX_OUTPUT]);
  // The link and lock checks before a broadcast (the lock only when asked): false after the
  // operator was told why nothing happens.
  bool BroadcastChecks(bool lock);
  // A zone kept out of every broadcast: an event holds it or its output, or it is not enabled.
  static bool IsBlocked(int zone);
  // Zone z's output bit into the zone set; false (and a debug-log line) for a zone whose Lumo
  // unit or output position lies outside the controller's tables.
  static bool AddZone(_zone_select& zones, int z);
  // The zone-command handshake around one mixing send: armed before the frame can leave, put
  // back when the queue refused it. Returns what the send returned.
  template <class Send>
  int MixingSend(Send send);
  // After a broadcast: wait for the acknowledgement when a mixing frame was queued (timer 3026
  // releases the wait), else ready at once.
  void FinishZoneCmd(bool queued);
  void SetOutputLamp(int o, int state);
  // The lamps of the outputs a broadcast off leaves: idle, or on the air with sources only.
  void OffLamps(int lastKind);
  void MessageBox2(int text1, int text2, int points);
};
