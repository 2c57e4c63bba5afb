#pragma once
// The Trell source picker: a modal dialog in which the operator chooses what a Trell schedule
// entry plays, a track of the disc in one of the CD players or a preset of the tuner. The left
// column lists the CD player and tuner sources in use, the right one the chosen source's tracks
// ("Track %d") or presets ("Preset %d"), eleven to a page. After IDOK the caller reads
// m_List[m_nSelRow] and m_nSelItem (0-based over all pages).
#include "common/skin/ImgScrollBar.h"
#include "platform/base/CArray.h"
#include "platform/ui/ui.h"

class CBmpButton;

// One source offered.
struct _Data_List {
  int nFlag;      // always 0
  int nType;      // 0..3 a CD player of that model, 4 the tuner
  int nReserved;  // always 0
  int nCdIndex;   // CD player slot among the in-use CD sources with a port 1..4; 6 outside; 0 tuner
  wchar_t szName[32];
};

class CTrellForScheduler : public CDialog {
 public:
  enum { IDD = 329 };
  static constexpr int kWidth = 382, kHeight = 369;
  static constexpr int kRows = 11;
  static constexpr int kOk = 0, kCancel = 1;
  static constexpr UINT kSourceBarId = 2205, kItemBarId = 2206;
  static constexpr int kTuner = 4;
  static constexpr int kNoSlot = 6;

  explicit CTrellForScheduler(CWnd* pParent = nullptr);
  ~CTrellForScheduler() override;

  BOOL OnInitDialog() override;

  // The sources in use with a type below 5, in source-table order (built at opening).
  void BuildList();
  // Tracks of a CD source (its slot's disc, none outside slots 0..5) or the tuner's presets.
  int ItemCount(int row) const;
  bool IsTuner(int row) const;
  int ItemPage() const;

  int m_nPressed;
  int m_nSelRow;
  int m_nSelItem;
  int m_nPresetCount;
  CBmpButton* m_pOK;
  CBmpButton* m_pCancel;
  CImgScrollBar m_SourceBar;
  CImgScrollBar m_ItemBar;
  CRect m_rcRow[kRows];
  CRect m_rcCell[kRows];
  int m_nPresetPage;
  int m_nTrackPage;
  CArray<_Data_List, _Data_List> m_List;

 protected:
  void DrawAll(CDC* dc);
  void DrawRow(CDC* dc, int k, bool chosen);
  void DrawCell(CDC* dc, int k);
  void DrawCells(CDC* dc);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()
};
