/*
 * Keeps a list of tuner presets in step with the file behind ktuner. LoadList fills m_Presets and
 * the list control in the same order, so a list row, an array index and m_nSelected mean the same
 * entry. A click on a row copies that entry into the fields, and the buttons then read the fields
 * back. Modify, add and delete write the file first and touch m_Presets and the list only after
 * the write succeeded, so a failed write leaves the dialog showing what it held before.
 */
#include "console/devices/DlgTunerPreset.h"

#include <algorithm>

#include "console/config/GrobalControl.h"
#include "console/config/ModelFileText.h"
#include "console/devices/TunerCfg.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "platform/profile/profile.h"

namespace {

void RegisterTemplate() {
  // The lambda initialises a function-local static, so it runs on the first call alone and later
  // dialogs find the template already registered.
  static const bool done = [] {
    kui::DialogTemplate t;
    t.title = L"Tuner Preset Info";
    t.cx = 270;
    t.cy = 214;
    constexpr DWORD tab = WS_TABSTOP;
    // The Korean captions of the labels and push buttons are only starting texts: OnInitDialog
    // replaces them through GetLanguageText. The group box, "Band :" and the AM and FM captions
    // stay as written here.
    t.items = {
        {L"BUTTON", L"Preset Info", 0, BS_GROUPBOX, 0, 7, 4, 256, 54},
        {L"STATIC", L"프리셋번호 : ", CDlgTunerPreset::IDC_NUMBER_LABEL, SS_LEFT, 0, 14, 18, 50, 8},
        {L"EDIT", L"", CDlgTunerPreset::IDC_NUMBER, ES_NUMBER | ES_READONLY | WS_BORDER, 0, 66, 16, 30, 12},
        {L"STATIC", L"Band :", 0, SS_LEFT, 0, 110, 18, 25, 8},
        {L"BUTTON", L"AM", CDlgTunerPreset::IDC_AM, BS_AUTORADIOBUTTON | WS_GROUP | tab, 0, 140, 17, 30, 10},
        {L"BUTTON", L"FM", CDlgTunerPreset::IDC_FM, BS_AUTORADIOBUTTON, 0, 175, 17, 30, 10},
        {L"STATIC", L"주파수 :", CDlgTunerPreset::IDC_FREQ_LABEL, SS_LEFT, 0, 14, 38, 50, 8},
        {L"EDIT", L"", CDlgTunerPreset::IDC_FREQ, ES_AUTOHSCROLL | WS_BORDER | tab, 0, 66, 36, 40, 12},
        {L"STATIC", L"프리셋이름 :", CDlgTunerPreset::IDC_NAME_LABEL, SS_LEFT, 0, 110, 38, 50, 8},
        {L"EDIT", L"", CDlgTunerPreset::IDC_NAME, ES_AUTOHSCROLL | WS_BORDER | tab, 0, 160, 36, 96, 12},
        {L"SysListView32", L"", CDlgTunerPreset::IDC_LIST, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | tab, 0, 7, 64,
         256, 122},
        {L"BUTTON", L"추가", CDlgTunerPreset::IDC_ADD, BS_PUSHBUTTON | tab, 0, 7, 194, 50, 14},
        {L"BUTTON", L"삭제", CDlgTunerPreset::IDC_DELETE, BS_PUSHBUTTON | tab, 0, 62, 194, 50, 14},
        {L"BUTTON", L"수정", IDOK, BS_DEFPUSHBUTTON | tab, 0, 158, 194, 50, 14},
        {L"BUTTON", L"창닫기", IDCANCEL, BS_PUSHBUTTON | tab, 0, 213, 194, 50, 14},
    };
    kui::RegisterDialogTemplate(CDlgTunerPreset::IDD, t);
    return true;
  }();
  (void)done;
}

CString Number(int n) {
  CString s;
  s.Format(L"%d", n);
  return s;
}

// Any nonzero value counts as FM. The same two words go into the file and into the list, and
// LoadList compares against "FM", so changing them here would break reading back.
const wchar_t* BandText(BYTE fm) { return fm ? L"FM" : L"AM"; }

void Message(CWnd* owner, int text) { ::MessageBox(owner->m_hWnd, GetLanguageText(text), L"", MB_OK); }

}  // namespace

