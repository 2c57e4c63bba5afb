/*
 * Keeps a coloured traffic log in a rich edit control and holds its size down. AddLog appends a
 * line at the end, measures how far the text grew and lets TrimOldest cut whole lines from the
 * front. The list of line lengths and the character total must describe the control's text
 * exactly, since the cut is worked out from them alone.
 */
#include "linksetup/SecretLogDlg.h"

#include "linksetup/KovMsg.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/sys/clock.h"

BEGIN_MESSAGE_MAP(CSecretLogDlg, CDialog)
  ON_BN_CLICKED(IDC_LOG_SAVE, &CSecretLogDlg::OnSave)
  ON_BN_CLICKED(IDC_LOG_CLEAR, &CSecretLogDlg::OnClear)
END_MESSAGE_MAP()

CSecretLogDlg::CSecretLogDlg() : CDialog(IDD_SECRET_LOG) {}

CSecretLogDlg::~CSecretLogDlg() = default;

void CSecretLogDlg::RegisterTemplate() {
  kui::RegisterDialogTemplate(
      IDD_SECRET_LOG,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 511, 277, L"Kovis Log", L"MS Shell Dlg", 9,
       {{L"RICHEDIT50W", L"", IDC_LOG_TEXT, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 7,
         497, 249},
        {L"BUTTON", L"Clear", IDC_LOG_CLEAR, BS_PUSHBUTTON | WS_TABSTOP, 0, 7, 258, 45, 12},
        {L"BUTTON", L"로그저장", IDC_LOG_SAVE, BS_PUSHBUTTON | WS_TABSTOP, 0, 296, 257, 45, 13},
        {L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 454, 256, 50, 14}}});
}

BOOL CSecretLogDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_Log.SubclassDlgItem(IDC_LOG_TEXT, this);
  return TRUE;
}

void CSecretLogDlg::AddLog(const CString& text, int direction) {
  // Before the dialog's window exists there is no control to write to, and the line is lost.
  if (!m_Log.m_hWnd) return;
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  CString line;
  line.Format(L"[%02d: %02d: %02d: %03d]\t", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  line += text;
  line += L"\r\n";
  // Finding the end also moves the caret there, which the colour and the insertion below rely on.
  const long start = EndPosition();
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_COLOR;
  cf.dwEffects = 0;
  cf.crTextColor = direction == 2 ? RGB(0, 0, 255) : RGB(0, 0, 0);
  m_Log.SetSelectionCharFormat(cf);
  m_Log.ReplaceSel(line);
  // The length is measured in the control rather than taken from the string, because a rich edit
  // counts CR LF as one character.
  m_LineLengths.push_back(EndPosition() - start);
  m_nChars += m_LineLengths.back();
  TrimOldest();
  m_Log.LineScroll(1);
}

long CSecretLogDlg::EndPosition() {
  m_Log.SetSel(-1, -1);
  long start = 0, end = 0;
  m_Log.GetSel(start, end);
  return end;
}

void CSecretLogDlg::TrimOldest() {
  if (m_nChars <= kMaxChars) return;
  // The oldest lines go, down to three quarters of the limit.
  long cut = 0;
  // Past 1048576 characters the log is cut to 786432 or fewer, so that a full log is not trimmed
  // again at the next line.
  while (!m_LineLengths.empty() && m_nChars > kMaxChars * 3 / 4) {
    cut += m_LineLengths.front();
    m_nChars -= m_LineLengths.front();
    m_LineLengths.pop_front();
  }
  m_Log.SetSel(0, cut);
  m_Log.ReplaceSel(L"");
  m_Log.SetSel(-1, -1);
}

CString CSecretLogDlg::GetLogText() const {
  CString text;
  if (m_Log.m_hWnd) m_Log.GetWindowText(text);
  return text;
}

void CSecretLogDlg::SaveLog() {
  const std::string narrow = kbase::WideToNarrow(std::wstring_view(GetLogText().GetString()));
  kfs::WriteWholeFile(std::wstring_view(L"Log.txt"), narrow.data(), narrow.size());  // silent either way
}

void CSecretLogDlg::ClearLog() {
  m_Log.SetSel(0, -1);
  m_Log.ReplaceSel(L"");
  // Lengths left from the erased text would make a later trim cut too much.
  m_LineLengths.clear();
  m_nChars = 0;
}
