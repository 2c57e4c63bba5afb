/*
 * Lets the operator edit ten commands as a grid of two-character byte boxes. The caller fills
 * m_Cmd and m_strDevice before running the dialog, OnInitDialog copies them into the boxes, and
 * OnSave checks the boxes and copies them back. RegisterTemplate must have run before the dialog
 * is created, and ByteBoxId ties the template's boxes to the controls attached later.
 */
#include "linksetup/Dialog_User_Setup.h"

#include "linksetup/KovMsg.h"

BEGIN_MESSAGE_MAP(CDialog_User_Setup, CDialog)
  ON_BN_CLICKED(IDOK, &CDialog_User_Setup::OnSave)
END_MESSAGE_MAP()

namespace {

// Columns stand 20 units apart for boxes 17 wide, which leaves a gap of 3.
constexpr int kColumnX[5] = {67, 87, 107, 127, 147};
constexpr int kRowY[10] = {47, 62, 78, 94, 109, 125, 140, 155, 170, 185};
constexpr int kCaptionY[10] = {50, 65, 80, 95, 110, 125, 140, 155, 170, 185};

int HexDigit(wchar_t ch) {
  if (ch >= L'0' && ch <= L'9') return ch - L'0';
  if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
  if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
  return -1;
}

}  // namespace

CDialog_User_Setup::CDialog_User_Setup(CWnd* parent) : CDialog(IDD_USER_SETUP, parent) {}

CDialog_User_Setup::~CDialog_User_Setup() = default;

// The ids are not one run: command 0 uses 1009 and then 1021..1024, command 1 starts at 1026, and
// command 9 ends at 1026 + 40 + 4 = 1070. The template and OnInitDialog both ask here, so they
// can't disagree.
int CDialog_User_Setup::ByteBoxId(int column, int command) {
  if (command == 0) return column == 0 ? IDC_USER_BYTE_FIRST : 1020 + column;
  return 1026 + 5 * (command - 1) + column;
}

void CDialog_User_Setup::RegisterTemplate() {
  kui::DialogTemplate t{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 316, 250,
                        L"User Define Command", L"MS Shell Dlg", 8, {}};
  t.items = {{L"BUTTON", L"Save", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 205, 229, 50, 14},
             {L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 259, 229, 50, 14},
             {L"BUTTON", L"", -1, BS_GROUPBOX, 0, 7, 7, 302, 219},
             {L"STATIC", L"Device", -1, 0, 0, 20, 21, 27, 10},
             {L"EDIT", L"", IDC_USER_DEVICE, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 48, 19, 114, 13},
             {L"BUTTON", L"User Command", -1, BS_GROUPBOX, 0, 17, 35, 283, 168}};
  for (int k = 0; k < 10; ++k) {
    CString caption;
    caption.Format(L"CMD #%d", k + 1);
    t.items.push_back({L"STATIC", caption, -1, 0, 0, 27, static_cast<short>(kCaptionY[k]), 35, 8});
    for (int c = 0; c < 5; ++c)
      t.items.push_back({L"EDIT", L"", ByteBoxId(c, k), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0,
                         static_cast<short>(kColumnX[c]), static_cast<short>(kRowY[k]), 17, 14});
  }
  t.items.push_back({L"STATIC", L"* Separator is a \",\"", -1, 0, 0, 21, 209, 271, 8});
  kui::RegisterDialogTemplate(IDD_USER_SETUP, std::move(t));
}

BOOL CDialog_User_Setup::OnInitDialog() {
  CDialog::OnInitDialog();
  m_editDevice.SubclassDlgItem(IDC_USER_DEVICE, this);
  for (int c = 0; c < 5; ++c)
    for (int k = 0; k < 10; ++k) {
      // The box is attached first; the limit and the text set below need its window.
      m_editByte[c][k].SubclassDlgItem(ByteBoxId(c, k), this);
      m_editByte[c][k].SetLimitText(2);
    }
  m_editDevice.SetWindowText(m_strDevice);
  // Five boxes a command: bytes past the fifth are not shown, and so not kept by a save.
  for (int k = 0; k < 10; ++k)
    for (int c = 0; c < 5 && c < static_cast<int>(m_Cmd[k].size()); ++c) {
      CString text;
      text.Format(L"%02x", m_Cmd[k][static_cast<size_t>(c)]);
      m_editByte[c][k].SetWindowText(text);
    }
  return TRUE;
}

// The commands are rebuilt in place, so after an error message m_Cmd may be partly filled. Its
// contents count only once the dialog has ended with IDOK.
void CDialog_User_Setup::OnSave() {
  for (int k = 0; k < 10; ++k) {
    m_Cmd[k].clear();
    for (int c = 0; c < 5; ++c) {
      CString text;
      m_editByte[c][k].GetWindowText(text);
      // Empty boxes leave no gap: 01, empty, 03 becomes the two bytes 01 03.
      if (text.IsEmpty()) continue;
      CString message;
      // 5b and 5d are the characters '[' and ']', which mark the start and end of a module frame.
      if (text == L"5b" || text == L"5B" || text == L"5d" || text == L"5D") {
        message.Format(L"Command:%d, Column:%d \n\r Reserved words", k + 1, c + 1);
        MessageBox(message, nullptr, MB_ICONINFORMATION);
        return;
      }
      // Both digits are required: a lone "5" gives -1 here and is refused instead of being read as
      // 05.
      const int high = text.GetLength() == 2 ? HexDigit(text[0]) : -1;
      const int low = text.GetLength() == 2 ? HexDigit(text[1]) : -1;
      if (high < 0 || low < 0) {
        message.Format(L"Command:%d, Column:%d \n\r Incorrect Hex Value", k + 1, c + 1);
        MessageBox(message, nullptr, MB_ICONERROR);
        return;
      }
      // "3f" becomes 3 << 4 | 15, that is 0x3F.
      m_Cmd[k].push_back(static_cast<BYTE>(high << 4 | low));
    }
  }
  m_editDevice.GetWindowText(m_strDevice);
  EndDialog(IDOK);
}
