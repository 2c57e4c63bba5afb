#pragma once
// The lower half of the scheduler screen: the form of one schedule entry (name, start and end
// time, kind of source, zone groups, zones and outputs), the scheduler's Enable switch and Pause
// button, a live clock and ten image buttons. The day list loads the clicked entry into the form
// or clears it; the buttons save the week, edit the holidays, stop the running entry and check
// the schedule's sources (and add, change, delete, pick sources and open the viewer through the
// members named for them). No button acts while the week-save thread still writes.
#include <vector>

#include "console/config/ScheduleFireRecords.h"
#include "console/scheduler/Scheduler_List_Wnd.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/base/CArray.h"
#include "platform/ui/ui.h"

class CBmpButton;
class CDlg_Save;
class CSchedulerWnd;

// True when no output channel reports a timer event; otherwise shows language text 9 and
// answers false when the box ended with OK.
bool CheckNoTimerEvent();
// Language text n in the platform's message box, when it is not empty.
void ShowLanguageMessage(int n);
// "Sun".."Sat" for 0..6, "Sun" for anything else.
CString GetWeekdayText(int day);
// The source text of a play list of n > 1 files behind its first file's name.
CString PlayListSuffix(int n, const CString& firstName);

class CScheduler_Setup_Wnd : public CWnd {
 public:
  static constexpr int kButtons = 10;
  enum Button { kModify, kAdd, kDelete, kList, kHolidays, kFindFile, kSave, kStop, kPause, kSourceCheck };
  static constexpr int kKindTrell = 0, kKindPC = 1, kKindTimer = 2;
  static constexpr int kRows = 11;
  static constexpr UINT kNameId = 28976, kSourceId = 28977;
  static constexpr int kNameChars = 31;  // an entry's name; the name box stops there
  static constexpr UINT kStartHourId = 28978, kStartMinuteId = 28979, kStartSecondId = 28980;
  static constexpr UINT kEndHourId = 28981, kEndMinuteId = 28982, kEndSecondId = 28983;
  static constexpr UINT kGroupBarId = 28982, kZoneBarId = 28983;
  static constexpr UINT_PTR kClockTimer = 3003, kSaveEndTimer = 8000;
  static constexpr int kWidth = 1280, kHeight = 297;

  CScheduler_Setup_Wnd();
  ~CScheduler_Setup_Wnd() override;

  void InitControls();
  void ShowEditor();
  void LoadEntry(const _scheduler_list2& entry);
  void RequestSave(int day);
  // Section "Holiday" of Scheduler_Cfg from the model's holidays; false when not written.
  // The Pause switch into the model and Scheduler_Cfg; false when not written.
  bool SavePause();
  // The button's action (none while the week-save thread runs).
  void RunAction(int index);
  // The running schedule entry stopped as at its end.
  void StopRunningEntry();

  // What the time lists show, as the entry's start or end.
  void GetFormTimes(_scheduler_list2& entry) const;
  // The end lists at start + seconds (23:59:59 when that passes midnight), at the start for
  // seconds 0 or less.
  void SetEndTime(int seconds);
  // The end time from the play length of the ticked files of the form's kind (TTS: the start).
  void ComputeEndTime(int kind);

  CSchedulerWnd* m_pScreen;  // the owner, set by the screen
  int m_nPressed;
  int m_nType;
  int m_nGroupPage;
  int m_nZonePage;
  BYTE m_bClockOn;
  BYTE m_bEnable;
  BYTE m_bPause;
  BYTE m_GroupSel[MAX_GROUP];
  BYTE m_ZoneSel[MAX_ZONE];
  BYTE m_OutputSel[8];
  BYTE m_bNote185;
  BYTE m_bNote183;
  CRect m_rcKind[3];  // Trell, PC, timer
  CRect m_rcEnableOff, m_rcEnableOn;
  CRect m_rcClock[6];
  CRect m_rcGroup[kRows];
  CRect m_rcZone[kRows];
  CRect m_rcOutput[8];
  CEdit* m_pNameEdit;
  CEdit* m_pSourceEdit;
  CFont m_ListFont, m_EditFont;
  CSSCombo m_StartHour, m_StartMinute, m_StartSecond;
  CComboBox m_EndHour, m_EndMinute, m_EndSecond;
  CImgScrollBar m_GroupBar, m_ZoneBar;
  CBmpButton* m_pButtons[kButtons];
  BYTE m_bShown;
  _scheduler_list2 m_Entry;
  int m_nTrack;
  CArray<_mp3_list, _mp3_list> m_EntryFiles;
  CDlg_Save* m_pSaveDlg;

