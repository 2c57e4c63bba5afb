#pragma once
// The skinned message boxes: CMessage_Dlg (one or two lines, or twelve lines, and OK) and
// CMssage_Dlg (the same with OK and Cancel). Both are captionless modal dialogs drawn from the
// skin store, moved by dragging their body; their image buttons complete on the next left-button
// release after a press on them. Enter answers OK; Escape never closes them.
//
// Calling pattern: construct on the stack, optionally set m_nFontSize (9..12), set m_strLine1 and
// m_strLine2 (or m_strLines with m_bMultiLine), call DoModal.
#include <vector>

#include "console/shell/BmpButton.h"
#include "platform/ui/ui.h"

class CMessage_Dlg : public CDialog {
 public:
  enum { IDD = 353 };
  CMessage_Dlg();
  ~CMessage_Dlg() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void DescribeModal(kui::ModalInfo& info) const override;

  CBmpButton* m_pOkButton;
  CString m_strLine1;
  CString m_strLine2;
  CFont m_Font;
  CString m_strLines[12];
  CRect m_rcLines[12];
  int m_nPressed;  // 0 OK pressed and not yet released, -1 none
  int m_nFontSize;
  BOOL m_bMultiLine;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// A configuration file could not be written: the box names it (`what`, "Preset_Cfg" say) and the
// operation log says "<what> save failed!" under " System : ".
void ShowWriteFailedBox(const CString& what);

// A failed save could not put back the files it had already replaced (named in both logs): the
// box says so and names them, when given.
void ShowNotRestoredBox(const std::vector<CString>& files = {});

// The console's "locked" answer (language texts 3 and 4, font size 12) to an operator's click
// while the console is locked.
void ShowLockedBox();

class CMssage_Dlg : public CDialog {
 public:
  enum { IDD = 334 };
  CMssage_Dlg();
  ~CMssage_Dlg() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void DescribeModal(kui::ModalInfo& info) const override;

  CBmpButton* m_pOkButton;
  CBmpButton* m_pCancelButton;
  CString m_strLine1;
  CString m_strLine2;
  CFont m_Font;
  CString m_strLines[12];
  CRect m_rcLines[12];
  int m_nPressed;  // 0 OK, 1 Cancel, -1 none
  int m_nFontSize;
  BOOL m_bMultiLine;
  BOOL m_bAltOkImage;  // the OK button shows "btn_popup_submit" 2 and 3

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

