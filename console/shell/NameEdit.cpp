/*
 * Reports the end of editing to the parent with one message, whether Enter is down or the focus
 * leaves. It is sent, not posted, so the parent can read the text during the call.
 */
#include "console/shell/NameEdit.h"

BEGIN_MESSAGE_MAP(CNameEdit, CEdit)
  ON_WM_CHAR()
  ON_CONTROL_REFLECT(EN_KILLFOCUS, &CNameEdit::OnKillFocus)
  ON_CONTROL_REFLECT(EN_CHANGE, &CNameEdit::OnChange)
END_MESSAGE_MAP()

CNameEdit::CNameEdit() : m_nID(0) {}

CNameEdit::~CNameEdit() = default;

void CNameEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (::GetKeyState(VK_RETURN) < 0) {
    // The handle is copied because the parent may destroy this edit while it handles the message.
    HWND self = m_hWnd;
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_NAMEEDIT_DONE, static_cast<WPARAM>(m_nID), 0);
    if (!::IsWindow(self)) return;  // the owner closed the edit while taking the text over
  }
  CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CNameEdit::OnKillFocus() {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_NAMEEDIT_DONE, static_cast<WPARAM>(m_nID), 0);
}

void CNameEdit::OnChange() {}