// The default button carries IDOK, so the Enter key ends in OnModify and does not close the
// dialog; only the IDCANCEL button or Escape gets to OnClose.
BEGIN_MESSAGE_MAP(CDlgTunerPreset, CDialog)
  ON_BN_CLICKED(IDC_AM, &CDlgTunerPreset::OnAM)
  ON_BN_CLICKED(IDC_FM, &CDlgTunerPreset::OnFM)
  ON_BN_CLICKED(IDC_ADD, &CDlgTunerPreset::OnAdd)
  ON_BN_CLICKED(IDC_DELETE, &CDlgTunerPreset::OnDelete)
  ON_BN_CLICKED(IDOK, &CDlgTunerPreset::OnModify)
  ON_BN_CLICKED(IDCANCEL, &CDlgTunerPreset::OnClose)
  ON_NOTIFY(NM_CLICK, IDC_LIST, &CDlgTunerPreset::OnListClick)
END_MESSAGE_MAP()

CDlgTunerPreset::CDlgTunerPreset(CWnd* pParent)
    : CDialog(IDD, pParent), m_nSelected(-1), m_nCount(0), m_nBand(0), m_nLast(0), m_Presets{} {
  // Each dialog object passes through here, which puts the template in place before this dialog
  // can be opened.
  RegisterTemplate();
}

CDlgTunerPreset::~CDlgTunerPreset() = default;

void CDlgTunerPreset::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // A control is attached only while it has no window handle, so this method may run more than
  // once without subclassing the same control twice.
  if (!m_editFreq.m_hWnd) m_editFreq.SubclassDlgItem(IDC_FREQ, this);
  if (!m_editName.m_hWnd) m_editName.SubclassDlgItem(IDC_NAME, this);
  if (!m_editNumber.m_hWnd) m_editNumber.SubclassDlgItem(IDC_NUMBER, this);
  if (!m_radioAM.m_hWnd) m_radioAM.SubclassDlgItem(IDC_AM, this);
  if (!m_radioFM.m_hWnd) m_radioFM.SubclassDlgItem(IDC_FM, this);
  if (!m_List.m_hWnd) m_List.SubclassDlgItem(IDC_LIST, this);
}

BOOL CDlgTunerPreset::OnInitDialog() {
  CDialog::OnInitDialog();
  // The controls must be attached before LimitText and LoadList use them. The null argument is
  // only handed on to the base class; the code here never reads it.
  DoDataExchange(nullptr);
  m_editNumber.LimitText(2);
  // Five and twenty characters are what szFreq[6] and szName[21] hold beside their terminating
  // zero, so typed text is not cut by CopyCut.
  m_editFreq.LimitText(5);
  m_editName.LimitText(20);
  SetDlgItemText(IDC_NUMBER_LABEL, GetLanguageText(kTextNumberLabel));
  SetDlgItemText(IDC_FREQ_LABEL, GetLanguageText(kTextFreqLabel));
  SetDlgItemText(IDC_NAME_LABEL, GetLanguageText(kTextNameLabel));
  SetDlgItemText(IDC_ADD, GetLanguageText(kTextAddCaption));
  SetDlgItemText(IDC_DELETE, GetLanguageText(kTextDeleteCaption));
  SetDlgItemText(IDOK, GetLanguageText(kTextModifyCaption));
  SetDlgItemText(IDCANCEL, GetLanguageText(kTextCloseCaption));
  LoadList();
  return TRUE;
}

// Rewrites the four cells of a row that must already exist, in the column order LoadList set up.
// Add and modify use it once the file has been written.
void CDlgTunerPreset::SetRow(int row, const _tuner_preset& e) {
  m_List.SetItemText(row, 0, Number(e.nNumber));
  m_List.SetItemText(row, 1, BandText(e.bFM));
  m_List.SetItemText(row, 2, e.szFreq);
  m_List.SetItemText(row, 3, e.szName);
}

