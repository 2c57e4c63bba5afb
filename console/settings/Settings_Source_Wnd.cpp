/*
 * Lets the user drag sources onto four keys and keeps each key's set as a bit mask, bit s standing
 * for source s. A press arms a timer, the timer starts the drag, and the release adds the source's
 * bit to the row under the mouse; a delete button empties a row. The sets live in m_wKeySet until
 * SavePage writes them to Device_Cfg, and IsChanged compares them with that file instead of the
 * model. Painting draws from the masks and from one button object per source, which must be made
 * again when the source table changes.
 */
#include "console/settings/Settings_Source_Wnd.h"

#include <bit>

#include "console/config/EventLog.h"
#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/settings/SettingsDrag.h"
#include "console/shell/EnvironmontCommon.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/SkinDlgCommon.h"
#include "platform/profile/profile.h"
#include "platform/ui/paintdc.h"

namespace {

constexpr int kDeviceCfg = 1;
constexpr int kTextSaved = 101;
// One bit for each source on the page; higher bits in a stored word are left out when a key's
// sources are counted.
constexpr WORD kSourceBits = (1u << CSettings_Source_Wnd::kSources) - 1;
constexpr UINT kNameFormat = DT_CENTER | DT_BOTTOM;

// The cell pictures and the drag picture of a source type.
struct Look {
  COnlyBmp** pictures;  // the pair of the skin store, null: none
  int drag;
};
// The drag number matches the number in the picture's name. A type not listed has no cell pictures
// but can still be dragged, with image 4.
Look LookOf(int type) {
  auto& skin = g_ImgContainer;
  switch (type) {
    case 0: case 1: case 2: case 3: return {skin.m_Bmp_Manager_btn_source_1, 1};  // CD players
    case 4: return {skin.m_Bmp_Manager_btn_source_7, 7};                          // tuner
    case 5: return {skin.m_Bmp_Manager_btn_source_3, 3};                          // deck
    case 6: return {skin.m_Bmp_Manager_btn_source_4, 4};                          // background music
    case 7: return {skin.m_Bmp_Manager_btn_source_0, 0};                          // Pellam-B1
    case 8: return {skin.m_Bmp_Manager_btn_source_6, 6};                          // microphone
    default: return {nullptr, 4};
  }
}

CString MacroKey(int k) {
  CString key;
  key.Format(L"Macro%d", k + 1);
  return key;
}

// Reads the file at each call, and a missing entry gives 0, an empty key. The keys are counted
// from 0 here and from 1 in the file, so key 0 is Macro1.
int StoredKeySet(int k) { return kmodel::ReadInt(L"SOURCE", MacroKey(k), 0, g_INIManager.GetFilePath(kDeviceCfg)); }

bool InUse(int source) { return g_SystemConfig.m_Sources[source].bUse != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CSettings_Source_Wnd, CSettingsPage)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSettings_Source_Wnd::CSettings_Source_Wnd()
    : m_wKeySet{}, m_pSource{}, m_pDelete{}, m_nPressBtn(-1), m_nDragSrc(-1), m_nDragKind(0), m_bDragging(0) {
  // Set in the constructor because MakeSourceButtons takes its rectangles from m_rcSource.
  constexpr int kRowTop[kKeys] = {158, 260, 364, 468}, kRowBottom[kKeys] = {221, 324, 428, 532};
  for (int k = 0; k < kKeys; ++k) m_rcKeyRow[k].SetRect(63, kRowTop[k], 819, kRowBottom[k]);
  for (int s = 0; s < kSources; ++s) m_rcSource[s].SetRect(152 + 74 * s, 53, 219 + 74 * s, 112);
}

// A drag still running is ended first, while the window it belongs to is still there to be passed
// on.
CSettings_Source_Wnd::~CSettings_Source_Wnd() {
  if (m_bDragging) ksettings::EndDrag(this);
  DeleteSourceButtons();
  for (CBmpButton*& b : m_pDelete) {
    delete b;
    b = nullptr;
  }
}

// Slots are 74 apart across and keys 104 apart down. Key 2, slot 3 is (297, 370, 363, 423), inside
// that key's row, which runs from 364 to 428.
CRect CSettings_Source_Wnd::KeySlot(int key, int n) {
  return CRect(75 + 74 * n, 162 + 104 * key, 141 + 74 * n, 215 + 104 * key);
}

void CSettings_Source_Wnd::InitPage() {
  LoadPage();
  kenv::CreatePageFont(this, m_font, 8, 500);
  MakeSourceButtons();
  for (int k = 0; k < kKeys; ++k)
    m_pDelete[k] = kskin::MakeButton(GetSafeHwnd(), CRect(835, 174 + 105 * k, 896, 200 + 105 * k), kDeleteId + k,
                                     g_ImgContainer.m_Bmp_Setting_btn_delete[0], g_ImgContainer.m_Bmp_Setting_btn_delete[1]);
}

// Overwrites the pointers without freeing them, so DeleteSourceButtons has to run before a second
// call. Entries past the visible sources get an empty rectangle, and a source not in use gets no
// pictures.
void CSettings_Source_Wnd::MakeSourceButtons() {
  for (int s = 0; s < kButtons; ++s) {
    const _source_info& source = g_SystemConfig.m_Sources[s];
    const Look look = LookOf(source.nType);
    const bool pictures = source.bUse && look.pictures;
    m_pSource[s] = kskin::MakeButton(GetSafeHwnd(), s < kSources ? m_rcSource[s] : CRect(), s,
                                     pictures ? look.pictures[0] : nullptr, pictures ? look.pictures[1] : nullptr);
    m_pSource[s]->m_strCaption = source.szName;
  }
}

void CSettings_Source_Wnd::DeleteSourceButtons() {
  for (CBmpButton*& b : m_pSource) {
    delete b;
    b = nullptr;
  }
}

void CSettings_Source_Wnd::LoadPage() {
  for (int k = 0; k < kKeys; ++k) m_wKeySet[k] = static_cast<WORD>(StoredKeySet(k));
}

// Empties the keys in memory only. The file keeps its old sets until a save, so IsChanged can
// report a difference after this.
void CSettings_Source_Wnd::OnSourceTableChanged() {
  for (WORD& keys : m_wKeySet) keys = 0;
  DeleteSourceButtons();
  MakeSourceButtons();
}

void CSettings_Source_Wnd::DrawBackground(CDC* pDC, int x, int y) {
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Setting_background_setting_source_sub, x, y);
}

