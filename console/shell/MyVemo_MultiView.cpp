/*
 * Brings the console up in steps, holds its screens and takes them down again. OnInitialUpdate
 * prepares the configuration files, reads the settings and starts the audio server, then leaves
 * the long work to a timer. That timer shows the progress popup, loads the pictures, creates the
 * screens and starts the link. The start ends on one of two paths, the link coming up or the
 * link-down timer; both close the popup, show the screens and give the notice of an interrupted
 * save. g_SystemConfig, g_GrolbalControl and g_Network carry the settings and window handles
 * shared with the screens and the link.
 */
#include "console/shell/MyVemo_MultiView.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <vector>

#include "common/accounts/Accounts.h"
#include "common/wire/LinkFrame.h"
#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SaveJournal.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/shell/Dlg_Error.h"
#include "console/shell/Dlg_Version.h"
#include "console/shell/Environmont_idpwd_Wnd.h"
#include "console/shell/ImgContainer.h"
#include "console/shell/LoginDlg.h"
#include "console/shell/Message_Dlg.h"
#include "console/config/LanguageText.h"
#include "console/shell/ProgressDlg.h"
#include "platform/audio/audio.h"
#include "platform/audio/output.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/net/adapters.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/ui/pictureex.h"

namespace {

const wchar_t* const kSystem = L" System : ";
// File ids of CINIManager, the same numbers under which RegisterConfigFiles sets the paths; they
// have to change together.
constexpr int kSystemCfg = 0;
constexpr int kDeviceCfg = 1;
constexpr int kZoneCfg = 4;
constexpr int kLanguageFile = 22;
// The start's notice of a save that was cut off.
constexpr int kTextSaveUndone = 310, kTextSaveUndoneAsBefore = 311, kTextSaveNotUndone = 312,
              kTextSaveJournalDamaged = 313;
constexpr UINT kOnAirAnimId = 2405;
const CRect kOnAirAnimRect(837, 9, 857, 29);
constexpr int kViewWidth = 1280, kViewHeight = 768;

// The start-up stages of the progress popup.
CString StageText(int stage, int percent) {
  static const wchar_t* const kStages[] = {
      L"Image loading....(%d%%)",      L"Config file reading..",           L"Mode Initialize..(%d%%)",
      L"Network Initialize..(%d%%)",   L"Zorn Config Check..(%d%%)",       L"Setup file downloading..(%d%%)",
      L"Setup file uploading..(%d%%)"};
  CString text;
  if (stage < 0 || stage >= static_cast<int>(std::size(kStages))) return text;
  // This text has no placeholder and is taken as it stands. The others are formatted: stage 2 at
  // 10 gives "Mode Initialize..(10%)". A stage outside the table has already returned an empty
  // text.
  if (stage == 1)
    text = kStages[stage];
  else
    text.Format(kStages[stage], percent);
  return text;
}

CString ProgramFile(const wchar_t* name) {
  CString path;
  path.Format(L"%s\\%s", g_szAppPath, name);
  return path;
}

// The close and minimise buttons, then the seven tabs.
const CRect kMenuRects[CMyVemo_MultiView::kMenuButtons] = {
    CRect(1239, 1, 1277, 37), CRect(1197, 1, 1235, 37), CRect(17, 48, 148, 87),  CRect(157, 48, 288, 87),
    CRect(297, 48, 428, 87),  CRect(437, 48, 568, 87),  CRect(577, 48, 708, 87), CRect(717, 48, 848, 87),
    CRect(857, 48, 988, 87)};

}  // namespace

// Everything below the tabs: 87 is the bottom edge of the tab rectangles in kMenuRects, which
// leaves the screens 1280 x 681.
const CRect CMyVemo_MultiView::kScreenRect(0, 87, 1280, 768);

IMPLEMENT_DYNCREATE(CMyVemo_MultiView, CScrollView)

