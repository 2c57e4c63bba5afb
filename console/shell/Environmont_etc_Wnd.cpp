/*
 * Runs the settings page: Init builds the boxes, labels, buttons and hit rectangles and ends by
 * loading, clicks then alter the page's members, and SaveSettings writes the result back. The name
 * and the PD value live in their edit boxes until a save, while the switches and chime paths live
 * in members. IsModified compares both kinds with what the settings file gives, not with the
 * copies kept at load. The switch marks are painted from the members onto the page itself, so a
 * changed switch needs RedrawMarks, while a changed chime path needs RefreshLabels.
 */
#include "console/shell/Environmont_etc_Wnd.h"

#include <cwchar>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/SharedFunctions.h"
#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/profile/profile.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kPageWidth = 1090, kPageHeight = 681;
constexpr int kTextPdTooLong = 25, kTextSaved1 = 26, kTextSaved2 = 27;
// Largest PD value accepted. The box admits two digits, so 29 to 99 can be typed; OnLButtonUp
// turns them away before it calls SaveSettings.
constexpr int kMaxPdOnTime = 28;
const wchar_t* const kEtc = L"ETC";
const CRect kNameRect(220, 101, 503, 123), kPdRect(220, 142, 300, 164);
const CRect kStartLabelRect(220, 306, 481, 332), kEndLabelRect(220, 336, 481, 362);
const CRect kStartChimeRect(501, 306, 536, 332), kEndChimeRect(501, 336, 536, 362);
const CRect kSaveRect(274, 523, 390, 558);

// A missing key yields def. LoadSettings and IsModified must pass the same default for a key, or
// an untouched page would count as modified whenever the key is absent.
int ReadInt(const wchar_t* key, int def) { return g_INIManager.GetInt(kenv::kSystemCfg, kEtc, key, def); }
CString ReadText(const wchar_t* key, const CString& def) {
  return g_INIManager.GetString(kenv::kSystemCfg, kEtc, key, def);
}
CString Decimal(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}
// Path used while the file names no chime: with g_szAppPath at C:\App, startchime.mp3 becomes
// C:\App\startchime.mp3.
CString DefaultChime(const wchar_t* name) {
  CString path;
  path.Format(L"%s\\%s", g_szAppPath, name);
  return path;
}

}  // namespace

