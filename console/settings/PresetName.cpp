/*
 * Keeps two columns of zone names, one row for each output of each Lumo unit, and shows the rows
 * of one unit at a time. The file column is read from a first-name file and can be edited by
 * double click. The model's column is built from the configured zones, and a save writes it. Both
 * columns share one row index, unit times 16 plus output, which also names the section in the
 * file. A button acts when the mouse is released, while a press elsewhere first ends an open name
 * edit.
 */
#include "console/settings/PresetName.h"

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/settings/SettingsPage.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/profile/profile.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/paintdc.h"

using kmodel::Decimal;
using kmodel::ReadInt;
using kmodel::ReadString;

namespace {

constexpr int kFirstName = 19;
constexpr const wchar_t* kManager = L"First Name Manager";
enum Text { kTextSaved = 59, kTextNotFirstName = 60 };
constexpr int kCellW = 38, kCellH = 19;

// Reading and saving both build the section name here, so a saved row is found again. Units and
// zones count from 1: row 37 is output 5 of unit 2 and gives "Lumo3 ZONE6".
CString RowSection(int row) {
  CString section;
  section.Format(L"Lumo%d ZONE%d", row / MAX_LUMO_OUTPUT + 1, row % MAX_LUMO_OUTPUT + 1);
  return section;
}

void RegisterTemplate() {
  // The static's initialiser runs on the first call only, so later dialogs use the template
  // already registered.
  static const bool done = [] {
    kui::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 332;
    t.cy = 273;
    kui::RegisterDialogTemplate(CPresetName::IDD, t);
    return true;
  }();
  (void)done;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPresetName, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_MESSAGE(WM_NAMEEDIT_DONE, &CPresetName::OnNameEditDone)
END_MESSAGE_MAP()

CPresetName::CPresetName()
    : CDialog(IDD), m_nFileOut{}, m_nDeviceOut{}, m_nUnit(0), m_nEditRow(-1), m_nPressed(kNone), m_pButton{},
      m_strFileLabel(L"First_Name.QXF"), m_pEdit(nullptr) {
  RegisterTemplate();
  // Tabs are 50 pixels wide and start every 55, so unit 2 spans x 167 to 217.
  for (int u = 0; u < MAX_LUMO; ++u) m_rcUnit[u].SetRect(57 + 55 * u, 35, 107 + 55 * u, 83);
  for (int r = 0; r < kUnitRows; ++r) {
    // y is the lower edge of a row: row 0 ends at 143 and row 15 at 503, above the buttons that
    // start at 522.
    const int y = 143 + 24 * r;
    m_rcFileOut[r].SetRect(113, y - 18, 150, y);
    m_rcDeviceOut[r].SetRect(201, y - 18, 238, y);
    m_rcFileName[r].SetRect(273, y - 17, 363, y);
    m_rcDeviceName[r].SetRect(385, y - 17, 475, y);
  }
}

CPresetName::~CPresetName() {
  // The dialog owns its buttons and the name edit. The pointers start as null, so this also holds
  // for a dialog that was never opened.
  for (CBmpButton*& b : m_pButton) {
    delete b;
    b = nullptr;
  }
  delete m_pEdit;
}

BOOL CPresetName::OnInitDialog() {
  CDialog::OnInitDialog();
  kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 600, 10);
  kskin::CreateTextFont(this, m_FitFont, L"Microsoft Sans Serif", 400, 8);
  LoadFileNames(g_INIManager.GetFilePath(kFirstName));
  LoadDeviceNames();
  // The size comes before the centring, which has to work with the final size.
  SetWindowPos(nullptr, 0, 0, 664, 547, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  auto& skin = g_ImgContainer;
  m_pButton[0] = kskin::MakeButton(GetSafeHwnd(), CRect(569, 522, 642, 541), kOk, skin.m_Bmp_Preset_First_ok[0],
                                   skin.m_Bmp_Preset_First_ok[1]);
  m_pButton[1] = kskin::MakeButton(GetSafeHwnd(), CRect(477, 522, 550, 541), kSave, skin.m_Bmp_Preset_First_save[0],
                                   skin.m_Bmp_Preset_First_save[1]);
  m_pButton[2] = kskin::MakeButton(GetSafeHwnd(), CRect(347, 522, 445, 541), kLoad,
                                   skin.m_Bmp_Preset_First_load_file[0], skin.m_Bmp_Preset_First_load_file[1]);
  m_pEdit = new CNameEdit;
  // One edit box serves every row. It is made hidden and one pixel large, and a double click moves
  // it over the name to be changed.
  m_pEdit->Create(WS_CHILD | WS_VISIBLE | ES_CENTER, CRect(0, 0, 1, 1), this, kEditId);
  // OnNameEditDone takes a message as the end of an edit only when it carries this id.
  m_pEdit->m_nID = kEditId;
  m_pEdit->SetFont(&m_Font);
  m_pEdit->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CPresetName::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape go to the focused window (Enter ends a name edit); the dialog stays open.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
    // TRUE marks the message as handled. The base class would take Enter as OK and Escape as
    // Cancel and close the dialog.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// bufferChars counts a closing zero, so 1024 keeps at most 1023 characters of a name. A row
// without an "out" value reads as 0 and gets an empty name; one with a channel but no name gets
// "None".
void CPresetName::LoadFileNames(const CString& path, int bufferChars) {
  int outOfRange = 0;
  for (int row = 0; row < kRows; ++row) {
    const CString section = RowSection(row);
    int out = ReadInt(section, L"out", 0, path);
    // A chosen file may hold anything: only "no zone" and the 8 output channels are shown.
    if (out < 0 || out > MAX_OUTPUT) {
      out = 0;
      ++outOfRange;
    }
    // OnPaint uses this value as the index of a picture cell, so it must be within 0..MAX_OUTPUT
    // by now.
    m_nFileOut[row] = out;
    m_strFileName[row].Empty();
    if (out != 0) m_strFileName[row] = ReadString(section, L"1", L"None", path).Left(bufferChars - 1);
  }
  // The bad values are counted and logged once for the whole file, not row by row.
  if (outOfRange)
    g_EventLog.LogEvent(L" System : ", L"First-Name file %s: %d output values outside 0..8 read as 0", path,
                        outOfRange);
}

// Each zone goes to the row of its unit and output: nLumo 2 with nIndex 5 fills row 37. Zones
// outside the units or outputs are skipped, and when two zones share an output the later one in
// the table stays.
void CPresetName::LoadDeviceNames() {
  const auto& model = g_SystemConfig;
  for (int& out : m_nDeviceOut) out = 0;
  for (int z = 0; z < model.m_nZoneCount && z < MAX_ZONE; ++z) {
    const _zone_info& zone = model.m_Zones[z];
    if (zone.nLumo < 0 || zone.nLumo >= MAX_LUMO || zone.nIndex < 0 || zone.nIndex >= MAX_LUMO_OUTPUT) continue;
    const int row = zone.nLumo * MAX_LUMO_OUTPUT + zone.nIndex;
    // The model counts channels from 0, the dialog from 1, with 0 for no zone. A zone whose nOut
    // is -1 therefore shows as 0.
    m_nDeviceOut[row] = zone.nOut + 1;
    m_strDeviceName[row] = zone.szName;
  }
}

bool CPresetName::SaveFirstNames() {
  kprofile::ProfileRewrite file(g_INIManager.GetFilePath(kFirstName), kprofile::ProfileRewrite::Start::Existing);
  file.WriteSection(kManager, L"");
  // LoadFirstNameFile accepts a file by this mark, so a file saved without it could not be loaded
  // again.
  file.WriteString(kManager, L"use", L"1");
  // Rows without a zone are written too, with "out" 0, so an output that has lost its zone does
  // not keep its earlier channel in the file.
  for (int row = 0; row < kRows; ++row) {
    const CString section = RowSection(row);
    file.WriteString(section, L"out", Decimal(m_nDeviceOut[row]));
    file.WriteString(section, L"1", m_strDeviceName[row]);
  }
  // Success is reported and logged only after the commit; a failure leaves through the error
  // report.
  if (!file.Commit()) {
    CSettingsPage::ReportWriteFailed(L"First_Name");
    return false;
  }
  kenv::ShowMessage(0, GetLanguageText(kTextSaved));
  g_EventLog.LogEvent(L" System : ", L"Success save First-Name Information!!");
  return true;
}

void CPresetName::LoadFirstNameFile() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"First Name Files(*.QXF)|*.QXF||",
                  this);
  dlg.m_ofn.lpstrInitialDir = g_szAppPath;
  // Up to the check of the manager section nothing is changed, so a cancelled choice or a refused
  // file leaves the column and its label as they were.
  if (dlg.DoModal() != IDOK) return;
  const CString path = dlg.GetPathName();
  if (ReadInt(kManager, L"use", 0, path) == 0) {
    kenv::ShowPlatformMessage(this, kTextNotFirstName);
    return;
  }
  m_strFileLabel = dlg.GetFileName();
  // With 512 a name from a chosen file is cut to 511 characters.
  LoadFileNames(path, 512);
  Invalidate(FALSE);
}

void CPresetName::OnPaint() {
  CPaintDC dc(this);
  auto& skin = g_ImgContainer;
  kskin::DrawPicture(&dc, skin.m_Bmp_Preset_first_name_bg, 0, 0);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&m_Font);
  if (!m_strFileLabel.IsEmpty()) {
    dc.SetTextColor(RGB(255, 255, 0));
    CRect label(143, 6, 443, 26);
    dc.DrawText(m_strFileLabel, &label, DT_LEFT | DT_TOP | DT_SINGLELINE);
  }
  // Only the chosen unit's picture is drawn; for the other units the background shows.
  kskin::DrawPicture(&dc, skin.m_Bmp_Setting_num_rm_on[m_nUnit], m_rcUnit[m_nUnit].left, m_rcUnit[m_nUnit].top);
  COnlyBmp* cells = skin.m_Bmp_Preset_output_num;
  dc.SetTextColor(RGB(250, 250, 250));
  for (int r = 0; r < kUnitRows; ++r) {
    const int row = m_nUnit * kUnitRows + r;
    if (cells) {
      // The strip holds one cell per channel number, 38 pixels wide: channel 3 is taken from x 114
      // to 152.
      cells->DrawPart(&dc, m_rcFileOut[r], CRect(m_nFileOut[row] * kCellW, 0, (m_nFileOut[row] + 1) * kCellW, kCellH));
      cells->DrawPart(&dc, m_rcDeviceOut[r],
                      CRect(m_nDeviceOut[row] * kCellW, 0, (m_nDeviceOut[row] + 1) * kCellW, kCellH));
    }
    for (auto [rc, text] : {std::pair{m_rcFileName[r], m_strFileName[row]},
                            std::pair{m_rcDeviceName[r], m_strDeviceName[row]}}) {
      kskin::DrawPicture(&dc, skin.m_Bmp_Preset_First_Name_Edit_bg, rc.left, rc.top);
      // A name wider than its field takes the smaller font, and is cut with "..." only when
      // even that does not hold it.
      const bool wide = dc.GetTextExtent(text).cx > rc.Width() - 2;
      if (wide) dc.SelectObject(&m_FitFont);
      // DT_NOPREFIX shows an "&" in a name as it is instead of underlining the next letter.
      dc.DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      if (wide) dc.SelectObject(&m_Font);
    }
  }
  dc.SelectObject(old);
}