BEGIN_MESSAGE_MAP(CMyVemo_MultiView, CScrollView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_MESSAGE(WM_STARTUP_PROGRESS, &CMyVemo_MultiView::OnStartupProgress)
  ON_MESSAGE(WM_NET_LINK_STATE, &CMyVemo_MultiView::OnLinkState)
  ON_MESSAGE(WM_STARTUP_DONE, &CMyVemo_MultiView::OnStartupDone)
  ON_MESSAGE(WM_NET_VOLUME_RECEIVED, &CMyVemo_MultiView::OnVolumeReceived)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_NET_CONNECT_LIST, &CMyVemo_MultiView::OnConnectList)
  ON_MESSAGE(WM_STOP_ONAIR_REQUEST, &CMyVemo_MultiView::OnStopOnAirRequest)
  ON_MESSAGE(WM_NET_SCENARIO_KEYS, &CMyVemo_MultiView::OnScenarioKeys)
  ON_MESSAGE(WM_NET_TABLE_KEYS, &CMyVemo_MultiView::OnTableKeys)
  ON_MESSAGE(WM_NET_REMOTE_DOWNLOAD, &CMyVemo_MultiView::OnRemoteDownload)
  ON_MESSAGE(WM_NET_SCENARIO_ANSWER, &CMyVemo_MultiView::OnScenarioAnswer)
  ON_MESSAGE(WM_NET_SCENARIO_ACK, &CMyVemo_MultiView::OnScenarioAck)
  ON_MESSAGE(WM_CLEAR_DEVICE_FLAGS, &CMyVemo_MultiView::OnClearDeviceFlags)
  ON_MESSAGE(WM_NET_LUMO_STATE, &CMyVemo_MultiView::OnLumoState)
  ON_MESSAGE(WM_NET_COMM_ALARM, &CMyVemo_MultiView::OnCommAlarm)
END_MESSAGE_MAP()

CMyVemo_MultiView::CMyVemo_MultiView()
    : m_pBackground(nullptr),
      m_pOnAirAnim(nullptr),
      m_pProgressDlg(nullptr),
      m_pErrorDlg(nullptr),
      m_pVersionDlg(nullptr),
      m_pMenuButtons{},
      m_pBeepPlayer(nullptr),
      m_stClock{},
      m_nMenuState(1),
      m_nCurrentTab(2),
      m_nPressedMenuButton(-1),
      m_nLumoPollUnit(0),
      m_SavedEventFlags{},
      m_SavedLumoInput{},
      m_CdpBlock{} {}

CMyVemo_MultiView::~CMyVemo_MultiView() {
  // The link's threads report to the screens, which go before the link itself: the threads end
  // first (the shut-down has stopped them already).
  g_Network.StopThreads();
  // A popup's window can be gone before its C++ object, so the window is tested before
  // DestroyWindow, while the object is deleted in either case.
  if (m_pErrorDlg) {
    if (::IsWindow(m_pErrorDlg->m_hWnd)) m_pErrorDlg->DestroyWindow();
    delete m_pErrorDlg;
  }
  if (m_pProgressDlg) {
    if (::IsWindow(m_pProgressDlg->m_hWnd)) m_pProgressDlg->DestroyWindow();
    delete m_pProgressDlg;
  }
  // The entries are still null when the start never reached CreateScreens; deleting null does
  // nothing.
  for (CBmpButton*& button : m_pMenuButtons) {
    delete button;
    button = nullptr;
  }
  delete m_pBackground;
  if (m_pOnAirAnim && ::IsWindow(m_pOnAirAnim->m_hWnd)) m_pOnAirAnim->DestroyWindow();
  delete m_pOnAirAnim;
  if (m_pVersionDlg) {
    if (::IsWindow(m_pVersionDlg->m_hWnd)) m_pVersionDlg->DestroyWindow();
    delete m_pVersionDlg;
  }
  // The player comes from kaudio::CreatePlayer and is given back through Release, after it has
  // been stopped and closed; it is not deleted here.
  if (m_pBeepPlayer) {
    m_pBeepPlayer->Stop();
    m_pBeepPlayer->Close();
    m_pBeepPlayer->Release();
    m_pBeepPlayer = nullptr;
  }
  m_fontLarge.DeleteObject();
  m_fontSmall.DeleteObject();
}

// Fixes the order of the screens. The switch in CreateScreens and the control ids follow the same
// numbers. CreateScreens and OnDestroy loop up to kScreenCount and use the result without a null
// test, so each index below that count needs a case here.
CWnd* CMyVemo_MultiView::Screen(int index) {
  switch (index) {
    case 0: return &m_ManagerWnd;
    case 1: return &m_SchedulerWnd;
    case 2: return &m_PresetWnd;
    case 3: return &m_EMRouterWnd;
    case 4: return &m_SettingWnd;
    case 5: return &m_EnvironmontWnd;
    case 6: return &m_HelperWnd;
    default: return nullptr;
  }
}

int CMyVemo_MultiView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CScrollView::OnCreate(lpCreateStruct) == -1) return -1;
  // The account page asks for the administrator's password through the console's log-in.
  SetAccountLoginPrompt([] {
    // The callback captures nothing, so it does not depend on this view staying alive.
    CLoginDlg dlg;
    return dlg.DoModal();
  });
  return 0;
}

// Reports the background as erased, so that the system does not fill it before each paint and make
// the view flicker.
BOOL CMyVemo_MultiView::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- step 1: the first update -----------------------------------------------------------------

