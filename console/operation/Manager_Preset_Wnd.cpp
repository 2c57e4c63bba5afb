/*
 * Draws the preset cells and turns clicks into running, storing and removing presets. The preset
 * behind a cell is the cell number plus six times m_nPage. Running and removing act on
 * m_nSelPreset, which a single click sets, while storing takes m_nMenuPreset from the right click.
 * Starting, storing and removing are refused while m_bPresetReady is 0, and StartReadyTimer puts a
 * limit on that wait. InitLayout and CreatePanelFont have to run before the first drawing or hit
 * test.
 */
#include "console/operation/Manager_Preset_Wnd.h"

#include <cwchar>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/ModelRollback.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/ManagerWnd.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "platform/ui/menu.h"

namespace {

constexpr COLORREF kNameNormal = RGB(0x58, 0x58, 0x58);
constexpr COLORREF kNameSelected = RGB(0xFA, 0xFA, 0xFA);
constexpr int kNameWidth = 85;        // a name this wide or wider is cut and ends in "..."
constexpr int kSwitchW = 41, kSwitchH = 21;  // one cell of the page-button strip
// Bits 10 to 15 of an output's wState. A state in bits 0 to 9 does not stop a preset from being
// stored, whereas OnPresetRemove wants the whole word to be zero on every output.
constexpr WORD kBusyForAdd = 0xFC00;  // emergency, timer and remote-microphone states

// Language texts.
constexpr int kTextBusy = 47, kTextNotUsed = 48, kTextRemoved = 49, kTextNoZone1 = 50, kTextNoZone2 = 51;
constexpr int kTextOutputBusy = 52, kTextStored = 53, kTextOutputOn = 111, kTextBrakBusy = 112;
constexpr int kTextAdd = 130, kTextRemove = 131;

const wchar_t kSystemCategory[] = L" System : ";

}  // namespace

