#pragma once
// A single-line edit for names and values that tells its parent, with WM_NAMEEDIT_DONE, when
// the operator presses Enter in it or leaves it, so that the parent can take the text over.
#include "platform/ui/controls.h"

// Sent to the parent: wParam = the edit's m_nID, lParam 0.
constexpr UINT WM_NAMEEDIT_DONE = WM_USER + 48;

class CNameEdit : public CEdit {
 public:
  CNameEdit();
  ~CNameEdit() override;

  int m_nID;  // the owner sets it to the edit's control id after creating it

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus();
  afx_msg void OnChange();
  DECLARE_MESSAGE_MAP()
};