void CMyVemo_MultiView::RenameIniFiles() {
  for (int id = 0; id < CINIManager::kFileCount; ++id) {
    const wchar_t* name = CINIManager::GetFileName(id);
    // Sch_mp3_tmp and Monitoring_Cfg keep their names.
    if (!name || id == 24 || id == 25) continue;
    CString from, to;
    from.Format(L"%s\\INI\\%s.INI", g_szAppPath, name);
    to.Format(L"%s\\INI\\%s.QXF", g_szAppPath, name);
    ::MoveFileW(from, to);  // never over an existing .QXF file; a missing .INI file is no error
  }
}

void CMyVemo_MultiView::RegisterConfigFiles() {
  // Later reads by id go through the paths set here, so this has to run before
  // ReadStartupSettings. An id without a name gets no path.
  for (int id = 0; id < CINIManager::kFileCount; ++id) {
    const wchar_t* name = CINIManager::GetFileName(id);
    if (!name) continue;
    CString path;
    path.Format(L"%s\\INI\\%s.QXF", g_szAppPath, name);
    g_INIManager.SetFilePath(id, path);
  }
}

kmodel::RecoveryReport CMyVemo_MultiView::PrepareConfigFiles() {
  // The order matters: files still named .INI first get the name that is registered next, and the
  // recovery comes last but before the first read, so that the settings are read from the files as
  // it left them.
  RenameIniFiles();
  RegisterConfigFiles();
  return kmodel::RecoverInterruptedSave();
}

void CMyVemo_MultiView::ShowRecoveryNotice(const kmodel::RecoveryReport& report) {
  using Outcome = kmodel::RecoveryReport::Outcome;
  if (report.outcome == Outcome::kNone) return;
  CString files;
  // The separator goes before each name except the first: A and B give "A, B".
  for (const CString& file : report.files) files += (files.IsEmpty() ? L"" : L", ") + file;
  CMessage_Dlg box;
  box.m_nFontSize = 11;
  if (report.outcome == Outcome::kUndone) {
    box.m_strLine1 = GetLanguageText(kTextSaveUndone);
    box.m_strLine2 = GetLanguageText(kTextSaveUndoneAsBefore);
  } else {
    // The files in doubt; a journal that could not be read names none, and where it was kept.
    box.m_strLine1 = GetLanguageText(report.outcome == Outcome::kDamaged ? kTextSaveJournalDamaged : kTextSaveNotUndone);
    // Cuts the folder off at the last separator of either kind: in "C:\INI/x.bak" they stand at 2
    // and 6, so the text from 7 on, "x.bak", remains. With no separator both searches give -1, and
    // the whole text from 0 is kept.
    box.m_strLine2 = !files.IsEmpty() ? files : report.keptAs.Mid(std::max(report.keptAs.ReverseFind(L'\\'),
                                                                             report.keptAs.ReverseFind(L'/')) + 1);
  }
  // Logged before the box opens, because DoModal returns only when the operator has closed it.
  g_EventLog.LogEvent(kSystem, L"%s %s", box.m_strLine1, box.m_strLine2);
  box.DoModal();
}

void CMyVemo_MultiView::ReportConfigFiles() {
  // Without these the console starts as an empty installation (no sources, no zones, blank
  // texts); the others are written by the screens when the operator first sets them.
  static constexpr int kNeeded[] = {kSystemCfg, kDeviceCfg, kZoneCfg, kLanguageFile};
  // Being unreadable is reported for any registered file, being absent only for those in kNeeded.
  // Each finding goes to both logs, and the start goes on.
  for (int id = 0; id < CINIManager::kFileCount; ++id) {
    const CString path = g_INIManager.GetFilePath(id);
    if (path.IsEmpty()) continue;
    const wchar_t* trouble = nullptr;
    if (IsUnreadableFile(path))
      trouble = L"cannot be read";
    else if (std::find(std::begin(kNeeded), std::end(kNeeded), id) != std::end(kNeeded) &&
             !kfs::Exists(std::wstring_view(path.GetString())))
      trouble = L"is missing";
    if (!trouble) continue;
    g_EventLog.LogEvent(kSystem, L"Configuration file %s %s", DiskPath(path), trouble);
    g_EventLog.LogDebug(kSystem, L"Configuration file %s %s", DiskPath(path), trouble);
  }
}

