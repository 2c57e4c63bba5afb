/*
 * Turns fader moves into stored levels and into delayed reports to the page window.
 * OnFaderPosition checks a move, Take stores it in m_nLevel, the model and the tool tip, and
 * Changed starts or widens the pending report that OnTimer posts. A remote level goes through the
 * same Take but starts no timer. m_nPendingTimer, m_bPendingAll and m_nLastChanged together
 * describe the waiting report, so they have to be changed consistently.
 */
#include "console/devices/LevelFaders.h"

#include <algorithm>
#include <memory>

#include "common/accounts/Accounts.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"

// ---- CLevelFaders --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLevelFaders, CWnd)
  ON_MESSAGE(WM_IMGSCROLL_POS, &CLevelFaders::OnFaderPosition)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CLevelFaders::CLevelFaders(const Setup& setup)
    : m_nLevel{}, m_nLastChanged(-1), m_nPendingTimer(0), m_bPendingAll(false), m_setup(setup), m_hWndPage(nullptr),
      m_pLinkFlag(nullptr) {}

CLevelFaders::~CLevelFaders() {
  for (auto& tip : m_pToolTip)
    if (tip && tip->m_hWnd) tip->DestroyWindow();
}

bool CLevelFaders::IsAdmin() { return g_GrolbalControl.m_CurrentUser.role == ROLE_ADMIN; }

// m_nLevel must be filled beforehand, and places must hold one point for each fader. The link flag
// is kept as a pointer and read at each move, so the byte it points to must outlive this object.
void CLevelFaders::CreateFaders(HWND hWndPage, const BYTE* pLinkFlag, const CPoint* places) {
  m_hWndPage = hWndPage;
  m_pLinkFlag = pLinkFlag;
  m_bMade = true;
  kdevices::RegisterFaderBitmaps();
  for (int f = 0; f < m_setup.count; ++f)
    kdevices::CreateFader(m_Fader[f], this, places[f], m_setup.idBase + static_cast<UINT>(f), m_setup.arrow,
                          kdevices::kLevelTrack, kMaxLevel, kMaxLevel - m_nLevel[f]);
  for (int f = 0; f < m_setup.count; ++f) {
    m_pToolTip[f] = std::make_unique<CToolTipCtrl>();
    kdevices::CreateLevelTip(*m_pToolTip[f], this, &m_Fader[f], m_nLevel[f]);
  }
}

void CLevelFaders::ApplyLockState() {
  const BOOL enabled = g_GrolbalControl.m_bLocked ? FALSE : TRUE;
  for (int f = 0; f < m_setup.count; ++f) {
    if (!m_Fader[f].m_hWnd) continue;
    m_Fader[f].m_bInputEnabled = enabled;
    m_Fader[f].EnableWindow(enabled);
  }
}

void CLevelFaders::RefreshToolTips() {
  for (int f = 0; f < m_setup.count; ++f)
    if (m_pToolTip[f] && m_pToolTip[f]->m_hWnd)
      m_pToolTip[f]->UpdateTipText(kdevices::LevelTipText(m_nLevel[f]), &m_Fader[f]);
}

// Levels out of range are clamped, so 60 becomes 50 and the fader goes to position 0. The tool tip
// keeps its old text until RefreshToolTips is called.
void CLevelFaders::PutLevel(int fader, int level) {
  if (fader < 0 || fader >= m_setup.count) return;
  m_nLevel[fader] = std::clamp(level, 0, kMaxLevel);
  if (m_Fader[fader].m_hWnd) m_Fader[fader].SetPos(kMaxLevel - m_nLevel[fader]);
}

void CLevelFaders::ShowFaders(int first, int count) {
  for (int f = 0; f < m_setup.count; ++f)
    if (m_Fader[f].m_hWnd) m_Fader[f].ShowWindow(f >= first && f < first + count ? SW_SHOW : SW_HIDE);
}

// A count of zero matches no fader, so each one is hidden.
void CLevelFaders::HideAll() { ShowFaders(0, 0); }

// The tips learn of the mouse only through the messages relayed here.
BOOL CLevelFaders::PreTranslateMessage(MSG* pMsg) {
  for (auto& tip : m_pToolTip)
    if (tip && tip->m_hWnd) tip->RelayEvent(pMsg);
  return CWnd::PreTranslateMessage(pMsg);
}

// Expects a checked index and level. It neither moves the fader nor starts a report; that is up to
// the caller.
void CLevelFaders::Take(int fader, int level) {
  m_nLevel[fader] = level;
  ModelEntry(fader) = level;
  if (m_pToolTip[fader] && m_pToolTip[fader]->m_hWnd)
    m_pToolTip[fader]->UpdateTipText(kdevices::LevelTipText(level), &m_Fader[fader]);
}

