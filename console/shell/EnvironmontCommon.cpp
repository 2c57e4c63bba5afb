/*
 * Stateless helpers that pass the pages' work on to the skin routines, the skinned dialog and the
 * platform's message boxes. ShowIf tests both the pointer and the window handle, so a page can
 * pass a control that is not created yet.
 */
#include "console/shell/EnvironmontCommon.h"

#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/sys/clock.h"

namespace kenv {

void ShowMessage(int fontSize, const CString& line1, const CString& line2) {
  CMessage_Dlg dlg;
  if (fontSize) dlg.m_nFontSize = fontSize;
  dlg.m_strLine1 = line1;
  dlg.m_strLine2 = line2;
  if (dlg.DoModal() == IDOK) Sleep(100);
}

void ShowPlatformMessage(CWnd* owner, int textNumber) {
  const CString text = GetLanguageText(textNumber);
  // Without a live owner window the text still appears, through the application's own box.
  if (owner && owner->GetSafeHwnd()) owner->MessageBox(text, nullptr, MB_OK);
  else AfxMessageBox(text, MB_OK);
}

void DrawMark(CDC* dc, const CRect& rc, bool on) {
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Environmont_ip_radio[on ? 1 : 0], rc.left, rc.top);
}

void ShowIf(CWnd* wnd, bool show) {
  if (wnd && wnd->GetSafeHwnd()) wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CreatePageFont(CWnd* wnd, CFont& font, int points, int weight) {
  kskin::CreateTextFont(wnd, font, L"Microsoft Sans Serif", weight, points);
}

}  // namespace kenv