void CMyVemo_MultiView::ReadStartupSettings() {
  // A missing setting counts as KOR. A value other than KOR and ENG leaves m_bEnglish as it was.
  const CString language = g_INIManager.GetString(kLanguageFile, L"Lan", L"Type", L"KOR");
  if (language == L"KOR") g_GrolbalControl.m_bEnglish = 0;
  if (language == L"ENG") g_GrolbalControl.m_bEnglish = 1;
  g_GrolbalControl.m_bRemoteServer = g_INIManager.GetInt(kSystemCfg, L"NETWORK", L"Server", 1) != 0;
  g_SystemConfig.m_nPDOnTime = g_INIManager.GetInt(kSystemCfg, L"ETC", L"PD On Time", 10);
  g_GrolbalControl.m_nLastPD = g_INIManager.GetInt(kSystemCfg, L"ETC", L"LAST PD", 1);
  g_SystemConfig.m_nLumoFaultCount = g_INIManager.GetInt(kSystemCfg, L"ETC", L"Lumo FAULT COUNT", 1);
  g_SystemConfig.m_nLumoFaultCheckTime = g_INIManager.GetInt(kSystemCfg, L"ETC", L"Lumo FAULT CHECK TIME", 2);
  g_SystemConfig.m_bErrorBeep = g_INIManager.GetInt(kSystemCfg, L"ETC", L"ERROR BEEP", 0) != 0;
  // No default password is built in: without the setting the recovery of an account is closed,
  // and the service log says why.
  const CString noDefault =
      MissingDefaultPasswordLine(g_INIManager.GetFilePath(kSystemCfg), kConsoleDefaultPasswordKey);
  if (!noDefault.IsEmpty()) g_EventLog.LogDebug(kSystem, L"%s", noDefault);
}

std::vector<std::uint8_t> CMyVemo_MultiView::OrvexConfigBytes() {
  static const wchar_t* const kLines[] = {
      L"Orvex_Operation_Mode    1 : Server , 0 : Clinet",
      L" Orvex_OperationMode: 1",
      L"Orvex_DiaLog_Enable     1 : Display , 0 : NonDisplay",
      L" Orvex_OperationMode: 0",
  };
  return klink::OrvexCfgBytes(kLines);
}

// Has to run before StartAudioServer, since a newly started audio server reads the file once.
// FALSE when the file could not be written; OnInitialUpdate goes on regardless.
BOOL CMyVemo_MultiView::WriteOrvexConfig() {
  const std::vector<std::uint8_t> bytes = OrvexConfigBytes();
  const CString path = ProgramFile(L"Orvex.cfg");
  return kfs::WriteWholeFile(std::wstring_view(path.GetString()), bytes.data(), bytes.size()) ? TRUE : FALSE;
}

void CMyVemo_MultiView::StartAudioServer() {
  // A running audio server is used as it is: it reads Orvex.cfg only when it starts.
  if (::FindWindow(nullptr, L"Orvex")) return;
  ::ShellExecuteW(nullptr, L"open", ProgramFile(L"Orvex.exe"), nullptr, nullptr, SW_HIDE);
}

void CMyVemo_MultiView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // CScrollView must have its mapping mode and extent before it is first drawn.
  SetScrollSizes(MM_TEXT, CSize(kViewWidth, kViewHeight));
  g_EventLog.LogDebug(kSystem, L"System start!");
  g_EventLog.LogEvent(kSystem, L"System start!");
  // The console's own sound (chimes, the schedule's files) reports to the debug log: its lines
  // (the recording sink in place of a missing device among them) are the audio server's to say
  // on the terminal, and the operation log says that once a start.
  kaudio::SetLogCallback([](const std::wstring& line) { g_EventLog.LogDebug(kSystem, L"%s", line.c_str()); });
  ::GetLocalTime(&m_stClock);
  g_SystemConfig.g_hWndView = m_hWnd;

  // The report is only kept here. Its message box waits until the screens are up
  // (ShowRecoveryNoticeOnce).
  m_Recovery = PrepareConfigFiles();
  ReadStartupSettings();

  ReportConfigFiles();

  m_pBackground = new COnlyBmp();
  const CString background = ProgramFile(L"ImageData\\background_logo.bmp");
  // A picture that cannot be loaded does not stop the start: the cause goes to both logs and the
  // default bitmap takes its place.
  if (!m_pBackground->LoadFile(background)) {
    const CString text = CImgContainer::FailureText(background);
    g_EventLog.LogEvent(kSystem, L"%s", text);
    g_EventLog.LogDebug(kSystem, L"%s", text);
    m_pBackground->LoadDefaultBitmap();
  }

  g_SystemConfig.LoadAll();
  WriteOrvexConfig();  // a file that cannot be written leaves the audio server its own
  StartAudioServer();

  m_pOnAirAnim = new CPictureEx();
  m_pOnAirAnim->Create(L"", WS_CHILD | WS_VISIBLE, kOnAirAnimRect, this, kOnAirAnimId);
  m_pOnAirAnim->Load(ProgramFile(L"network_state.gif"));
  m_pOnAirAnim->ShowWindow(SW_HIDE);

  // This method still runs inside InitInstance's ProcessShellCommand, before the frame is shown.
  // The timer puts the long work off until the message loop runs, so that the window appears
  // first.
  SetTimer(TIMER_STARTUP, 100);
}