// Shared by the source strip and the key rows; nameTop moves the name to suit the cell's height.
// The old font is selected back because m_font must not stay in a device context that outlives
// this call.
void CSettings_Source_Wnd::DrawCell(CDC* pDC, int source, const CRect& rc, int nameTop) {
  const CBmpButton* button = m_pSource[source];
  if (!button) return;
  // A type without pictures of its own shows its name alone.
  kskin::DrawPicture(pDC, button->m_pBmpPressed, rc.left, rc.top);
  CFont* old = pDC->SelectObject(&m_font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(250, 250, 250));
  CRect text(rc.left, rc.top + nameTop, rc.right, rc.bottom);
  pDC->DrawText(button->m_strCaption, &text, kNameFormat);
  pDC->SelectObject(old);
}

void CSettings_Source_Wnd::DrawSources(CDC* pDC) {
  for (int s = 0; s < kSources; ++s)
    if (InUse(s)) DrawCell(pDC, s, m_rcSource[s], 36);
}

void CSettings_Source_Wnd::DrawKeyRow(CDC* pDC, int key) {
  if (m_wKeySet[key] == 0) return;
  // In slot order, whatever order they were added in.
  int n = 0;
  // A source not in use is passed over without leaving a gap, though its bit stays set. For the
  // set 11, which is sources 0, 1 and 3, with source 1 not in use, source 0 takes slot 0 and
  // source 3 takes slot 1.
  for (int s = 0; s < kSources; ++s)
    if ((m_wKeySet[key] >> s) & 1 && InUse(s)) DrawCell(pDC, s, KeySlot(key, n++), 34);
}

void CSettings_Source_Wnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_bShown) return;
  kenv::DrawOffscreen(&dc, 0, 0, kWidth, kHeight, [this](CDC& mem) {
    DrawBackground(&mem, 0, 0);
    DrawSources(&mem);
    for (int k = 0; k < kKeys; ++k) DrawKeyRow(&mem, k);
  });
}

void CSettings_Source_Wnd::OnLButtonDown(UINT, CPoint point) {
  for (int k = 0; k < kKeys; ++k) {
    if (!m_pDelete[k] || !m_pDelete[k]->m_rcButton.PtInRect(point)) continue;
    m_nPressBtn = kDeleteId + k;
    kskin::DrawButtonNow(this, m_pDelete[k], true);
    return;
  }
  for (int s = 0; s < kSources; ++s) {
    if (!m_rcSource[s].PtInRect(point)) continue;
    if (!InUse(s)) return;
    // Only arms the drag; it begins 200 ms later in OnTimer, at the point of the press. A source
    // not in use cannot be picked up.
    m_nDragSrc = s;
    m_nDragKind = LookOf(g_SystemConfig.m_Sources[s].nType).drag;
    m_ptPress = point;
    SetTimer(kDragTimer, 200);
    return;
  }
}