BEGIN_MESSAGE_MAP(CManager_Preset_Wnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_WM_TIMER()
  ON_COMMAND(CManager_Preset_Wnd::kAddCommand, &CManager_Preset_Wnd::OnPresetAdd)
  ON_COMMAND(CManager_Preset_Wnd::kRemoveCommand, &CManager_Preset_Wnd::OnPresetRemove)
END_MESSAGE_MAP()

CManager_Preset_Wnd::CManager_Preset_Wnd() : m_nSelPreset(-1), m_nMenuPreset(-1), m_nPage(0), m_nRunPreset(-1) {}
CManager_Preset_Wnd::~CManager_Preset_Wnd() = default;

// Ten points at 96 dpi come to 13 pixels, and the minus sign asks for character height rather than
// cell height. The old font is deleted first, so the method can be called again.
void CManager_Preset_Wnd::CreatePanelFont() {
  LOGFONT lf{};
  lf.lfHeight = -MulDiv(10, 96, 72);
  lf.lfWeight = 600;
  lf.lfCharSet = 1;
  std::wcsncpy(lf.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE - 1);
  m_Font.DeleteObject();
  m_Font.CreateFontIndirect(&lf);
}

// Two rows of three cells, 108 pixels apart and 99 wide. Cell 4 is the middle one of the second
// row: left 14 + 108 = 122, top 74, so (122,74)-(221,100).
void CManager_Preset_Wnd::InitLayout() {
  for (int i = 0; i < kCells; ++i) {
    const int left = 14 + 108 * (i % 3), top = i < 3 ? 42 : 74;
    m_rcPreset[i] = CRect(left, top, left + 99, top + 26);
  }
  m_rcPage[0] = CRect(241, 12, 282, 33);
  m_rcPage[1] = CRect(290, 12, 331, 33);
}

// ---- drawing ----------------------------------------------------------------------------------

void CManager_Preset_Wnd::DrawPanel(CDC* pDC, int x, int y) {
  // Before the window exists there is nothing to paint on, so a call without a DC simply returns.
  if (!pDC) {
    if (!::IsWindow(m_hWnd)) return;
    CClientDC dc(this);
    DrawPanel(&dc, 0, 0);
    return;
  }
  for (int i = 0; i < kCells; ++i) DrawCell(pDC, i, x, y);
  if (COnlyBmp* strip = g_ImgContainer.m_Bmp_Manager_Preset_switch) {
    // Strip cells: button 1 off, button 1 on, button 2 off, button 2 on.
    const int cell[2] = {m_nPage == 0 ? 1 : 0, m_nPage == 1 ? 3 : 2};
    // On page 0 the cells are 1 and 2, so button 2 is copied from x 82 to 123 of the strip; on
    // page 1 they are 0 and 3.
    for (int b = 0; b < 2; ++b) {
      CRect dest(m_rcPage[b].left + x, m_rcPage[b].top + y, m_rcPage[b].left + x + kSwitchW,
                 m_rcPage[b].top + y + kSwitchH);
      strip->DrawPart(pDC, dest, CRect(kSwitchW * cell[b], 0, kSwitchW * (cell[b] + 1), kSwitchH));
    }
  }
}

// The highlight comes from comparing with m_nSelPreset, so a caller changes the selection first
// and redraws the cells afterwards. Cell 2 on page 1 is preset 8, shown to the operator as number
// 9.
void CManager_Preset_Wnd::DrawCell(CDC* pDC, int i, int x, int y) {
  const int p = i + kCells * m_nPage;
  const bool selected = p == m_nSelPreset;
  const CRect& r = m_rcPreset[i];
  if (COnlyBmp* picture = selected ? g_ImgContainer.m_Bmp_Manager_btn_preset_select
                                   : g_ImgContainer.m_Bmp_Manager_btn_preset_normal)
    picture->Draw(pDC, r.left + x, r.top + y);
  // Selected before DrawPresetName, which measures the name in whatever font the DC holds.
  CFont* old = pDC->SelectObject(&m_Font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(selected ? kNameSelected : kNameNormal);
  DrawPresetName(p, CRect(r.left + x, r.top + 4 + y, r.right + x, r.top + 56 + y), pDC);
  pDC->SelectObject(old);
}

// Drops one character at a time until the name is narrower than kNameWidth, then adds the dots, so
// a cut name with its dots may be a little wider than that limit. An unnamed preset draws nothing.
void CManager_Preset_Wnd::DrawPresetName(int preset, CRect rect, CDC* pDC) {
  if (preset < 0 || preset >= MAX_PRESET) return;
  const CString name(g_SystemConfig.m_Presets[preset].szName);
  if (name.IsEmpty()) return;
  int n = name.GetLength();
  while (n > 0 && pDC->GetTextExtent(name.Left(n)).cx >= kNameWidth) --n;
  CString shown = name.Left(n);
  if (n < name.GetLength()) shown += L"...";
  pDC->DrawText(shown, &rect, DT_CENTER);
}

// Gives the cell on the page shown, not the preset; callers add kCells * m_nPage.
int CManager_Preset_Wnd::CellAt(CPoint point) const {
  for (int i = 0; i < kCells; ++i)
    if (m_rcPreset[i].PtInRect(point)) return i;
  return -1;
}

// ---- boxes ------------------------------------------------------------------------------------

void CManager_Preset_Wnd::Box(const CString& line1, const CString& line2) {
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  box.m_strLine1 = line1;
  box.m_strLine2 = line2;
  box.DoModal();
}

// ---- clicks -----------------------------------------------------------------------------------

void CManager_Preset_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  const int cell = CellAt(point);
  if (cell >= 0 && g_GrolbalControl.m_bPresetReady == 1) {
    CClientDC dc(this);
    const int previous = m_nSelPreset;
    m_nSelPreset = cell + kCells * m_nPage;
    // The old selection needs repainting only if its page is showing: preset 8 belongs to page 8 /
    // 6 = 1, cell 8 % 6 = 2. It comes out normal because m_nSelPreset already holds the new one.
    if (previous >= 0 && previous / kCells == m_nPage) DrawCell(&dc, previous % kCells, 0, 0);
    DrawCell(&dc, cell, 0, 0);
  }
  // Paging works even while a command is pending, and the selection survives it, possibly on the
  // page that is not shown.
  if (m_rcPage[0].PtInRect(point) && m_nPage == 1) {
    m_nPage = 0;
    DrawPanel(nullptr, 0, 0);
  } else if (m_rcPage[1].PtInRect(point) && m_nPage == 0) {
    m_nPage = 1;
    DrawPanel(nullptr, 0, 0);
  }
  CWnd::OnLButtonDown(nFlags, point);
}

// Setting a timer id that is already running restarts it, so a later command gets its full four
// seconds.
void CManager_Preset_Wnd::StartReadyTimer() { SetTimer(kReadyTimer, kReadyTimeoutMs); }

// The first press of the pair has already gone through OnLButtonDown, which selects the cell if
// the panel was ready. That is why the method works with m_nSelPreset and uses the point only to
// see that a cell was hit.
void CManager_Preset_Wnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDblClk(nFlags, point);
  if (CellAt(point) < 0 || m_nSelPreset < 0 || m_nSelPreset >= MAX_PRESET) return;
  if (m_nRunPreset != -1 && m_nRunPreset == m_nSelPreset) {
    // The running preset: presets off, whatever the readiness, lock and link.
    m_nRunPreset = -1;
    if (m_pNetwork) m_pNetwork->SendPresetRun(255);
    m_nSelPreset = -1;
    StartReadyTimer();
    return;
  }
  // An empty preset runs nothing. The give-up timer keeps running: a pending run that is never
  // acknowledged must still free the panel.
  if (g_SystemConfig.m_Presets[m_nSelPreset].szName[0] == 0) return;
  if (g_GrolbalControl.m_bPresetReady == 0) return;
  if (g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  if (m_pManager) m_pManager->RunPreset(m_nSelPreset);
  if (m_pNetwork) m_pNetwork->SendOutputStateToClients();
  // Remembered so that the next double click on this preset takes the branch above and switches
  // presets off.
  m_nRunPreset = m_nSelPreset;
  StartReadyTimer();
}

void CManager_Preset_Wnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kReadyTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // Window timers repeat, so it is stopped here to fire once per command.
  KillTimer(kReadyTimer);
  // If the acknowledgement came in time the flag is no longer 0, and the timer ends without a log
  // line.
  if (g_GrolbalControl.m_bPresetReady == 0) {
    g_EventLog.LogDebug(L" System : ", L"Preset run: no acknowledgement in time, runs taken again");
    g_GrolbalControl.m_bPresetReady = 1;
  }
}