BEGIN_MESSAGE_MAP(CEnvironmont_etc_Wnd, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CEnvironmont_etc_Wnd::CEnvironmont_etc_Wnd()
    : m_nPressedButton(-1),
      m_bPageVisible(0),
      m_bOutputMixing(1),
      m_bDirectGroup(0),
      m_bDirectAllSelect(0),
      m_bDirectPreset(1),
      m_bErrorBeep(0),
      m_bByOrder(0),
      m_nOrderHigh(0),
      m_nOrderSame(0),
      m_nOrderLow(0),
      m_nMessageSet(1),
      m_nPdOnTime(0),
      m_pNameEdit(nullptr),
      m_pPdEdit(nullptr),
      m_pStartChimeLabel(nullptr),
      m_pEndChimeLabel(nullptr),
      m_pSaveButton(nullptr),
      m_pStartChimeButton(nullptr),
      m_pEndChimeButton(nullptr),
      m_pNetwork(nullptr) {}

// Init may not have run, so each pointer may still be null. The window is destroyed before its
// object is deleted. m_pNetwork is left alone because the page does not own it.
CEnvironmont_etc_Wnd::~CEnvironmont_etc_Wnd() {
  delete m_pSaveButton;
  delete m_pStartChimeButton;
  delete m_pEndChimeButton;
  for (CWnd* wnd : std::initializer_list<CWnd*>{m_pNameEdit, m_pPdEdit, m_pStartChimeLabel, m_pEndChimeLabel}) {
    if (wnd && wnd->GetSafeHwnd()) wnd->DestroyWindow();
    delete wnd;
  }
}

// Call it once, after the page window exists: the children need it as parent, and a second call
// would overwrite the pointers without freeing the first set. LoadSettings comes last because it
// fills the boxes and labels created here.
void CEnvironmont_etc_Wnd::Init() {
  kenv::CreatePageFont(this, m_Font, 10, 600);
  auto& skin = g_ImgContainer;
  m_pSaveButton = kskin::MakeButton(GetSafeHwnd(), kSaveRect, 1, skin.m_Bmp_Setting_btn_setup_save[0],
                                    skin.m_Bmp_Setting_btn_setup_save[1]);
  COnlyBmp* const* find = skin.m_Bmp_Environmont_btn_find_file_etc;
  // The 3 and 4 given here come back as m_nIndex in OnLButtonDown and are the numbers OnLButtonUp
  // tests, so the three places must agree.
  m_pStartChimeButton = kskin::MakeButton(GetSafeHwnd(), kStartChimeRect, 3, find[0], find[1]);
  m_pEndChimeButton = kskin::MakeButton(GetSafeHwnd(), kEndChimeRect, 4, find[0], find[1]);

  // The caption is only a filler: LoadSettings replaces it with the file name through
  // RefreshLabels at the end of Init.
  m_pStartChimeLabel = new CStatic;
  m_pStartChimeLabel->Create(L" Start Chime.", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, kStartLabelRect, this);
  m_pEndChimeLabel = new CStatic;
  m_pEndChimeLabel->Create(L" End Chime.", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, kEndLabelRect, this);
  m_pNameEdit = new CEdit;
  m_pNameEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, kNameRect, this, kNameEdit);
  m_pNameEdit->SetLimitText(30);
  m_pPdEdit = new CEdit;
  m_pPdEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, kPdRect, this, kPdEdit);
  m_pPdEdit->SetLimitText(2);
  for (CWnd* wnd : std::initializer_list<CWnd*>{m_pStartChimeLabel, m_pEndChimeLabel, m_pNameEdit, m_pPdEdit})
    wnd->SetFont(&m_Font);
  for (CEdit* edit : {m_pNameEdit, m_pPdEdit}) {
    edit->SetMargins(2, 2);
    // The boxes are created visible but the page may be hidden at this time (m_bPageVisible starts
    // at 0), so they follow the page's state here and ShowControls afterwards.
    kenv::ShowIf(edit, m_bPageVisible != 0);
  }

  m_rcMixing[0].SetRect(220, 182, 243, 206);
  m_rcMixing[1].SetRect(403, 182, 426, 206);
  m_rcDirect[0].SetRect(219, 224, 242, 248);
  m_rcDirect[1].SetRect(332, 224, 355, 248);
  m_rcDirect[2].SetRect(452, 224, 475, 248);
  m_rcErrorBeep[0].SetRect(220, 262, 243, 286);
  m_rcErrorBeep[1].SetRect(403, 262, 426, 286);
  m_rcMessageSet[0].SetRect(220, 372, 243, 396);
  m_rcMessageSet[1].SetRect(403, 372, 426, 396);

  LoadSettings();
}