void CLevelFaders::SpringBack(int fader) {
  if (m_Fader[fader].m_hWnd) m_Fader[fader].SetPos(kMaxLevel - m_nLevel[fader]);
}

// The first change starts the timer and later ones do not restart it, so a long drag cannot put
// the report off. If fader 2 moves at 0 ms and fader 5 at 200 ms, the report at 500 ms carries all
// levels.
void CLevelFaders::Changed(int fader) {
  if (m_nPendingTimer == 0) {
    m_nLastChanged = fader;
    m_bPendingAll = false;
    m_nPendingTimer = SetTimer(m_setup.oneTimer, kReportDelayMs);
    return;
  }
  // The running report would carry only the fader it was started for.
  if (m_nPendingTimer == m_setup.oneTimer && fader != m_nLastChanged) m_bPendingAll = true;
  m_nLastChanged = fader;
}

LRESULT CLevelFaders::OnFaderPosition(WPARAM wParam, LPARAM lParam) {
  // The notice brings the control id; with an idBase of 5376, id 5379 is fader 3.
  const int f = static_cast<int>(lParam) - static_cast<int>(m_setup.idBase);
  if (f < 0 || f >= m_setup.count) return 0;
  int p = std::clamp(static_cast<int>(wParam), 0, kMaxLevel);
  // Linked faders move without asking MayChange or Floor. For the input strips the linked ones are
  // 0..9, which anyone may move and whose floor is 0.
  if (f < m_setup.linkedCount && Linked()) {
    for (int i = 0; i < m_setup.linkedCount; ++i) {
      Take(i, kMaxLevel - p);
      if (i != f && m_Fader[i].m_hWnd) m_Fader[i].SetPos(p);
    }
    if (m_nPendingTimer == 0)
      m_nPendingTimer = SetTimer(m_setup.allTimer, kReportDelayMs);
    else
      m_bPendingAll = true;
    return 0;
  }
  if (!MayChange(f)) {
    SpringBack(f);
    return 0;
  }
  // A repeated position ends here, before BelowFloor could react to it.
  if (kMaxLevel - p == m_nLevel[f]) return 0;
  if (kMaxLevel - p < Floor(f)) p = BelowFloor(f, p);
  const int level = kMaxLevel - p;
  // The floor may have brought the level back to the stored one: with a floor of 5 and a stored 5,
  // a drag to level 3 can end at 5, and nothing needs reporting.
  if (level == m_nLevel[f]) return 0;
  Take(f, level);
  Changed(f);
  return 0;
}

int CLevelFaders::SetRemoteLevel(int level, int fader) {
  if (fader < 0 || fader >= m_setup.count || level < 0 || level > kMaxLevel) {
    g_EventLog.LogDebug(L" Network : ", L"Remote level %d of fader %d refused", level, fader);
    return -1;
  }
  if (!IsAdmin()) {
    // Puts the fader back at the position of the stored level, which has not changed.
    SpringBack(fader);
    return -1;
  }
  // A level under the floor is raised instead of refused: with a floor of 5, a request for 3 is
  // taken as 5, and 5 is returned.
  level = std::max(level, Floor(fader));
  if (level == m_nLevel[fader]) return level;
  // A report still waiting for another fader must not lose that fader.
  if (m_nPendingTimer == m_setup.oneTimer && fader != m_nLastChanged)
    m_bPendingAll = true;
  else if (m_nPendingTimer == 0)
    m_nLastChanged = fader;
  Take(fader, level);
  if (m_Fader[fader].m_hWnd) m_Fader[fader].SetPos(kMaxLevel - level);
  return level;
}

void CLevelFaders::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != m_setup.oneTimer && nIDEvent != m_setup.allTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // A window timer repeats until it is killed. Clearing m_nPendingTimer lets the next change start
  // a new delay.
  KillTimer(nIDEvent);
  m_nPendingTimer = 0;
  // A report started for one fader still becomes a report of all when m_bPendingAll was set during
  // the wait.
  const bool all = nIDEvent == m_setup.allTimer || m_bPendingAll;
  m_bPendingAll = false;
  if (all)
    ::PostMessage(m_hWndPage, m_setup.allMessage, 0, 0);
  else if (m_nLastChanged >= 0 && m_nLastChanged < m_setup.count)
    ::PostMessage(m_hWndPage, m_setup.oneMessage, static_cast<WPARAM>(m_nLastChanged), m_nLevel[m_nLastChanged]);
}