void CDlgTunerPreset::LoadList() {
  m_List.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const bool english = g_GrolbalControl.m_bEnglish != 0;
  m_List.InsertColumn(0, english ? L"Num" : L"번호", LVCFMT_CENTER, 40);
  m_List.InsertColumn(1, L"Band", LVCFMT_CENTER, 40);
  m_List.InsertColumn(2, english ? L"Frequence" : L"주파수", LVCFMT_CENTER, 60);
  m_List.InsertColumn(3, english ? L"Name" : L"이름", LVCFMT_CENTER, 150);
  m_List.DeleteAllItems();
  // The entries are the numbered sections the file holds, whatever "Max" says; each keeps its
  // number until the next add or delete writes the file anew.
  m_nLast = ktuner::ReadLast();
  m_nCount = 0;
  // The list gets the texts as they were read while the array gets the cut copies, so a long name
  // can look longer in its row than in the edit field.
  for (const ktuner::StoredPreset& p : ktuner::ReadPresets()) {
    const int m = m_nCount++;
    m_List.InsertItem(m, Number(p.number));
    m_List.SetItemText(m, 1, p.band);
    m_List.SetItemText(m, 2, p.freq);
    m_List.SetItemText(m, 3, p.name);
    _tuner_preset& e = m_Presets[m];
    e.nNumber = p.number;
    // Only the exact text "FM" gives FM; any other band text is held as AM, even though the row
    // still shows that text.
    e.bFM = p.band == L"FM" ? 1 : 0;
    kmodel::CopyCut(e.szFreq, p.freq);
    kmodel::CopyCut(e.szName, p.name);
  }
}

void CDlgTunerPreset::OnListClick(NMHDR*, LRESULT* pResult) {
  m_nSelected = m_List.GetSelectionMark();
  if (m_nSelected >= 0 && m_nSelected < kEntries) ShowPreset();
  if (pResult) *pResult = 0;
}

// Needs m_nSelected to be a valid index, which OnListClick checks. Copying the band into m_nBand
// matters as well: without it a modify would store the entry under the band chosen earlier.
void CDlgTunerPreset::ShowPreset() {
  const _tuner_preset& e = m_Presets[m_nSelected];
  m_editNumber.SetWindowText(Number(e.nNumber));
  m_nBand = e.bFM ? 1 : 0;
  m_radioAM.SetCheck(m_nBand == 0 ? BST_CHECKED : BST_UNCHECKED);
  m_radioFM.SetCheck(m_nBand == 1 ? BST_CHECKED : BST_UNCHECKED);
  m_editFreq.SetWindowText(e.szFreq);
  m_editName.SetWindowText(e.szName);
}

// m_nBand, not the state of the buttons, is what CheckFields, OnAdd and OnModify read, so both are
// set together.
void CDlgTunerPreset::OnAM() {
  m_nBand = 0;
  m_radioAM.SetCheck(BST_CHECKED);
  m_radioFM.SetCheck(BST_UNCHECKED);
}

void CDlgTunerPreset::OnFM() {
  m_nBand = 1;
  m_radioAM.SetCheck(BST_UNCHECKED);
  m_radioFM.SetCheck(BST_CHECKED);
}

// Empty fields are refused first, with the focus moved to the field in question; then duplicates
// are looked for, frequency before name, and the first hit ends the check with one message.
bool CDlgTunerPreset::CheckFields(const CString& freq, const CString& name, int except) {
  if (freq.IsEmpty()) {
    Message(this, kTextNoFreq);
    m_editFreq.SetFocus();
    return false;
  }
  if (name.IsEmpty()) {
    Message(this, kTextNoName);
    m_editName.SetFocus();
    return false;
  }
  // Duplicates count only within one band and are compared as text: "89.1" on FM clashes with
  // another FM "89.1", but not with an AM entry and not with "89.10".
  for (int i = 0; i < m_nCount; ++i)
    if (i != except && m_Presets[i].bFM == m_nBand && freq == m_Presets[i].szFreq) {
      Message(this, kTextSameFreq);
      return false;
    }
  for (int i = 0; i < m_nCount; ++i)
    if (i != except && m_Presets[i].bFM == m_nBand && name == m_Presets[i].szName) {
      Message(this, kTextSameName);
      return false;
    }
  return true;
}

