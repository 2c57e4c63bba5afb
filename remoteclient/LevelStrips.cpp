/*
 * Keeps the levels and EQ values behind the faders and turns fader positions into values and back,
 * always as maximum minus position. A user's move comes in as a scroll message, is stored, and
 * goes on to the parent window as a posted message. Values from the console's mirror take the
 * other way: they are stored first and then move the fader. Values may be stored before the faders
 * exist, since CreateControls starts the faders from them, but the strip's own window must exist
 * by then.
 */
#include "remoteclient/LevelStrips.h"

#include <algorithm>
#include <mutex>

#include "common/panels/VolumeSteps.h"
#include "common/panels/FaderParts.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LanguageText.h"
#include "remoteclient/SystemConfig.h"

namespace {
constexpr int kTrackWidth = 12, kTrackHeight = 100;
}  // namespace

namespace kclient {

void RegisterFaderPictures() {
  static std::once_flag once;
  // Both CreateControls methods come through here, so several strips ask for the same pictures;
  // the registration runs once per process.
  std::call_once(once, [] {
    kdevices::RegisterSolid(kFaderThumb, 12, 14, RGB(220, 220, 220));
    kdevices::RegisterSolid(kLevelTrack, kTrackWidth, kTrackHeight, RGB(60, 60, 60));
    kdevices::RegisterSolid(kEqTrack, kTrackWidth, kTrackHeight, RGB(60, 60, 60));
    for (UINT arrow : {kInputArrow, kOutputArrow, kEqArrow}) kdevices::RegisterSolid(arrow, 12, 6, RGB(90, 90, 90));
  });
}

}  // namespace kclient

namespace {

// Fader place k of the level strips: two rows of four.
CPoint LevelPlace(int k) { return CPoint(59 + 79 * (k % 4), k < 4 ? 34 : 172); }

// A fader takes the size of its track.
void PlaceFaders(CRect* rc, int count) {
  // Place 5, for example, is column 1 of the second row: x = 59 + 79 = 138, y = 172.
  for (int k = 0; k < count; ++k) rc[k] = CRect(LevelPlace(k), CSize(kTrackWidth, kTrackHeight));
}

}  // namespace

// ---- what the level strips share --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLevelStrip, CWnd)
  ON_MESSAGE(WM_CLIENT_IMGSCROLL_POS, &CLevelStrip::OnFaderPosition)
  ON_MESSAGE(WM_CLIENT_IMGSCROLL_TRACK, &CLevelStrip::OnFaderTrack)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CLevelStrip::CLevelStrip(const Setup& setup) : m_nLevel{}, m_nLastIndex(-1), m_nTimer(0), m_setup(setup) {}

// The tip windows are destroyed while their C++ objects still exist; the unique_ptrs free the
// objects afterwards.
CLevelStrip::~CLevelStrip() {
  for (auto& tip : m_pTip)
    if (tip && tip->m_hWnd) tip->DestroyWindow();
}

void CLevelStrip::CreateControls() {
  kclient::RegisterFaderPictures();
  const kdevices::FaderPictures pictures{m_setup.arrow, kclient::kFaderThumb, m_setup.arrow, kclient::kLevelTrack,
                                         m_setup.arrow, m_setup.arrow};
  // The scale is upside down: level 0 puts the fader at position 50 and level 50 at position 0.
  // The control id is idBase + i, which Moved relies on to find the fader again.
  for (int i = 0; i < m_setup.count; ++i) {
    kdevices::CreateFader(m_Fader[i], this, FaderPlace(i), m_setup.idBase + static_cast<UINT>(i), pictures, kMaxLevel,
                          kMaxLevel - m_nLevel[i]);
    m_pTip[i] = std::make_unique<CToolTipCtrl>();
    kdevices::CreateLevelTip(*m_pTip[i], this, &m_Fader[i], m_nLevel[i]);
  }
}

// The input flag is set even for a fader without a window; the window itself can be enabled only
// once it exists.
void CLevelStrip::EnableFaders(BOOL bEnable) {
  for (int i = 0; i < m_setup.count; ++i) {
    m_Fader[i].m_bInputEnabled = bEnable ? TRUE : FALSE;
    if (m_Fader[i].m_hWnd) m_Fader[i].EnableWindow(bEnable);
  }
}

void CLevelStrip::ApplyRole(int lowestRefused) {
  // With lowestRefused 2, roles 0 and 1 may move the faders and roles from 2 on may not. A system
  // lock disables them for all roles.
  EnableFaders(g_SystemConfig.m_nRole < lowestRefused && !g_SystemControl.m_bSystemLock);
}