 protected:
  // The add, modify and delete buttons: the form checked against the day's other entries and
  // stored with its play list into the current weekday, which is then saved. A refusal shows its
  // message and leaves the day, the files, the form and the selection as they were.
  void ModifyEntry();
  void AddEntry();
  void DeleteEntry();
  // The source button: the files of a PC or timer entry, or a Trell CD track or tuner preset.
  void ChooseSource();
  void EditHolidays();

  // The six time fields as the numbers their texts read: start h, m, s, end h, m, s.
  void ReadTimeFields(int times[6]) const;
  // Texts 63..68 (with the field focused) for an hour above 23 or a minute or second above 59.
  bool CheckTimeRanges(const int times[6]);
  // The form as an entry (ComposeEntry) when its times are in range and its start and end differ;
  // false after the refusal's text.
  bool ReadFormEntry(_scheduler_list2& entry);
  // A PC or timer entry has at least one file of its list ticked; false after text 55.
  bool CheckFilesTicked();
  // The working entry completed from the form: times, name, source text, type, track, groups
  // and the zones not already in a ticked group.
  _scheduler_list2 ComposeEntry(const int times[6]) const;
  // The files a PC or timer entry of the form plays, never empty when the file check passed:
  // for a PC entry the files last chosen, else the stored list of the entry loaded (a loaded
  // entry's files stay until chosen anew), else the ticked pool files.
  std::vector<CString> FormPlayList(const _scheduler_list2* stored) const;
  // Gives the entry its play list: number `keep` when it is the entry's own, else a free one;
  // false (with a message) when no number is free or the list cannot be written.
  bool StorePlayList(_scheduler_list2& entry, int keep, const std::vector<CString>& paths);
  void ChoosePcFiles();
  void ChooseTimerFiles();
  void ChooseTrellSource();
  bool EntrySelected() const;
  // The current weekday's entries with the screen's selected row in them; null after the text
  // for no row, no weekday or an empty day (none shown for a text 0).
  const CArray<_scheduler_list2, _scheduler_list2>* SelectedDayList(int noRow, int noDay, int emptyDay);
  CString FieldText(CWnd* field) const;

  void DrawAll(CDC* dc);
  void DrawKindMarks(CDC* dc);
  void DrawEnableMarks(CDC* dc);
  void DrawGroupRows(CDC* dc);
  void DrawZoneRows(CDC* dc);
  void DrawOutputs(CDC* dc);
  void DrawClock(CDC* dc);
  void DrawButton(CDC* dc, int index, int state);
  // Redraws parts straight onto the window.
  void Redraw(void (CScheduler_Setup_Wnd::*part)(CDC*));
  void RebuildOutputs();
  void EnableEndTimes(bool enable);
  void SelectTimes(int sh, int sm, int ss, int eh, int em, int es);
  void TickListFiles(CArray<_mp3_list, _mp3_list>& list, int playList);
  void ClickGroup(int g);
  void ClickZone(int z);
  void ClickOutput(int o);
  void ShowFirstNote();
  int ZoneCount() const;
  int ZonePages() const;  // pages of the zone list: at least one
  bool WorkerRunning() const;

  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg LRESULT OnEntrySelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectionCleared(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartTimeSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFirstNote(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
