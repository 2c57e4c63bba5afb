/*
 * Reads the system settings from the configuration file as a side effect of setting up the screen:
 * CreatePages creates the page window and calls Init, which calls LoadSettings. That method fills
 * the page's members first and then copies part of them to g_SystemConfig. It can run again at any
 * time and then overwrites both with the file's values.
 */
#include "console/shell/EnvironmontWnd.h"

#include "console/config/AppPath.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"

namespace {
constexpr int kSystemCfg = 0;
const wchar_t* const kEtc = L"ETC";
}  // namespace

// ---- system settings page ---------------------------------------------------------------------

CEnvironmont_etc_Wnd::CEnvironmont_etc_Wnd()
    : m_nPressedButton(-1),
      m_bPageVisible(0),
      m_nPdOnTime(0),
      m_bOutputMixing(1),
      m_bDirectGroup(0),
      m_bDirectAllSelect(0),
      m_bDirectPreset(1),
      m_bErrorBeep(0),
      m_bByOrder(0),
      m_nOrderHigh(0),
      m_nOrderSame(0),
      m_nOrderLow(0),
      m_nMessageSet(1) {}

CEnvironmont_etc_Wnd::~CEnvironmont_etc_Wnd() = default;

void CEnvironmont_etc_Wnd::Init() { LoadSettings(); }

void CEnvironmont_etc_Wnd::LoadSettings() {
  CString startChime, endChime;
  // The default chime paths are built from g_szAppPath, so that path must be set before the page
  // is.
  startChime.Format(L"%s\\startchime.mp3", g_szAppPath);
  endChime.Format(L"%s\\endchime.mp3", g_szAppPath);
  m_strName = g_INIManager.GetString(kSystemCfg, kEtc, L"Name", L"Talvor Vemo System");
  m_strPdOnTime.Format(L"%d", g_INIManager.GetInt(kSystemCfg, kEtc, L"PD On Time", 10));
  // Only exactly 1 turns this one on, while the flags below take any nonzero number: a stored 2
  // gives 0 here but 1 for the direct group flag.
  m_bOutputMixing = g_INIManager.GetInt(kSystemCfg, kEtc, L"Output_Mixing", 1) == 1 ? 1 : 0;
  m_bDirectGroup = g_INIManager.GetInt(kSystemCfg, kEtc, L"Direct Group", 0) != 0;
  m_bDirectAllSelect = g_INIManager.GetInt(kSystemCfg, kEtc, L"Direct All Select", 0) != 0;
  m_bDirectPreset = g_INIManager.GetInt(kSystemCfg, kEtc, L"Direct Preset", 1) != 0;
  m_bErrorBeep = g_INIManager.GetInt(kSystemCfg, kEtc, L"ERROR BEEP", 0) != 0;
  m_strStartChime = g_INIManager.GetString(kSystemCfg, kEtc, L"START_CHIME", startChime);
  m_strEndChime = g_INIManager.GetString(kSystemCfg, kEtc, L"END_CHIME", endChime);
  // Kept as the number read, not reduced to 0 or 1 like its neighbours.
  m_nMessageSet = g_INIManager.GetInt(kSystemCfg, kEtc, L"MESSAGE_SET", 1);
  m_bByOrder = g_INIManager.GetInt(kSystemCfg, kEtc, L"By Order", 0) != 0;
  m_nOrderHigh = g_INIManager.GetInt(kSystemCfg, kEtc, L"Order_High", 0) != 0;
  m_nOrderSame = g_INIManager.GetInt(kSystemCfg, kEtc, L"Order_Same", 0) != 0;
  m_nOrderLow = g_INIManager.GetInt(kSystemCfg, kEtc, L"Order_Low", 0) != 0;

  // The name, the PD time, the error beep and the order settings are not copied; they stay in the
  // page.
  g_SystemConfig.m_bOutputMixing = m_bOutputMixing;
  g_SystemConfig.m_bDirectGroup = m_bDirectGroup;
  g_SystemConfig.m_bDirectAllSelect = m_bDirectAllSelect;
  g_SystemConfig.m_bDirectPreset = m_bDirectPreset;
  g_SystemConfig.m_strStartChime = m_strStartChime;
  g_SystemConfig.m_strEndChime = m_strEndChime;
  g_SystemConfig.m_bMessageSet = m_nMessageSet;
}

// ---- environment screen -----------------------------------------------------------------------

CEnvironmontWnd::CEnvironmontWnd() : m_nPage(0), m_nPrevPage(0), m_bDraw(0), m_pNetwork(nullptr) {}

CEnvironmontWnd::~CEnvironmontWnd() = default;

void CEnvironmontWnd::CreatePages() {
  m_EtcWnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(190, 0, 1280, 981), this,
                  CEnvironmont_etc_Wnd::kControlId);
  m_EtcWnd.Init();
  m_EtcWnd.m_bPageVisible = 0;
}