// The level is kept even when the fader has no window yet. An index outside the strip is ignored,
// but the level is not clamped, so callers must pass 0 to 50. The tool tip is left to UpdateTips,
// so that a loop over many faders refreshes the tips once at its end.
void CLevelStrip::PutLevel(int index, int level) {
  if (index < 0 || index >= m_setup.count) return;
  m_nLevel[index] = level;
  if (m_Fader[index].m_hWnd) m_Fader[index].SetPos(kMaxLevel - level);
}

void CLevelStrip::SetLevel(int index, int level) {
  // For the inputs wideCount is 10, so a console-wide change moves the ten sources and leaves EP,
  // Timer and the RM faders alone; for the outputs it is 8, the whole strip.
  if (index == 255) {
    for (int i = 0; i < m_setup.wideCount; ++i) PutLevel(i, level);
  } else if (index >= 0 && index < m_setup.count) {
    PutLevel(index, level);
  } else {
    return;
  }
  UpdateTips();
}

void CLevelStrip::UpdateTips() {
  for (int i = 0; i < m_setup.count; ++i)
    if (m_pTip[i] && m_pTip[i]->m_hWnd) m_pTip[i]->UpdateTipText(kdevices::LevelTipText(m_nLevel[i]), &m_Fader[i]);
}

// A tool tip sees the mouse only through messages relayed to it, so each one is offered the
// message before normal handling goes on.
BOOL CLevelStrip::PreTranslateMessage(MSG* pMsg) {
  for (auto& tip : m_pTip)
    if (tip && tip->m_hWnd) tip->RelayEvent(pMsg);
  return CWnd::PreTranslateMessage(pMsg);
}

// Translates a notice into a stored level and returns the fader's index, or -1 when nothing is to
// be sent. For an input strip, id 5379 is fader 3, and position 20 gives level 30.
int CLevelStrip::Moved(WPARAM position, LPARAM id) {
  const int i = static_cast<int>(id) - static_cast<int>(m_setup.idBase);
  if (i < 0 || i >= m_setup.count) return -1;
  int p = static_cast<int>(position);
  // A notice that repeats the stored level ends here, so it causes no message to the console.
  if (kMaxLevel - p == m_nLevel[i]) return -1;
  // The strip may correct the position before it is stored, so the level, the tip and the message
  // sent all follow the corrected one.
  p = TakePosition(i, p);
  m_nLastIndex = i;
  m_nLevel[i] = kMaxLevel - p;
  if (m_pTip[i] && m_pTip[i]->m_hWnd) m_pTip[i]->UpdateTipText(kdevices::LevelTipText(m_nLevel[i]), &m_Fader[i]);
  return i;
}

// A finished step is posted at once, with the fader's index in wParam and its new level in lParam.
LRESULT CLevelStrip::OnFaderPosition(WPARAM wParam, LPARAM lParam) {
  const int i = Moved(wParam, lParam);
  if (i >= 0) GetParent()->PostMessage(m_setup.sendMessage, static_cast<WPARAM>(i), m_nLevel[i]);
  return 0;
}

LRESULT CLevelStrip::OnFaderTrack(WPARAM wParam, LPARAM lParam) {
  // A running timer is not restarted, otherwise a steady drag would put off the sending for as
  // long as it lasts. Moves at 0, 300 and 900 ms share one timer, which sends the level reached
  // when it fires.
  if (Moved(wParam, lParam) >= 0 && !m_nTimer) m_nTimer = SetTimer(m_setup.timer, kSendDelayMs, nullptr);
  return 0;
}

void CLevelStrip::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != m_setup.timer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // A window timer repeats until killed; this makes it fire once. Clearing m_nTimer at the end
  // lets the next drag move start a new one.
  KillTimer(nIDEvent);
  if (m_nLastIndex >= 0 && m_nLastIndex < m_setup.count)
    GetParent()->PostMessage(m_setup.sendMessage, static_cast<WPARAM>(m_nLastIndex), m_nLevel[m_nLastIndex]);
  m_nTimer = 0;
}

// ---- inputs -----------------------------------------------------------------------------------

CInput_Control::CInput_Control()
    : CLevelStrip({kInputs, kSources, kFaderIdBase, kclient::kInputArrow, kTimerId, WM_CLIENT_SEND_INPUT_LEVEL}),
      m_nPage(0) {
  // Eight places serve both pages, because FaderPlace takes the index modulo 8: fader 9 stands
  // where fader 1 does.
  PlaceFaders(m_rcFader, kPerPage);
  // These captions use the language chosen when the strip is constructed; LoadLevels writes the
  // ten source captions again.
  for (int i = 0; i < kSources; ++i) m_strCaption[i].Format(L"%s %d", GetLanguageText(1).GetString(), i + 1);
  m_strCaption[10] = L"EP";
  m_strCaption[11] = L"Timer";
  for (int r = 0; r < 4; ++r) m_strCaption[12 + r].Format(L"RM %d", r + 1);
}

