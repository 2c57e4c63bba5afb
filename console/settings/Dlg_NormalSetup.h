#pragma once
// The normal macro editor: a modal, captionless dialog over the 16 normal macros, each a choice
// of up to four of the ten device sources and any zones (one by one, page by page, through the
// groups or all at once). Its save writes Normal_Macro in one replacement, brings the model to it
// and tells the window that opened it, which then has the normal macro table sent.
#include "console/config/ScheduleFireRecords.h"
#include "console/shell/BmpButton.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/ui/ui.h"

class CDlg_NormalSetup : public CDialog {
 public:
  enum { IDD = 364 };
  static constexpr UINT kScrollBarId = 29440;
  static constexpr int kSources = MAX_DEVICE_SOURCE, kMaxChosen = 4;
  enum Pressed { kNone = -1, kClose = 0, kSelectAll = 19, kClearAll = 20, kSave = 21 };

  CDlg_NormalSetup();
  ~CDlg_NormalSetup() override;

  BOOL OnInitDialog() override;
  // Writes all sixteen macros; false (nothing written) while an output channel is busy or when
  // the file could not be written.
  bool SaveNormalMacros();
  bool HasUnsavedChanges() const;
  int ChosenSources() const;

  HWND m_hWndOwner;  // receives WM_NORMAL_MACRO_SAVED
  int m_nPressed, m_nMacro, m_nZonePage, m_nGroupPage;
  BYTE m_bZone[MAX_NORMAL_MACRO][MAX_ZONE];
  WORD m_wSource[MAX_NORMAL_MACRO];
  BYTE m_bSource[MAX_NORMAL_MACRO][kSources];
  BYTE m_bGroup[MAX_NORMAL_MACRO][MAX_GROUP];
  CRect m_rcSource[kSources], m_rcMacro[MAX_NORMAL_MACRO], m_rcGroup[8], m_rcZone[80], m_rcZonePage[2];
  CRect m_rcSelectAll, m_rcClearAll, m_rcSave, m_rcClose;
  CBmpButton* m_pSourceButton[kSources];
  CImgScrollBar m_ScrollBar;
  CFont m_CaptionFont, m_NameFont;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC& dc);
  void ToggleSource(int s);
};