CBmpButton* CPresetName::ButtonAt(CPoint point) const {
  for (CBmpButton* b : m_pButton)
    if (b && b->m_rcButton.PtInRect(point)) return b;
  return nullptr;
}

void CPresetName::EndEdit() {
  // Without an open edit this does nothing, so callers need not check first.
  if (m_nEditRow < 0 || !m_pEdit) return;
  // The target row depends on m_nUnit, so an edit must be ended before the unit changes.
  m_pEdit->GetWindowText(m_strFileName[m_nUnit * kUnitRows + m_nEditRow]);
  m_pEdit->ShowWindow(SW_HIDE);
  m_nEditRow = -1;
  Invalidate(FALSE);
}

void CPresetName::OnLButtonDown(UINT, CPoint point) {
  if (CBmpButton* b = ButtonAt(point)) {
    kskin::DrawButtonNow(this, b, true);
    m_nPressed = b->m_nIndex;
    return;
  }
  EndEdit();
  for (int u = 0; u < MAX_LUMO; ++u) {
    if (!m_rcUnit[u].PtInRect(point)) continue;
    if (u != m_nUnit) {
      m_nUnit = u;
      Invalidate(FALSE);
    }
    return;
  }
  // The template has no title bar. Passing the press on as one on the caption lets the operator
  // drag the dialog by its free area.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CPresetName::OnLButtonUp(UINT, CPoint) {
  // The release point is not looked at: the button that was pressed acts even if the mouse has
  // left it.
  const int pressed = m_nPressed;
  if (pressed == kNone) return;
  // Cleared before the action, since the file dialog runs its own message loop and a release in
  // that time must not start the action again.
  m_nPressed = kNone;
  for (CBmpButton* b : m_pButton)
    if (b && b->m_nIndex == pressed) kskin::DrawButtonNow(this, b, false);
  switch (pressed) {
    case kOk: OnOK(); break;
    case kSave: SaveFirstNames(); break;
    case kLoad: LoadFirstNameFile(); break;
    default: break;
  }
}

void CPresetName::OnLButtonDblClk(UINT, CPoint point) {
  for (int r = 0; r < kUnitRows; ++r) {
    if (!m_rcFileName[r].PtInRect(point)) continue;
    const int row = m_nUnit * kUnitRows + r;
    // A row without a channel in the file has no name to edit.
    if (m_nFileOut[row] == 0 || !m_pEdit) return;
    // The first click of the double click has already gone through OnLButtonDown and ended an
    // earlier edit, so the row can be replaced here.
    m_nEditRow = r;
    const CRect& rc = m_rcFileName[r];
    m_pEdit->SetWindowText(m_strFileName[row]);
    m_pEdit->MoveWindow(rc.left + 1, rc.top + 1, rc.Width() - 1, rc.Height() - 1);
    m_pEdit->ShowWindow(SW_SHOW);
    m_pEdit->SetFocus();
    return;
  }
}

LRESULT CPresetName::OnNameEditDone(WPARAM wParam, LPARAM) {
  if (wParam == kEditId) EndEdit();
  return 0;
}