CInput_Control::~CInput_Control() = default;

void CInput_Control::ShowFaders(BOOL bShow) {
  for (int i = 0; i < kInputs; ++i)
    if (m_Fader[i].m_hWnd) m_Fader[i].ShowWindow(bShow && i / kPerPage == m_nPage ? SW_SHOW : SW_HIDE);
}

// Showing a page also makes its faders visible, even after ShowFaders(FALSE). Page 0 holds faders
// 0 to 7, page 1 faders 8 to 15; other numbers are ignored.
void CInput_Control::ShowPage(int page) {
  if (page != 0 && page != 1) return;
  m_nPage = page;
  ShowFaders(TRUE);
}

// The EP input never goes below level 2 from this client: a move to the bottom five positions
// ends the fader's drag or repeat and takes two positions higher.
int CInput_Control::TakePosition(int i, int position) {
  // Position 45 passes as level 5, 46 becomes 44 (level 6), and 50 becomes 48, the lowest level of
  // 2.
  if (i != kEpInput || position <= 45) return position;
  // SendMessage returns after the fader has handled the release, so the drag is over before SetPos
  // moves the thumb.
  m_Fader[i].SendMessage(WM_LBUTTONUP, 0, 0);
  m_Fader[i].SetPos(position - 2);
  return position - 2;
}

// Refreshes the strip from copies of the mirror. Unused sources get the numbered default caption,
// while the captions from index 10 on stay as constructed. Mirror entry 0 goes to fader 10 (EP),
// entry 5 to fader 15, entry 6 to fader 0 and entry 15 to fader 9.
void CInput_Control::LoadLevels() {
  const CSystemConfig& sc = g_SystemConfig;
  const auto sources = GridCopy(sc.m_Sources);
  const auto levels = GridCopy(sc.m_InputLevel);
  for (int i = 0; i < kSources; ++i) {
    const _client_source& s = sources[static_cast<std::size_t>(i)];
    if (s.m_bUsed)
      m_strCaption[i] = FieldText(s.m_szName);
    else
      m_strCaption[i].Format(L"%s %d", GetLanguageText(1).GetString(), i + 1);
  }
  // The mirror holds the console's channel order: EP, Timer, RM 1..4, then the ten sources.
  for (int e = 0; e < kInputs; ++e)
    PutLevel(e < 6 ? kSources + e : e - 6, LevelCodeToIndex(levels[static_cast<std::size_t>(e)]));
  ApplyRole(2);
  UpdateTips();
}

// ---- outputs ----------------------------------------------------------------------------------

COutput_Control::COutput_Control()
    : CLevelStrip({kOutputs, kOutputs, kFaderIdBase, kclient::kOutputArrow, kTimerId, WM_CLIENT_SEND_OUTPUT_LEVEL}) {
  PlaceFaders(m_rcFader, kOutputs);
}

COutput_Control::~COutput_Control() = default;