// ---- step 2: the progress popup, the skin, the screens ----------------------------------------

void CMyVemo_MultiView::OnStartupTimer() {
  // The timer repeats; left running, it would build the popup and the screens a second time.
  KillTimer(TIMER_STARTUP);
  m_pProgressDlg = new CProgressDlg();
  m_pProgressDlg->Create(CProgressDlg::IDD, this);
  m_pProgressDlg->ShowWindow(SW_SHOW);
  m_pProgressDlg->DrawBackground();
  // Set before LoadAll, so that the loading has a window to notify.
  g_ImgContainer.m_hWndNotify = m_hWnd;
  if (!g_ImgContainer.m_bLoaded) g_ImgContainer.LoadAll();
  // Creates the menu buttons too, so it must precede SetMenuButtonImages, which skips buttons that
  // do not exist. That call in turn needs the pictures loaded above.
  CreateScreens();
  SetMenuButtonImages();
}

void CMyVemo_MultiView::CreateScreens() {
  for (int i = 0; i < kScreenCount; ++i) {
    CWnd* screen = Screen(i);
    // The ids run on from the first screen's: index 4 gets kControlId + 4. The screen is hidden at
    // once and stays so during the start.
    screen->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kScreenRect, this, CManagerWnd::kControlId + i);
    screen->ShowWindow(SW_HIDE);
    switch (i) {
      case 0:
        // In each case the pointers, rectangles and data that a screen needs are set before its
        // CreatePanels, CreateControls or CreatePages call, which may already use them.
        m_ManagerWnd.m_pView = this;
        m_ManagerWnd.m_pNetwork = &g_Network;
        m_ManagerWnd.CreatePanels();
        g_SystemConfig.g_hWndManager = m_ManagerWnd.m_hWnd;
        g_Network.m_hWndManager = m_ManagerWnd.m_hWnd;
        break;
      case 1:
        m_SchedulerWnd.m_rcScreen = kScreenRect;
        m_SchedulerWnd.m_pNetwork = &g_Network;
        g_SystemConfig.GetWeekSchedule(m_SchedulerWnd.m_Week);
        m_SchedulerWnd.CreateControls();
        break;
      case 2:
        m_PresetWnd.m_rcDraw = kScreenRect;
        m_PresetWnd.m_pNetwork = &g_Network;
        // The screen works on its own copy of the presets. std::copy does not check the target, so
        // m_PresetWnd.m_Presets must be at least as long as the source.
        std::copy(std::begin(g_SystemConfig.m_Presets), std::end(g_SystemConfig.m_Presets),
                  std::begin(m_PresetWnd.m_Presets));
        g_SystemConfig.g_hWndPreset = m_PresetWnd.m_hWnd;
        m_PresetWnd.CreateControls();
        break;
      case 3:
        m_EMRouterWnd.m_rcDraw = kScreenRect;
        m_EMRouterWnd.m_pNetwork = &g_Network;
        g_SystemConfig.g_hWndEMRouter = m_EMRouterWnd.m_hWnd;
        m_EMRouterWnd.CreateControls();
        break;
      case 4:
        m_SettingWnd.m_rcDraw = kScreenRect;
        m_SettingWnd.m_pNetwork = &g_Network;
        g_SystemConfig.g_hWndSetting = m_SettingWnd.m_hWnd;
        g_Network.m_hWndSetting = m_SettingWnd.m_hWnd;
        m_SettingWnd.CreateControls();
        break;
      case 5:
        m_EnvironmontWnd.m_rcDraw = kScreenRect;
        m_EnvironmontWnd.m_pNetwork = &g_Network;
        m_EnvironmontWnd.CreatePages();
        break;
      default:
        break;  // the help screen has no set-up
    }
    // SendMessage returns only after the popup has been updated. The first screen reports 10 and
    // the seventh 70; StartNetwork goes on from 80.
    SendMessage(WM_STARTUP_PROGRESS, static_cast<WPARAM>(10 * (i + 1)), 2);
  }
  // b ties a button's rectangle, index and pictures together, so kMenuRects and the table in
  // SetMenuButtonImages must keep the same order.
  for (int b = 0; b < kMenuButtons; ++b) {
    m_pMenuButtons[b] = new CBmpButton();
    m_pMenuButtons[b]->m_rcButton = kMenuRects[b];
    m_pMenuButtons[b]->m_nIndex = b;
    m_pMenuButtons[b]->m_hWndOwner = m_hWnd;
  }
  SetTimer(TIMER_CLOCK, 500);
  // The link reports to these windows, so their handles are set before StartNetwork connects.
  g_Network.m_hWndView = m_hWnd;
  g_Network.m_hWndEmRouter = m_EMRouterWnd.m_hWnd;
  StartNetwork();
  CreateFonts();
  m_pVersionDlg = new CDlg_Version();
  m_pVersionDlg->Create(CDlg_Version::IDD, this);
  m_pVersionDlg->ShowWindow(SW_HIDE);
  m_pVersionDlg->m_pNetwork = &g_Network;
  m_pBeepPlayer = kaudio::CreatePlayer();
  // Without a player the console runs on; the destructor makes the same null test.
  if (m_pBeepPlayer) m_pBeepPlayer->OpenFile(ProgramFile(L"beep_n.wav").GetString(), kaudio::kFormatAutodetect);
}

