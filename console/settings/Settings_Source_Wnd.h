#pragma once
// The source macro key page of the settings screen: the four source macro keys of the operation
// screen, each a set of up to four of the ten sources, filled by dragging source cells onto the
// key rows and emptied by the rows' delete buttons. The save writes "Macro1".."Macro4" of
// section "SOURCE" of Device_Cfg and tells the operation screen to reload its keys.
#include <memory>

#include "console/config/ModelRecords.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/BmpButton.h"
#include "platform/ui/imagelist.h"

class CSettings_Source_Wnd : public CSettingsPage {
 public:
  static constexpr int kKeys = 4, kSources = MAX_DEVICE_SOURCE, kButtons = MAX_SOURCE, kMaxPerKey = 4;
  static constexpr int kWidth = 1280, kHeight = 626;
  static constexpr int kDeleteId = 16;  // delete button of key k: kDeleteId + k
  static constexpr UINT_PTR kDragTimer = 7791;

  CSettings_Source_Wnd();
  ~CSettings_Source_Wnd() override;

  void InitPage() override;
  void LoadPage() override;
  void DrawBackground(CDC* pDC, int x, int y) override;
  void SavePage() override;
  bool IsChanged() override;
  // The source table changed: the sources are made again and the key sets emptied.
  void OnSourceTableChanged();

  // Where key row k shows its n-th source.
  static CRect KeySlot(int key, int n);

  WORD m_wKeySet[kKeys];
  CRect m_rcKeyRow[kKeys];
  CRect m_rcSource[kSources];
  CBmpButton* m_pSource[kButtons];
  CBmpButton* m_pDelete[kKeys];
  int m_nPressBtn;
  int m_nDragSrc;
  int m_nDragKind;
  int m_bDragging;
  std::unique_ptr<CImageList> m_pDragImages;
  CPoint m_ptPress;
  CFont m_font;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  DECLARE_MESSAGE_MAP()

 private:
  void MakeSourceButtons();
  void DeleteSourceButtons();
  void DrawSources(CDC* pDC);
  void DrawKeyRow(CDC* pDC, int key);
  void DrawCell(CDC* pDC, int source, const CRect& rc, int nameTop);
  void StopDrag();
};