// Changes a copy of the selected entry and keeps its number, so the section written is the one the
// entry was read from, even when the numbers in the file have gaps.
void CDlgTunerPreset::OnModify() {
  if (m_nSelected < 0 || m_nSelected >= m_nCount) return;
  CString freq, name;
  m_editFreq.GetWindowText(freq);
  m_editName.GetWindowText(name);
  if (!CheckFields(freq, name, m_nSelected)) return;
  _tuner_preset e = m_Presets[m_nSelected];
  e.bFM = static_cast<BYTE>(m_nBand);
  kmodel::CopyCut(e.szFreq, freq);
  kmodel::CopyCut(e.szName, name);
  // Only this entry's section changes; "Preset" and the other entries stay as they are. The list
  // takes the entry once it was written.
  kprofile::ProfileRewrite file(ktuner::FilePath(), kprofile::ProfileRewrite::Start::Existing);
  const CString section = Number(e.nNumber);
  file.WriteSection(section, L"");
  file.WriteString(section, L"Band", BandText(e.bFM));
  file.WriteString(section, L"Freq", e.szFreq);
  file.WriteString(section, L"Name", e.szName);
  // On failure the copy is dropped: m_Presets and the row keep the old values.
  if (!file.Commit()) {
    ShowWriteFailedBox(L"Tuner_Cfg");
    return;
  }
  m_Presets[m_nSelected] = e;
  SetRow(m_nSelected, e);
}

void CDlgTunerPreset::OnAdd() {
  // m_Presets is a fixed array of kEntries, so a 100th entry would have no place.
  if (m_nCount >= kEntries) {
    Message(this, kTextFull);
    return;
  }
  CString freq, name;
  m_editFreq.GetWindowText(freq);
  m_editName.GetWindowText(name);
  // The index -1 matches no entry, so the new one is compared with all of them.
  if (!CheckFields(freq, name, -1)) return;
  _tuner_preset e{};
  e.nNumber = m_nCount + 1;
  e.bFM = static_cast<BYTE>(m_nBand);
  kmodel::CopyCut(e.szFreq, freq);
  kmodel::CopyCut(e.szName, name);
  // The work is done on a vector because SaveAll changes the numbers in it; if the write fails,
  // m_Presets still has the old ones.
  std::vector<_tuner_preset> presets(m_Presets, m_Presets + m_nCount);
  presets.push_back(e);
  if (!SaveAll(presets)) return;
  // The entries read from a file with gaps in its numbers now have the numbers written.
  std::copy(presets.begin(), presets.end(), m_Presets);
  ++m_nCount;
  m_List.InsertItem(m_nCount - 1, Number(m_nCount));
  // All rows are rewritten, not just the new one, since SaveAll may have renumbered the others:
  // entries 2 and 5 plus a new one become 1, 2 and 3.
  for (int row = 0; row < m_nCount; ++row) SetRow(row, m_Presets[row]);
}

void CDlgTunerPreset::OnDelete() {
  if (m_nSelected < 0 || m_nSelected >= m_nCount || m_nCount == 0) return;
  std::vector<_tuner_preset> presets(m_Presets, m_Presets + m_nCount);
  presets.erase(presets.begin() + m_nSelected);
  if (!SaveAll(presets)) return;
  --m_nCount;
  // One entry fewer is copied than the array held, so the last old slot keeps stale data, but it
  // lies beyond m_nCount and is not read as an entry.
  std::copy(presets.begin(), presets.end(), m_Presets);
  m_List.DeleteItem(m_nSelected);
  // With no selection, a second press of delete or modify returns at its first check until a row
  // is clicked again.
  m_nSelected = -1;
  ClearFields();
}

void CDlgTunerPreset::OnClose() { EndDialog(IDCANCEL); }

void CDlgTunerPreset::ClearFields() {
  m_editNumber.SetWindowText(L"");
  m_editFreq.SetWindowText(L"");
  m_editName.SetWindowText(L"");
  m_radioAM.SetCheck(BST_UNCHECKED);
  m_radioFM.SetCheck(BST_UNCHECKED);
}

// Writes the new numbers into the caller's vector, which the caller copies to m_Presets on
// success. For example, entries 1 and 4 left after a delete become 1 and 2. m_nLast goes back to
// the file as LoadList read it.
bool CDlgTunerPreset::SaveAll(std::vector<_tuner_preset>& presets) {
  // The whole file anew, sections numbered by list position.
  std::vector<ktuner::StoredPreset> stored;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    presets[i].nNumber = static_cast<int>(i) + 1;
    stored.push_back({presets[i].nNumber, BandText(presets[i].bFM), presets[i].szFreq, presets[i].szName});
  }
  if (ktuner::WritePresets(m_nLast, stored)) return true;
  ShowWriteFailedBox(L"Tuner_Cfg");
  return false;
}