// The console sends to the port and receives on it + 1, the audio server takes + 2 and + 3.
int CMyVemo_MultiView::ReadLinkPort() {
  // With 5000 the console sends to 5000 and receives on 5001, while the audio server takes 5002
  // and 5003. A value that does not leave this room is replaced for this run only: the file keeps
  // it, and the log names both numbers.
  const int port = g_INIManager.GetInt(kSystemCfg, L"NETWORK", L"Port", klink::kDefaultLinkPort);
  if (klink::IsLinkPort(port)) return port;
  g_EventLog.LogDebug(L" Network : ",
                      L"The network port %d leaves no room for its receive port and the audio server's ports "
                      L"(%d..%d); %d is used",
                      port, klink::kMinLinkPort, klink::kMaxLinkPort, klink::kDefaultLinkPort);
  return klink::kDefaultLinkPort;
}

void CMyVemo_MultiView::StartNetwork() {
  g_GrolbalControl.m_bRemoteServer = g_INIManager.GetInt(kSystemCfg, L"NETWORK", L"Server", 1) != 0;
  // The audio server runs on this PC, hence the loopback address. The address and both ports have
  // to be set before CreateSocket and Connect.
  g_Network.m_strServerAddress = L"127.0.0.1";
  g_Network.m_nPort = ReadLinkPort();
  g_Network.m_nRecvPort = g_Network.m_nPort + 1;
  g_Network.CreateSocket();
  g_Network.Connect();
  g_Network.SendOpenSerialPort(g_INIManager.GetInt(kSystemCfg, L"SERIAL_PORT", L"Port", 3));
  // Without a network adapter the audio server starts no remote link: say why remote PCs find
  // no server, once a start.
  std::vector<knet::NetworkAdapter> adapters;
  // An empty list counts only when the listing itself succeeded; a failed query is not taken for a
  // missing adapter.
  if (knet::ListAdapters(adapters) && adapters.empty())
    g_EventLog.LogDebug(L" Network : ",
                        L"No network adapter (only the loopback interface): the audio server starts no remote link, "
                        L"so no remote PC can connect.");
  // Without a playback device the audio server plays into its recording sink: nothing is heard.
  // Said once a start, in the operation log.
  if (kaudio::NoPlaybackDevice())
    g_EventLog.LogEvent(kSystem, L"No sound device on this PC: the audio server decodes the sound at its pace and "
                                 L"discards it (recording sink); nothing is heard.");
  CNetwork_Debugger::SendDebugText(9600, L"Start Vemo Multi System ");
  SendMessage(WM_STARTUP_PROGRESS, 80, 4);
  // Each step holds the interface thread for at least 115 ms while the value is below 100: 100 ms
  // here and 15 ms in OnStartupProgress, which runs inside SendMessage.
  for (int i = 0; i < kProgressSteps; ++i) {
    ::Sleep(100);
    SendMessage(WM_STARTUP_PROGRESS, static_cast<WPARAM>(80 + i), 4);
  }
  g_Network.LoadMixingTable();
}

void CMyVemo_MultiView::CreateFonts() {
  CClientDC dc(this);
  const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
  auto make = [&](CFont& font, int points, int weight) {
    LOGFONT lf{};
    // A negative height asks for the character height without the cell's extra space. At 96 dpi,
    // 13 points give 13 * 96 / 72 = 17 in whole numbers, so -17; 10 points give -13.
    lf.lfHeight = -(points * dpi / 72);
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Copies at most one character less than the array holds; the zeroed LOGFONT supplies the
    // terminator.
    std::wcsncpy(lf.lfFaceName, L"Microsoft Sans Serif", std::size(lf.lfFaceName) - 1);
    font.CreateFontIndirect(&lf);
  };
  make(m_fontLarge, 13, 800);
  make(m_fontSmall, 10, 700);
}