void CSettings_Source_Wnd::OnTimer(UINT_PTR nIDEvent) {
  // Makes the timer fire once for each press.
  KillTimer(nIDEvent);
  if (nIDEvent != kDragTimer) return;
  CImageList* images = ksettings::DragImages(m_pDragImages, ksettings::kSourceDragBitmap, ksettings::kSourceDragWidth);
  if (m_nDragSrc < 0) return;
  // A release before now does not cancel the pick-up: the next release drops the source.
  if (ksettings::BeginDrag(this, images, m_nDragKind, m_ptPress)) m_bDragging = 1;
}

void CSettings_Source_Wnd::OnMouseMove(UINT, CPoint point) {
  if (m_bDragging) ksettings::MoveDrag(point);
}

// The flag is cleared before EndDrag so that a capture change raised while the drag ends finds no
// drag and OnCaptureChanged returns at once.
void CSettings_Source_Wnd::StopDrag() {
  m_bDragging = 0;
  ksettings::EndDrag(this);
}

void CSettings_Source_Wnd::OnCaptureChanged(CWnd* pWnd) {
  // The mouse was taken away in the middle of a drag: nothing is dropped.
  if (!m_bDragging || (pWnd && pWnd->GetSafeHwnd() == GetSafeHwnd())) return;
  m_nDragSrc = -1;
  StopDrag();
}

void CSettings_Source_Wnd::OnLButtonUp(UINT, CPoint point) {
  // A pressed delete button acts wherever the mouse is released. The blank picture is painted over
  // the row directly because DrawKeyRow draws nothing for an empty key and so could not erase the
  // old cells.
  if (m_nPressBtn >= kDeleteId && m_nPressBtn < kDeleteId + kKeys) {
    const int k = m_nPressBtn - kDeleteId;
    m_nPressBtn = -1;
    kskin::DrawButtonNow(this, m_pDelete[k], false);
    if (m_bShown) {
      CClientDC dc(this);
      kskin::DrawPicture(&dc, g_ImgContainer.m_Bmp_Setting_Src_blank, m_rcKeyRow[k].left + 3, m_rcKeyRow[k].top + 3);
    }
    m_wKeySet[k] = 0;
    return;
  }
  if (m_nDragSrc < 0 || !m_bDragging) return;
  const int source = m_nDragSrc;
  m_nDragSrc = -1;
  StopDrag();
  for (int k = 0; k < kKeys; ++k) {
    if (!m_rcKeyRow[k].PtInRect(point)) continue;
    // Checked before the bit is added, so a full key keeps its set and the user gets the message.
    // A drop outside the four rows ends the loop with nothing changed.
    if (std::popcount(static_cast<unsigned>(m_wKeySet[k] & kSourceBits)) >= kMaxPerKey) {
      kenv::ShowMessage(11, L"더 이상 추가 할 수 없습니다.");
      return;
    }
    // Dropping a source the key already has leaves the set as it was. The whole row is redrawn,
    // since a new source may push others along: adding source 1 to sources 0 and 3 moves source 3
    // from slot 1 to slot 2.
    m_wKeySet[k] |= static_cast<WORD>(1u << source);
    if (m_bShown) {
      CClientDC dc(this);
      DrawKeyRow(&dc, k);
    }
    return;
  }
}

// The stored value is compared as a full int, so a number too large for a WORD counts as a change
// even though LoadPage cut it down.
bool CSettings_Source_Wnd::IsChanged() {
  if (!QuestionsOn()) return false;
  for (int k = 0; k < kKeys; ++k)
    if (StoredKeySet(k) != static_cast<int>(m_wKeySet[k])) return true;
  return false;
}

void CSettings_Source_Wnd::SavePage() {
  if (RefuseWhileBusy()) return;
  kprofile::ProfileRewrite file(g_INIManager.GetFilePath(kDeviceCfg), kprofile::ProfileRewrite::Start::Existing);
  // Each set is written as one decimal number; sources 0 and 3 give 1 + 8 = 9. All four are handed
  // over before the single Commit.
  for (int k = 0; k < kKeys; ++k) file.WriteString(L"SOURCE", MacroKey(k), kmodel::Decimal(static_cast<int>(m_wKeySet[k])));
  if (!file.Commit()) {
    ReportWriteFailed(L"Device_Cfg");
    return;
  }
  if (ShowSavedBox(kTextSaved) == IDOK)
    g_EventLog.LogEvent(L" System : ", L"Success save Source Macro Information!! (%d,%d,%d,%d)",
                        static_cast<int>(m_wKeySet[0]), static_cast<int>(m_wKeySet[1]),
                        static_cast<int>(m_wKeySet[2]), static_cast<int>(m_wKeySet[3]));
  // Sent after every successful write, however the box was closed; only the log entry depends on
  // OK. SendMessage waits until the manager window has handled it.
  if (m_pNetwork && m_pNetwork->m_hWndManager) ::SendMessage(m_pNetwork->m_hWndManager, WM_SOURCE_MACRO_CHANGED, 0, 0);
}