// ---- the menu ---------------------------------------------------------------------------------

void CManager_Preset_Wnd::OnContextMenu(CWnd*, CPoint point) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kAddCommand, GetLanguageText(kTextAdd));
  menu.AppendMenu(MF_STRING, kRemoveCommand, GetLanguageText(kTextRemove));
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
  // The target is worked out after the menu has closed. This relies on the menu choice arriving as
  // a posted command, handled once this method has returned.
  CPoint client = point;
  ScreenToClient(&client);
  const int cell = CellAt(client);
  if (cell >= 0) {
    const int p = cell + kCells * m_nPage;
    // A right click on a cell that is not selected gives -1, and OnPresetAdd then does nothing.
    m_nMenuPreset = p == m_nSelPreset ? p : -1;
  }
}

// The checks run from panel state to live state: pending command, lock, a zone to store, busy
// outputs, active Brak units. Each one that fails shows its box and leaves before StorePreset has
// been called.
void CManager_Preset_Wnd::OnPresetAdd() {
  const int t = m_nMenuPreset;
  if (t < 0 || t >= MAX_PRESET) return;
  CSystemConfig& sc = g_SystemConfig;
  if (g_GrolbalControl.m_bPresetReady == 0) {
    Box(GetLanguageText(kTextBusy));
    return;
  }
  if (g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  // At least one zone must have its bEventOn[9] flag set, otherwise there is no broadcast to
  // store.
  bool anyOn = false;
  for (int z = 0; z < sc.m_nZoneCount && z < MAX_ZONE && !anyOn; ++z) anyOn = sc.m_Zones[z].bEventOn[9] != 0;
  if (!anyOn) {
    Box(GetLanguageText(kTextNoZone1), GetLanguageText(kTextNoZone2));
    return;
  }
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    if (!(sc.m_OutputChannels[o].wState & kBusyForAdd)) continue;
    CString line;
    // The number's place follows the language: output index 2 gives the text followed by 3 in
    // English, and 3 followed by the text otherwise.
    if (g_GrolbalControl.m_bEnglish)
      line.Format(L"%s%d", static_cast<const wchar_t*>(GetLanguageText(kTextOutputBusy)), o + 1);
    else
      line.Format(L"%d%s", o + 1, static_cast<const wchar_t*>(GetLanguageText(kTextOutputBusy)));
    Box(line);
    return;
  }
  for (int b = 0; b < MAX_BRAK; ++b) {
    if (!sc.m_BrakInfo[b].bActive) continue;
    Box(GetLanguageText(kTextBrakBusy));
    return;
  }
  if (m_pManager && !m_pManager->StorePreset(t)) return;
  // A queued table frame leaves the panel busy until its acknowledgement; free it after 4 s
  // should none come.
  if (g_GrolbalControl.m_bPresetReady == 0) StartReadyTimer();
  // The box is modal, so the timer is started before it; otherwise the wait would only begin when
  // the operator closes the box.
  Box(GetLanguageText(kTextStored));
  DrawPanel(nullptr, 0, 0);
  g_EventLog.LogEvent(kSystemCategory, L"Preset %d add", t + 1);
  sc.m_bPresetUsed[t] = 1;
  m_nSelPreset = t;
  // SendMessage returns after the receiver has handled the message, so the used flag is set
  // beforehand.
  if (sc.g_hWndPreset) ::SendMessage(sc.g_hWndPreset, WM_PRESETS_CHANGED, 0, 0);
}