void CMyVemo_MultiView::SetMenuButtonImages() {
  CImgContainer& s = g_ImgContainer;
  // One row per button in the order of kMenuRects; in each row entry 0 is the normal picture and
  // entry 1 the pressed one.
  COnlyBmp** const normalPressed[kMenuButtons] = {s.m_Bmp_Top_top_btn_close, s.m_Bmp_Top_top_btn_minus,
                                                 s.m_Bmp_Top_menu_tap_01,   s.m_Bmp_Top_menu_tap_02,
                                                 s.m_Bmp_Top_menu_tap_03,   s.m_Bmp_Top_menu_tap_04,
                                                 s.m_Bmp_Top_menu_tap_05,   s.m_Bmp_Top_menu_tap_06,
                                                 s.m_Bmp_Top_menu_tap_07};
  for (int b = 0; b < kMenuButtons; ++b) {
    if (!m_pMenuButtons[b]) continue;
    m_pMenuButtons[b]->m_pBmpNormal = normalPressed[b][0];
    m_pMenuButtons[b]->m_pBmpPressed = normalPressed[b][1];
  }
  // Button 3 is the second tab, as close and minimise come before the tabs. It alone gets a third
  // picture here.
  if (m_pMenuButtons[3]) m_pMenuButtons[3]->m_pBmpThird = s.m_Bmp_Top_menu_tap_02[2];
  // The popup does not exist yet, so this call only creates it and sets its texts; a later call
  // shows it.
  ShowLinkErrorPopup();
}

void CMyVemo_MultiView::ShowLinkErrorPopup() {
  // The first call returns before ShowWindow. The popup is thus ready, hidden, when the link
  // fails.
  if (!m_pErrorDlg) {
    m_pErrorDlg = new CDlg_Error();
    m_pErrorDlg->Create(CDlg_Error::IDD, this);
    m_pErrorDlg->m_strLine1 = GetLanguageText(1);
    m_pErrorDlg->m_strLine2 = GetLanguageText(2);
    return;
  }
  CWnd* frame = GetParent();
  // A minimised console does not bring up the popup.
  if (frame && frame->IsIconic()) return;
  m_pErrorDlg->ShowWindow(SW_SHOW);
}

// ---- screens ----------------------------------------------------------------------------------

void CMyVemo_MultiView::EndScreensStartup() {
  // Both ends of the start come through here; the manager screen's m_bShown makes a second call do
  // nothing.
  if (m_ManagerWnd.m_bShown) return;
  m_ManagerWnd.m_bShown = 1;
  m_PresetWnd.m_bDraw = 1;
  m_EMRouterWnd.m_bDraw = 1;
  m_SettingWnd.m_bDraw = 1;
  m_EnvironmontWnd.m_bDraw = 1;
  m_HelperWnd.m_bDraw = 1;
}

// The screens are up and the interface takes requests: the service log notes it (and whoever
// waits for a console to be ready before stopping it).
void CMyVemo_MultiView::LogStartupDone() { g_EventLog.LogDebug(kSystem, L"Start-up done."); }

void CMyVemo_MultiView::ShowRecoveryNoticeOnce() {
  // The report is copied and cleared before it is shown: the box runs its own message loop, in
  // which a timer could call this again, and then there is nothing left to show.
  const kmodel::RecoveryReport report = m_Recovery;
  m_Recovery = kmodel::RecoveryReport();
  ShowRecoveryNotice(report);
}

void CMyVemo_MultiView::CloseProgressPopup() {
  // Only the window goes. The object stays until the destructor, so m_pProgressDlg remains a valid
  // pointer.
  if (m_pProgressDlg && ::IsWindow(m_pProgressDlg->m_hWnd)) m_pProgressDlg->DestroyWindow();
}

// ---- messages and timers ----------------------------------------------------------------------

LRESULT CMyVemo_MultiView::OnStartupProgress(WPARAM wParam, LPARAM lParam) {
  // Progress can be reported before the popup exists; it is then ignored.
  if (!m_pProgressDlg) return 0;
  const int percent = static_cast<int>(wParam);
  // From 100 on the bar is shown full with an empty text, and the pause below is left out.
  if (wParam >= 100) {
    m_pProgressDlg->SetProgress(100, CString());
    return 0;
  }
  m_pProgressDlg->SetProgress(percent, StageText(static_cast<int>(lParam), percent));
  ::Sleep(15);
  return 0;
}

LRESULT CMyVemo_MultiView::OnLinkState(WPARAM wParam, LPARAM) {
  // Nonzero means that the link is up. Both branches only start a timer for what follows; setting
  // a timer that already runs restarts it and does not add a second one.
  if (wParam != 0) {
    if (m_pErrorDlg && ::IsWindow(m_pErrorDlg->m_hWnd) && m_pErrorDlg->IsWindowVisible())
      m_pErrorDlg->ShowWindow(SW_HIDE);
    g_Network.RequestControllerState();
    SetTimer(TIMER_UNIT_POLLING, 2500);
  } else {
    SetTimer(TIMER_LINK_DOWN, 500);
  }
  return 0;
}