// Also works before the controls exist: missing boxes and labels are skipped and only the members
// and g_SystemConfig are filled.
void CEnvironmont_etc_Wnd::LoadSettings() {
  m_strName = ReadText(L"Name", L"Talvor Vemo System");
  if (m_pNameEdit) m_pNameEdit->SetWindowText(m_strName);
  if (m_pPdEdit) m_pPdEdit->SetWindowText(Decimal(ReadInt(L"PD On Time", 10)));
  // Only an exact 1 counts as on here, while the switches below take any nonzero number: a stored
  // 2 loads as off for Output_Mixing but as on for Direct Group.
  m_bOutputMixing = ReadInt(L"Output_Mixing", 1) == 1 ? 1 : 0;
  m_bDirectGroup = ReadInt(L"Direct Group", 0) != 0;
  m_bDirectAllSelect = ReadInt(L"Direct All Select", 0) != 0;
  m_bDirectPreset = ReadInt(L"Direct Preset", 1) != 0;
  m_bErrorBeep = ReadInt(L"ERROR BEEP", 0) != 0;
  m_strStartChime = ReadText(L"START_CHIME", DefaultChime(L"startchime.mp3"));
  m_strEndChime = ReadText(L"END_CHIME", DefaultChime(L"endchime.mp3"));
  // Kept as the number read, not folded to 0 or 1; DrawMarks shows any nonzero value as on.
  m_nMessageSet = ReadInt(L"MESSAGE_SET", 1);
  m_bByOrder = ReadInt(L"By Order", 0) != 0;
  m_nOrderHigh = ReadInt(L"Order_High", 0) != 0;
  m_nOrderSame = ReadInt(L"Order_Same", 0) != 0;
  m_nOrderLow = ReadInt(L"Order_Low", 0) != 0;

  g_SystemConfig.m_bOutputMixing = m_bOutputMixing;
  g_SystemConfig.m_bDirectGroup = m_bDirectGroup;
  g_SystemConfig.m_bDirectAllSelect = m_bDirectAllSelect;
  g_SystemConfig.m_bDirectPreset = m_bDirectPreset;
  g_SystemConfig.m_strStartChime = m_strStartChime;
  g_SystemConfig.m_strEndChime = m_strEndChime;
  g_SystemConfig.m_bMessageSet = m_nMessageSet;
  // Has to follow the reading of both chime paths, since the label texts are built from them.
  RefreshLabels();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// The box's text as a number. Text without leading digits, such as an empty box, gives 0, and "07"
// gives 7.
int CEnvironmont_etc_Wnd::PdNumber() const {
  CString text;
  if (m_pPdEdit) m_pPdEdit->GetWindowText(text);
  return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

// Stops at the first difference. The edit boxes are read directly because typing changes no
// member.
BOOL CEnvironmont_etc_Wnd::IsModified() {
  CString name;
  if (m_pNameEdit) m_pNameEdit->GetWindowText(name);
  if (ReadText(L"Name", L"Talvor Vemo System") != name) return TRUE;
  if (ReadInt(L"PD On Time", 10) != PdNumber()) return TRUE;
  struct Flag {
    const wchar_t* key;
    int def;
    int value;
  };
  // Keys compared as numbers, each with the default LoadSettings uses: with no MESSAGE_SET in the
  // file both sides start from 1, so the page counts as unchanged until the operator switches it
  // off.
  const Flag flags[] = {{L"Output_Mixing", 1, m_bOutputMixing},   {L"Direct Group", 0, m_bDirectGroup},
                        {L"Direct All Select", 0, m_bDirectAllSelect}, {L"Direct Preset", 1, m_bDirectPreset},
                        {L"Order_High", 0, m_nOrderHigh},          {L"Order_Same", 0, m_nOrderSame},
                        {L"Order_Low", 0, m_nOrderLow},            {L"By Order", 0, m_bByOrder},
                        {L"ERROR BEEP", 0, m_bErrorBeep},          {L"MESSAGE_SET", 1, m_nMessageSet}};
  for (const Flag& f : flags)
    if (ReadInt(f.key, f.def) != f.value) return TRUE;
  if (ReadText(L"START_CHIME", DefaultChime(L"startchime.mp3")) != m_strStartChime) return TRUE;
  if (ReadText(L"END_CHIME", DefaultChime(L"endchime.mp3")) != m_strEndChime) return TRUE;
  return FALSE;
}

// Needs Init to have run, as the edit boxes are used without a null test. The PD value is taken
// twice: as typed for the file, and as a number for m_nPdOnTime and g_SystemConfig.
BOOL CEnvironmont_etc_Wnd::SaveSettings() {
  CString name, pd;
  m_pNameEdit->GetWindowText(name);
  m_pPdEdit->GetWindowText(pd);
  const int pdNumber = PdNumber();

  // The page's own keys in one replacement of the file; every other key of the section stays.
  kprofile::ProfileRewrite file(g_INIManager.GetFilePath(kenv::kSystemCfg), kprofile::ProfileRewrite::Start::Existing);
  file.WriteString(kEtc, L"Name", name);
  file.WriteString(kEtc, L"PD On Time", pd);
  // The page has no control for these two values; they are written from g_SystemConfig, so what
  // the program holds in memory replaces what the file had.
  file.WriteString(kEtc, L"Lumo FAULT COUNT", Decimal(g_SystemConfig.m_nLumoFaultCount));
  file.WriteString(kEtc, L"Lumo FAULT CHECK TIME", Decimal(g_SystemConfig.m_nLumoFaultCheckTime));
  file.WriteString(kEtc, L"By Order", Decimal(m_bByOrder));
  file.WriteString(kEtc, L"Output_Mixing", Decimal(m_bOutputMixing));
  file.WriteString(kEtc, L"Direct Group", Decimal(m_bDirectGroup));
  file.WriteString(kEtc, L"Direct All Select", Decimal(m_bDirectAllSelect));
  file.WriteString(kEtc, L"Direct Preset", Decimal(m_bDirectPreset));
  file.WriteString(kEtc, L"ERROR BEEP", Decimal(m_bErrorBeep));
  file.WriteString(kEtc, L"START_CHIME", m_strStartChime);
  file.WriteString(kEtc, L"END_CHIME", m_strEndChime);
  file.WriteString(kEtc, L"MESSAGE_SET", Decimal(m_nMessageSet));
  // On failure neither the members nor g_SystemConfig have been touched, and the operator's
  // entries are still on the page for another try.
  if (!file.Commit()) {
    g_EventLog.LogEvent(kenv::kSystemCategory, L"ETC Environmont Save failed!");
    return FALSE;
  }
  m_nPdOnTime = pdNumber;
  m_strName = name;

  g_SystemConfig.m_bOutputMixing = m_bOutputMixing;
  g_SystemConfig.m_bDirectGroup = m_bDirectGroup;
  g_SystemConfig.m_bDirectAllSelect = m_bDirectAllSelect;
  g_SystemConfig.m_bDirectPreset = m_bDirectPreset;
  g_SystemConfig.m_nPDOnTime = pdNumber;
  g_SystemConfig.m_bErrorBeep = m_bErrorBeep;
  g_SystemConfig.m_strStartChime = m_strStartChime;
  g_SystemConfig.m_strEndChime = m_strEndChime;
  g_SystemConfig.m_bMessageSet = m_nMessageSet;

  kenv::ShowMessage(11, GetLanguageText(kTextSaved1), GetLanguageText(kTextSaved2));
  g_EventLog.LogDebug(kenv::kSystemCategory, L"ETC Environmont Save!");
  g_EventLog.LogEvent(kenv::kSystemCategory, L"ETC Environmont Save!");
  return TRUE;
}

void CEnvironmont_etc_Wnd::DrawBackground(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Environmont_background_environmont_etc_sub, x, y);
}

void CEnvironmont_etc_Wnd::ShowControls(BOOL show) {
  for (CWnd* wnd : std::initializer_list<CWnd*>{m_pNameEdit, m_pPdEdit}) kenv::ShowIf(wnd, show != FALSE);
}

CString CEnvironmont_etc_Wnd::ChimeLabel(const CString& path) {
  return L" " + PathFileName(path);
}

// Sets a label only when its text differs. OnPaint calls this on each paint of the visible page,
// and setting the same text again would repaint the label for nothing.
void CEnvironmont_etc_Wnd::RefreshLabels() {
  struct Label {
    CStatic* label;
    const CString& path;
  };
  for (const Label& l : {Label{m_pStartChimeLabel, m_strStartChime}, Label{m_pEndChimeLabel, m_strEndChime}}) {
    if (!l.label || !l.label->GetSafeHwnd()) continue;
    CString shown;
    l.label->GetWindowText(shown);
    const CString wanted = ChimeLabel(l.path);
    if (shown != wanted) l.label->SetWindowText(wanted);
  }
}

// Each on/off pair is drawn as a whole, one rectangle set and the other not, so the half that was
// just left loses its mark. The three direct switches are independent and may all be set.
void CEnvironmont_etc_Wnd::DrawMarks(CDC* dc) {
  kenv::DrawMark(dc, m_rcMixing[0], m_bOutputMixing == 0);
  kenv::DrawMark(dc, m_rcMixing[1], m_bOutputMixing != 0);
  kenv::DrawMark(dc, m_rcDirect[0], m_bDirectGroup != 0);
  kenv::DrawMark(dc, m_rcDirect[1], m_bDirectAllSelect != 0);
  kenv::DrawMark(dc, m_rcDirect[2], m_bDirectPreset != 0);
  kenv::DrawMark(dc, m_rcErrorBeep[0], m_bErrorBeep != 0);
  kenv::DrawMark(dc, m_rcErrorBeep[1], m_bErrorBeep == 0);
  kenv::DrawMark(dc, m_rcMessageSet[0], m_nMessageSet != 0);
  kenv::DrawMark(dc, m_rcMessageSet[1], m_nMessageSet == 0);
}

// Paints at once through a client DC instead of waiting for WM_PAINT. A hidden page must not
// paint, hence the same test as in OnPaint.
void CEnvironmont_etc_Wnd::RedrawMarks() {
  if (!m_bPageVisible) return;
  CClientDC dc(this);
  DrawMarks(&dc);
}

void CEnvironmont_etc_Wnd::OnPaint() {
  // Must be created before the early return: it validates the update region, and without that
  // Windows would go on sending WM_PAINT to the hidden page.
  CPaintDC dc(this);
  if (!m_bPageVisible) return;
  kenv::DrawOffscreen(&dc, 0, 0, kPageWidth, kPageHeight, [this](CDC& mem) {
    DrawBackground(&mem, 0, 0);
    DrawMarks(&mem);
  });
  RefreshLabels();
}

// The first area hit ends the search. Switches change on the press itself, while the save and
// chime buttons are only remembered in m_nPressedButton and act on release.
void CEnvironmont_etc_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pSaveButton && m_pSaveButton->m_rcButton.PtInRect(point)) {
    m_nPressedButton = 1;
    kskin::DrawButtonNow(this, m_pSaveButton, true);
    return;
  }
  // Same order as m_rcDirect, so index i links a rectangle with its switch.
  BYTE* direct[] = {&m_bDirectGroup, &m_bDirectAllSelect, &m_bDirectPreset};
  for (int i = 0; i < 3; ++i) {
    if (m_rcDirect[i].PtInRect(point)) {
      *direct[i] = *direct[i] ? 0 : 1;
      return RedrawMarks();
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (m_rcErrorBeep[i].PtInRect(point)) {
      m_bErrorBeep = i == 0 ? 1 : 0;
      return RedrawMarks();
    }
  }
  CBmpButton* chimes[] = {m_pStartChimeButton, m_pEndChimeButton};
  for (CBmpButton* chime : chimes) {
    if (chime && chime->m_rcButton.PtInRect(point)) {
      m_nPressedButton = chime->m_nIndex;
      kskin::DrawButtonNow(this, chime, true);
      return;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (m_rcMessageSet[i].PtInRect(point)) {
      m_nMessageSet = i == 0 ? 1 : 0;
      return RedrawMarks();
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (m_rcMixing[i].PtInRect(point)) {
      // Here rectangle 1 is the "on" side, the reverse of the error beep and message pairs: a
      // click at (410, 190) lies in rectangle 1 and gives 1.
      m_bOutputMixing = i == 1 ? 1 : 0;
      return RedrawMarks();
    }
  }
}

// path is a reference to the member, so a confirmed choice changes the page's value directly;
// g_SystemConfig and the file get it with the next save.
void CEnvironmont_etc_Wnd::ChooseChime(bool start) {
  CString& path = start ? m_strStartChime : m_strEndChime;
  const std::wstring current = path.GetString();
  // The dialog opens in the current chime's folder: C:\Music\bell.mp3 gives C:\Music. Both slash
  // kinds are accepted.
  const std::size_t slash = current.find_last_of(L"\\/");
  const CString folder = slash == std::wstring::npos ? CString() : CString(current.substr(0, slash));
  std::vector<wchar_t> names(kChimePathChars, L'\0');
  CFileDialog dlg(TRUE, L"MP3", nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER,
                  L"MP3 File(*.MP3)|*.MP3|WAV File(*.WAV)|*.WAV|", this);
  // The dialog writes its result into this buffer and GetPathName reads it there, so names must
  // outlive both calls. It starts zeroed so that no file name is preset.
  dlg.m_ofn.lpstrFile = names.data();
  dlg.m_ofn.nMaxFile = kChimePathChars;
  dlg.m_ofn.lpstrInitialDir = folder.GetString();
  if (dlg.DoModal() != IDOK) return;
  path = dlg.GetPathName();
  RefreshLabels();
  g_EventLog.LogDebug(kenv::kSystemCategory, start ? L"Start Chime changedd." : L"End Chime changedd.");
}

// What counts is the button that was pressed, not where the mouse is released. m_nPressedButton is
// cleared before the dialog or message opens, because these handle messages of their own and a
// further release must not start the action again.
void CEnvironmont_etc_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  const int pressed = m_nPressedButton;
  if (pressed == 3 || pressed == 4) {
    kskin::DrawButtonNow(this, pressed == 3 ? m_pStartChimeButton : m_pEndChimeButton, false);
    m_nPressedButton = -1;
    ChooseChime(pressed == 3);
  } else if (pressed == 1) {
    kskin::DrawButtonNow(this, m_pSaveButton, false);
    m_nPressedButton = -1;
    // 28 is saved; 29 is refused, nothing is written and the focus returns to the PD box.
    if (PdNumber() > kMaxPdOnTime) {
      kenv::ShowMessage(11, GetLanguageText(kTextPdTooLong));
      m_pPdEdit->SetFocus();
      return;
    }
    SaveSettings();
  }
}