// Works on the selected preset, wherever the right click landed.
void CManager_Preset_Wnd::OnPresetRemove() {
  CSystemConfig& sc = g_SystemConfig;
  if (g_GrolbalControl.m_bPresetReady == 0) {
    Box(GetLanguageText(kTextBusy));
    return;
  }
  if (g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  const int p = m_nSelPreset;
  if (p < 0 || p >= MAX_PRESET) return;
  // Also protects m_nPresetCount, which is lowered below and must drop once per stored preset.
  if (!sc.m_bPresetUsed[p]) {
    Box(GetLanguageText(kTextNotUsed));
    return;
  }
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    if (!sc.m_OutputChannels[o].wState) continue;
    CString line;
    if (g_GrolbalControl.m_bEnglish)
      line.Format(L"%s%d", static_cast<const wchar_t*>(GetLanguageText(kTextOutputOn)), o + 1);
    else
      line.Format(L"%d\uBC88%s", o + 1, static_cast<const wchar_t*>(GetLanguageText(kTextOutputOn)));
    Box(line);
    return;
  }
  // Emptied in the model for the write and taken back if Preset_Cfg cannot be written.
  kmodel::ModelRollback rollback;
  // Kept before the first change, so that a failed write brings back the old values.
  rollback.Keep(sc.m_Presets[p]);
  rollback.Keep(sc.m_bPresetUsed[p]);
  rollback.Keep(sc.m_nPresetCount);
  _preset_info& preset = sc.m_Presets[p];
  sc.m_bPresetUsed[p] = 0;
  preset.wSource = 0;
  preset.nZoneCnt = 0;
  std::fill(std::begin(preset.bZone), std::end(preset.bZone), 0);
  preset.nGroupCnt = 0;
  std::fill(std::begin(preset.bGroup), std::end(preset.bGroup), 0);
  // An empty name is what DrawPresetName and OnLButtonDblClk test, so the cell turns blank and can
  // no longer be run.
  preset.szName[0] = 0;
  --sc.m_nPresetCount;
  if (!sc.SavePresets()) {
    rollback.Restore();
    ShowWriteFailedBox(L"Preset_Cfg");
    return;
  }
  // Sent after the file was written, so a failed write sends no table.
  if (m_pNetwork) m_pNetwork->SendPresetTable(p, TRUE);
  if (g_GrolbalControl.m_bPresetReady == 0) StartReadyTimer();
  CString line;
  if (g_GrolbalControl.m_bEnglish)
    line = GetLanguageText(kTextRemoved);
  else
    line.Format(L"%d%s", p + 1, static_cast<const wchar_t*>(GetLanguageText(kTextRemoved)));
  Box(line);
  DrawPanel(nullptr, 0, 0);
  g_EventLog.LogEvent(kSystemCategory, L"Preset %d remove", p + 1);
  if (sc.g_hWndPreset) ::SendMessage(sc.g_hWndPreset, WM_PRESETS_CHANGED, 0, 0);
}