LRESULT CMyVemo_MultiView::OnStartupDone(WPARAM, LPARAM) {
  // The end of the start also needs the link, so this timer looks at m_bLinkUp until it is set.
  SetTimer(TIMER_STARTUP_DONE, 100);
  return 0;
}

void CMyVemo_MultiView::OnStartupDoneTimer() {
  if (!g_SystemConfig.m_bLinkUp) return;  // keeps looking every 100 ms
  KillTimer(TIMER_STARTUP_DONE);
  CloseProgressPopup();
  // Holds the interface thread for one second in all (10 x 100 ms); the screens are shown after
  // that.
  for (int i = 0; i < 10; ++i) ::Sleep(100);
  // From here on a lost link counts as an ordinary failure: OnLinkDownTimer then shows only the
  // popup.
  g_GrolbalControl.m_bStartupPending = 0;
  Invalidate(FALSE);
  EndScreensStartup();
  ShowScreen();
  LogStartupDone();
  // Comes last, because its box blocks until it is closed; the screens are up and the end of the
  // start is logged by then.
  ShowRecoveryNoticeOnce();
}

void CMyVemo_MultiView::OnLinkDownTimer() {
  if (g_GrolbalControl.m_bStartupPending) {
    // A controller that does not answer at start does not hold the console: the screens come
    // up with the link error popup.
    CloseProgressPopup();
    KillTimer(TIMER_LINK_DOWN);
    // The start ends here instead, so the other path must not run the same steps again once the
    // link comes up.
    KillTimer(TIMER_STARTUP_DONE);
    ShowLinkErrorPopup();
    g_GrolbalControl.m_bStartupPending = 0;
    EndScreensStartup();
    Invalidate(FALSE);
    KillTimer(TIMER_LUMO_POLL);
    ShowScreen();
    LogStartupDone();
    ShowRecoveryNoticeOnce();
  } else {
    // The link fell after the start: the screens stay as they are, and the timer is stopped so
    // that the popup is raised once for this report.
    KillTimer(TIMER_LINK_DOWN);
    ShowLinkErrorPopup();
  }
}

void CMyVemo_MultiView::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_STARTUP:
      OnStartupTimer();
      break;
    case TIMER_STARTUP_DONE:
      OnStartupDoneTimer();
      break;
    case TIMER_LINK_DOWN:
      OnLinkDownTimer();
      break;
    case TIMER_UNIT_POLLING:
      // The setting is in seconds and the timer takes milliseconds: 2 gives 2000. The delay timer
      // that led here has done its work and is stopped below.
      SetTimer(TIMER_LUMO_POLL, static_cast<UINT>(g_SystemConfig.m_nLumoFaultCheckTime * 1000));
      g_GrolbalControl.m_bUnitPolling = 1;
      KillTimer(TIMER_UNIT_POLLING);
      break;
    case TIMER_REPLAY:
      // Stopped before the replay, so that it runs once for each time the timer is set.
      KillTimer(TIMER_REPLAY);
      ReplayEventFlags();
      break;
    case TIMER_CLOCK:
      OnClockTimer();
      break;
    case TIMER_LUMO_POLL:
      PollLumoUnit();
      break;
    // This id belongs to the link, whose timer is handled by this window. It must differ from the
    // TIMER_ ids above; an equal value would not compile as a second case.
    case CNetwork_Wnd::kClientFramesTimer:
      g_Network.SendDueClientFrames();
      break;
    default:
      break;
  }
  CScrollView::OnTimer(nIDEvent);
}

// ---- end of the view --------------------------------------------------------------------------

void CMyVemo_MultiView::OnDestroy() {
  CScrollView::OnDestroy();
  // WM_DESTROY reaches a parent before its children, so the screens' windows still exist while the
  // state is saved and are taken down only in the loop below.
  SaveLastState();
  // A row of dashes closes this run in both logs: 22 stand in the place of the source, 113 in that
  // of the text.
  const CString dashes22(L'-', 22), dashes113(L'-', 113);
  g_EventLog.LogEvent(kSystem, L"System close!");
  g_EventLog.WriteEvent(dashes113, dashes22);
  g_EventLog.LogDebug(kSystem, L"System close!");
  g_EventLog.WriteDebug(dashes113, dashes22);
  for (int i = 0; i < kScreenCount; ++i)
    if (::IsWindow(Screen(i)->m_hWnd)) Screen(i)->DestroyWindow();
  // Last, after the screens' windows are gone, because the pictures they draw with belong to this
  // container.
  g_ImgContainer.UnloadAll();
}
