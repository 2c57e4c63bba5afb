/*
 * Sets up sixteen input strips on top of the shared fader row and adds what is special to them:
 * captions, two pages, kept levels and a floor for one strip. CreateStrips loads the levels before
 * the faders are made, the base class then handles moves and reports, and the destructor writes
 * the levels back. The base class calls BelowFloor and ModelEntry while it works through a move.
 */
#include "console/devices/Input_Control.h"

#include <algorithm>

#include "console/config/GrobalControl.h"
#include "console/config/KeptLevels.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/config/LanguageText.h"

namespace {
// Indexed by strip minus kSources, so the first caption belongs to strip 10.
const wchar_t* const kCaptions[] = {L"EP", L"Timer", L"RM 1", L"RM 2", L"RM 3", L"RM 4"};

CString InputCaption(int strip) {
  CString s;
  s.Format(g_GrolbalControl.m_bEnglish ? L"Input %d" : L"입력 %d", strip + 1);
  return s;
}

constexpr CLevelFaders::Setup kSetup{CInput_Control::kStrips,        CInput_Control::kSources,
                                     CInput_Control::kFaderIdBase,   kdevices::kInputArrow,
                                     CInput_Control::kLevelTimer,    CInput_Control::kAllLevelsTimer,
                                     WM_INPUT_LEVEL_CHANGED,         WM_INPUT_LEVELS_SEND};
}  // namespace

CInput_Control::CInput_Control() : CLevelFaders(kSetup), m_nInputPage(0) {
  for (int i = 0; i < kPerPage; ++i) {
    // Two rows of four places: index 5 gives x = 59 + 79 = 138 and y = 172.
    const int x = 59 + 79 * (i % 4), y = i < 4 ? 34 : 172;
    m_rcStrip[i].SetRect(x, y, x + 9, y + 108);
  }
  for (int s = 0; s < kSources; ++s) m_strCaption[s] = InputCaption(s);
  for (int s = kSources; s < kStrips; ++s) m_strCaption[s] = kCaptions[s - kSources];
}

CInput_Control::~CInput_Control() {
  // Without this check an object whose strips were never made would overwrite the kept levels with
  // its initial zeros.
  if (m_bMade)  // the strips were made: their levels are kept for the next run
    for (int s = 0; s < kStrips; ++s) WriteKeptInputLevel(s, m_nLevel[s]);
}

std::atomic<int>& CInput_Control::ModelEntry(int strip) { return g_SystemConfig.m_nInputLevel[strip]; }

// The loop must come before CreateFaders, which takes the starting positions and tips from
// m_nLevel. A strip whose kept use is not 1 keeps the caption the constructor gave it.
void CInput_Control::CreateStrips(HWND hWndPage, const BYTE* pLinkFlag) {
  for (int s = 0; s < kStrips; ++s) {
    const int use = ReadKeptSourceUse(s);
    m_nLevel[s] = ReadKeptInputLevel(s);
    g_SystemConfig.m_nInputLevel[s] = m_nLevel[s];
    if (use == 1) m_strCaption[s].Format(L"%s", g_SystemConfig.m_Sources[s].szName);
  }
  CPoint places[kStrips];
  // Strips 3 and 11 share a place; ShowPage shows only one group of eight at a time.
  for (int s = 0; s < kStrips; ++s) places[s] = m_rcStrip[s % kPerPage].TopLeft();
  CreateFaders(hWndPage, pLinkFlag, places);
}

void CInput_Control::LoadSourceNames() {
  for (int s = 0; s < kSources; ++s) {
    const _source_info& source = g_SystemConfig.m_Sources[s];
    if (source.bUse)
      m_strCaption[s].Format(L"%s", source.szName);
    else
      m_strCaption[s] = InputCaption(s);
  }
}

void CInput_Control::ShowPage(int page) {
  if (page != 0 && page != 1) return;
  m_nInputPage = page;
  ShowFaders(page * kPerPage, kPerPage);
}

int CInput_Control::BelowFloor(int strip, int position) {
  // The drag ends at the floor, and the operator is told why.
  ::SendMessage(m_Fader[strip].m_hWnd, WM_LBUTTONUP, 0, 0);
  // Position is 50 minus level, so the floor of 5 is position 45. A drag to 48 (level 2) gives
  // min(46, 45) = 45, and one to 46 (level 4) gives 44, which is level 6.
  position = std::min(position - 2, kMaxLevel - kEpFloor);
  m_Fader[strip].SetPos(position);
  if (!m_bRefusing) {
    // Moves the fader had already posted meet the floor without a second box.
    m_bRefusing = true;
    ::MessageBox(m_hWnd, GetLanguageText(kTextEpFloor), nullptr, MB_OK);
    m_bRefusing = false;
    // The message box runs its own message loop, so the fader's window is checked again before it
    // gets the focus.
    if (m_Fader[strip].m_hWnd) m_Fader[strip].SetFocus();
  }
  return position;
}
