#pragma once
// The source file list dialogs: editors of audio file lists (MP3 and WAV) drawn on a skinned
// background as a paged check list of ten rows with each file's name and play length, a scroll
// bar and four image buttons (add, delete, confirm, close).
//
//   CDlgPCSchedulerSource  the PC scheduler pool, with a play-list box ordered by dragging
//   CDlgPCSource           its own copy of the PC player's files
//   CDlgTimerSource        the files of the "MP3 Source" folder, copied in and deleted there
//
// A file's length is measured by opening it with an audio-player object that is released again
// at once, also when the file cannot be opened.
#include "console/config/ScheduleFireRecords.h"
#include "console/shell/DragListBoxEx.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/audio/audio.h"
#include "platform/base/CArray.h"
#include "platform/ui/ui.h"

class CBmpButton;

constexpr int SOURCE_LIST_OWN = 0;
constexpr int SOURCE_LIST_PC_SCHEDULER = 1;
constexpr int SOURCE_LIST_MP3_SOURCE = 2;

using Mp3Array = CArray<_mp3_list, _mp3_list>;

// The play length of an audio file (zero when it cannot be opened), measured with a player
// object made and released for it.
kaudio::StreamTime MeasureFileTime(const wchar_t* path);

// What the three dialogs share: the list operations by list type, measuring, the rows, paging,
// the buttons, ESC kept from closing, and the restoring of check marks.
class CDlgSourceListBase : public CDialog {
 public:
  static constexpr int kRows = 10;
  static constexpr int kButtonAdd = 1, kButtonDelete = 2, kButtonConfirm = 3, kButtonClose = 4;
  static constexpr int kTextDuplicate = 16, kTextNothingChecked = 103;
  // A chosen path, or its target in the MP3 Source folder, over 259 characters; a name that is
  // no file's name.
  static constexpr int kTextPathTooLong = 193, kTextTargetTooLong = 194, kTextNotAFileName = 195;
  static constexpr int kMaxPath = 259;

  CDlgSourceListBase(UINT nIDTemplate, int nListType, CWnd* pParent = nullptr);
  ~CDlgSourceListBase() override;

  int GetListCount(int nListType) const;
  _mp3_list& GetListItem(int nIndex, int nListType, _mp3_list& item);
  void SetListItem(int nIndex, int nListType, _mp3_list item);
  void AddListItem(int nListType, _mp3_list item);
  void MeasurePlayLength(_mp3_list& item);
  void MeasureStreamTime(kaudio::StreamTime& time, const _mp3_list& item);
  void SavePCSchedulerList();
  // Every record unchecked, then the records checked at opening put back by path.
  void RestoreChecks();
  // Does the worked-on list hold no record with this path.
  bool IsNewFile(const CString& path) const;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  int m_nListType;
  int m_nPressed;
  int m_nPage;
  int m_nPageCount;
  int m_nLastRow;
  bool m_bCheckAll;
  CFont m_Font;
  CRect m_rcRow[kRows];
  CImgScrollBar m_ScrollBar;
  CBmpButton* m_pBtnClose;
  CBmpButton* m_pBtnAdd;
  CBmpButton* m_pBtnDelete;
  CBmpButton* m_pBtnConfirm;
  kaudio::Player* m_pPlayer;
  Mp3Array m_FileList;
  Mp3Array m_SavedList;

 protected:
  Mp3Array* ListOf(int nListType);
  const Mp3Array* ListOf(int nListType) const;
  // Opening steps shared by the classes: place and size by list type, font, rows, buttons,
  // scroll bar, pages, the check marks kept for Close.
  BOOL OnInitDialog() override;
  UINT BarId() const;
  void DrawRows(CDC* dc);
  void DrawRow(int n);
  void DrawOneRow(CDC* dc, int slot, int n);
  // The last page shown after an add: page = count / 10, the bar moved there silently.
  void ShowLastPage();
  // The file-open dialog: the chosen paths, or false when it was not confirmed.
  bool AddChosenFiles();
  bool ChooseFiles(int bufferChars, CStringArray& paths);
  CBmpButton* ButtonOf(int id) const;
  bool AnyChecked() const;
  // Language text in the skinned box; true when closed with its OK button.
  static bool ShowText(int text, int fontSize = 12);

  // What the classes do their own way. Check-all: every file checked, or cleared when
  // m_bCheckAll is set. A click on row `row` of the page holding file n (item, a copy of it).
  virtual void CheckAll();
  virtual void ClickRow(int n, int row, _mp3_list& item) = 0;
  // The add button: files chosen, measured and listed (the pool saved).
  virtual void AddFiles();
  // The delete button: every checked file whose ForgetFile agrees leaves the list (the pool
  // saved).
  void DeleteChecked();
  virtual bool ForgetFile(const CString&) { return true; }
  // The confirm button: IDOK with a checked file, else the nothing-checked text.
  virtual void Confirm();

  afx_msg void OnPaint();
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  bool PressButton(CPoint point);
  int ReleaseButton();
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()
};

class CDlgPCSchedulerSource : public CDlgSourceListBase {
 public:
  enum { IDD = 415 };
  static constexpr UINT kPlayListId = 1000;
  explicit CDlgPCSchedulerSource(CWnd* pParent = nullptr);

  CInterDragListBox m_PlayListBox;
  Mp3Array m_PlayList;

  void BuildPlayList();
  void UpdateHorizontalExtent();

 protected:
  BOOL OnInitDialog() override;
  void CheckAll() override;
  void ClickRow(int n, int row, _mp3_list& item) override;
  bool ForgetFile(const CString& path) override;
  void Confirm() override;

 private:
  void RemovePlayListItem(const CString& path);
};

class CDlgPCSource : public CDlgSourceListBase {
 public:
  enum { IDD = 330 };
  explicit CDlgPCSource(CWnd* pParent = nullptr);
  // The PC player's files into m_FileList (list type 0 only).
  void LoadPlayerList();

 protected:
  void ClickRow(int n, int row, _mp3_list& item) override;
  void Confirm() override;
};

class CDlgTimerSource : public CDlgSourceListBase {
 public:
  enum { IDD = 418 };
  explicit CDlgTimerSource(CWnd* pParent = nullptr);
  // Copies the chosen files into "MP3 Source" and lists them.
  void CopyFilesToSourceFolder();

 protected:
  void CheckAll() override {}  // one file is chosen at a time
  void ClickRow(int n, int row, _mp3_list& item) override;
  void AddFiles() override { CopyFilesToSourceFolder(); }
  bool ForgetFile(const CString& path) override;
};