void COutput_Control::ShowFaders(BOOL bShow) {
  for (int o = 0; o < kOutputs; ++o)
    if (m_Fader[o].m_hWnd) m_Fader[o].ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// Output channels stand in the mirror in fader order, so no reordering is needed here.
void COutput_Control::LoadLevels() {
  const auto levels = GridCopy(g_SystemConfig.m_OutputLevel);
  for (int o = 0; o < kOutputs; ++o) PutLevel(o, LevelCodeToIndex(levels[static_cast<std::size_t>(o)]));
  UpdateTips();
  ApplyRole(2);
}

// ---- output EQ --------------------------------------------------------------------------------

namespace {
const CPoint kBandPlace[COutputEQ_Control::kBands] = {{50, 50},   {132, 50},  {212, 50}, {292, 50},
                                                      {50, 181}, {132, 181}, {212, 181}};
}  // namespace

// Steps and drags share one handler, so unlike a level, a band sends each changed value at once,
// without a timer.
BEGIN_MESSAGE_MAP(COutputEQ_Control, CWnd)
  ON_MESSAGE(WM_CLIENT_IMGSCROLL_POS, &COutputEQ_Control::OnFaderPosition)
  ON_MESSAGE(WM_CLIENT_IMGSCROLL_TRACK, &COutputEQ_Control::OnFaderPosition)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

COutputEQ_Control::COutputEQ_Control() : m_nEQ{}, m_nOutput(0) {
  // Tabs repeat every 40 pixels and are 38 wide, leaving a gap of two that belongs to no tab; tab
  // 3 covers x from 120 up to 158.
  for (int k = 0; k < kOutputs; ++k) m_rcTab[k] = CRect(40 * k, 0, 40 * k + kTabWidth, 18);
}

COutputEQ_Control::~COutputEQ_Control() = default;

void COutputEQ_Control::CreateControls() {
  kclient::RegisterFaderPictures();
  {
    // The values are copied under the grid lock, and the block releases it before the fader
    // windows are created.
    std::lock_guard lk(g_csGrid);
    for (int o = 0; o < kOutputs; ++o)
      for (int b = 0; b < kBands; ++b) m_nEQ[o][b] = g_SystemConfig.m_OutputEQ[o][b];
  }
  const kdevices::FaderPictures pictures{kclient::kEqArrow, kclient::kFaderThumb, kclient::kEqArrow,
                                         kclient::kEqTrack, kclient::kEqArrow,    kclient::kEqArrow};
  // The faders start on output 0, which matches the initial m_nOutput.
  for (int b = 0; b < kBands; ++b)
    kdevices::CreateFader(m_Fader[b], this, kBandPlace[b], kFaderIdBase + static_cast<UINT>(b), pictures, kMaxValue,
                          kMaxValue - m_nEQ[0][b]);
}

void COutputEQ_Control::ShowFaders(BOOL bShow) {
  for (auto& fader : m_Fader)
    if (fader.m_hWnd) fader.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void COutputEQ_Control::EnableFaders(BOOL bEnable) {
  for (auto& fader : m_Fader) {
    fader.m_bInputEnabled = bEnable ? TRUE : FALSE;
    if (fader.m_hWnd) fader.EnableWindow(bEnable);
  }
}

// Values for an output that is not on display are only stored; ShowOutput puts them on the faders
// later.
void COutputEQ_Control::SetBand(int output, int band, int value) {
  if (output < 0 || output >= kOutputs || band < 0 || band >= kBands) return;
  m_nEQ[output][band] = value;
  if (output == m_nOutput && m_Fader[band].m_hWnd) m_Fader[band].SetPos(kMaxValue - value);
}

// Moves the faders but leaves m_nOutput alone. The caller must set that too, or the next user move
// would be stored and sent for the output shown before.
void COutputEQ_Control::ShowOutput(int output) {
  if (output < 0 || output >= kOutputs) return;
  for (int b = 0; b < kBands; ++b)
    if (m_Fader[b].m_hWnd) m_Fader[b].SetPos(kMaxValue - m_nEQ[output][b]);
}

void COutputEQ_Control::DrawOutputTab(CDC* pDC, int output, BOOL selected, int x, int y) {
  COnlyBmp* strip = g_ImgContainer.m_Bmp_EQ_output;
  if (!pDC || !strip || output < 0 || output >= kOutputs) return;
  // The strip picture holds a normal and a selected tab side by side for each output, 76 pixels a
  // pair: output 3 selected starts at 76 * 3 + 38 = 266.
  const int sx = 76 * output + (selected ? kTabWidth : 0);
  CRect to = m_rcTab[output];
  to.OffsetRect(x, y);
  strip->DrawPart(pDC, CRect(to.left, to.top, to.left + kTabWidth, to.top + kTabHeight),
                  CRect(sx, 0, sx + kTabWidth, kTabHeight));
}

LRESULT COutputEQ_Control::OnFaderPosition(WPARAM wParam, LPARAM lParam) {
  const int b = static_cast<int>(lParam) - static_cast<int>(kFaderIdBase);
  if (b < 0 || b >= kBands) return 0;
  const int value = kMaxValue - static_cast<int>(wParam);
  if (value == m_nEQ[m_nOutput][b]) return 0;
  m_nEQ[m_nOutput][b] = value;
  // Output and band travel in one number: output 2, band 5 gives 517. A band is below 256, so the
  // two can be separated again.
  GetParent()->PostMessage(WM_CLIENT_SEND_EQ, static_cast<WPARAM>(m_nOutput * 256 + b), value);
  return 0;
}

void COutputEQ_Control::OnLButtonDown(UINT nFlags, CPoint point) {
  // The click is moved into the coordinates of m_rcTab: (140, 15) becomes (126, 4), which lies in
  // tab 3.
  const CPoint at(point.x - kTabClickOffset.x, point.y - kTabClickOffset.y);
  for (int k = 0; k < kOutputs; ++k) {
    if (!m_rcTab[k].PtInRect(at)) continue;
    {
      CClientDC dc(this);
      // The old tab is drawn normal before the new one is drawn selected; in this order a click on
      // the current tab leaves it selected.
      DrawOutputTab(&dc, m_nOutput, FALSE, kTabOffset.x, kTabOffset.y);
      DrawOutputTab(&dc, k, TRUE, kTabOffset.x, kTabOffset.y);
    }
    m_nOutput = k;
    ShowOutput(k);
    break;
  }
  CWnd::OnLButtonDown(nFlags, point);
}
