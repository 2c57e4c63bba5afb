#include "audioserver/OrvexView.h"
#include "audioserver/RemoteLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "audioserver/AudioControler.h"
#include "audioserver/AudioLink.h"
#include "audioserver/Dlg_Communication.h"
#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/ServerConfig.h"
#include "common/wire/LinkFrame.h"
#include "platform/audio/output.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/net/adapters.h"
#include "platform/profile/counted.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/sys/diag.h"
#include "platform/sys/process.h"

IMPLEMENT_DYNCREATE(COrvexDoc, CDocument)
IMPLEMENT_DYNCREATE(COrvexView, CView)

COrvexView* g_pServerView = nullptr;
std::atomic<BYTE> g_bRemoteAudioMute{0};

namespace {

constexpr int kMaxMp3Files = 65535;  // the list replies count files in 16 bits
constexpr DWORD kMp3NameChars = 512;  // at most 511 characters
const CRect kCloseButtonRect(500, 0, 637, 37);
const CRect kDragBar(3, 3, 500, 35);

CString ProgramFolderW() { return CString(kbase::Utf8ToWide(ksys::ProgramFolder())); }

// Whether the system bus that systemd-inhibit talks to is there: the socket that
// DBUS_SYSTEM_BUS_ADDRESS names (any other transport is left to systemd-inhibit), else the
// standard one. Without it systemd-inhibit would only complain on the terminal.
bool SystemBusPresent() {
  std::string socket = "/run/dbus/system_bus_socket";
  if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address && *address) {
    const std::string a = address, key = "unix:path=";
    if (a.rfind(key, 0) != 0) return true;
    const std::size_t end = a.find_first_of(",;", key.size());
    socket = a.substr(key.size(), end == std::string::npos ? std::string::npos : end - key.size());
  }
  struct stat st {};
  return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The absolute path of a program found on PATH; empty when there is none.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = dir + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

BEGIN_MESSAGE_MAP(COrvexView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_BN_CLICKED(IDC_CLOSE_BUTTON, &COrvexView::CloseServer)
  ON_MESSAGE(WM_SRV_CD_COMMAND, &COrvexView::OnCdCommand)
  ON_MESSAGE(WM_SRV_PLAYER_COMMAND, &COrvexView::OnFilePlayerCommand)
  ON_MESSAGE(WM_SRV_LIST_COMMAND, &COrvexView::OnListCommand)
  ON_MESSAGE(WM_SRV_CAPTURE_COMMAND, &COrvexView::OnCaptureCommand)
  ON_MESSAGE(WM_SRV_BUTTON, &COrvexView::OnServerButton)
  ON_MESSAGE(WM_SRV_STATUS_LISTEN, &COrvexView::OnStatusListen)
  ON_MESSAGE(WM_SRV_STATUS_CLIENT, &COrvexView::OnStatusClient)
  ON_MESSAGE(WM_SRV_REMOTE_MUTE, &COrvexView::OnRemoteMute)
  ON_MESSAGE(WM_SRV_STATUS_SESSION, &COrvexView::OnStatusSession)
  ON_MESSAGE(WM_SRV_STATUS_SERVER, &COrvexView::OnStatusServer)
  ON_MESSAGE(WM_SRV_THREAD_ENDED, &COrvexView::OnThreadEnded)
  ON_MESSAGE(WM_SRV_STATUS_AUDIO, &COrvexView::OnStatusAudio)
  ON_MESSAGE(WM_SRV_STATUS_CAPTURE, &COrvexView::OnStatusCapture)
  ON_MESSAGE(WM_SRV_QUIT, &COrvexView::OnQuit)
  ON_MESSAGE(WM_SRV_AUDIO_LOST, &COrvexView::OnAudioLost)
END_MESSAGE_MAP()

COrvexView::COrvexView() = default;

COrvexView::~COrvexView() {
  if (g_pServerView == this) g_pServerView = nullptr;
  for (HANDLE& e : m_hEvent) {
    if (e) ::CloseHandle(e);
    e = nullptr;
  }
}

int COrvexView::OnCreate(LPCREATESTRUCT cs) { return CView::OnCreate(cs); }

void COrvexView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_bDialogFlag = 0;
  g_pServerView = this;
  ReadServerModeConfig();
  StartServer();
  ShowWindow(SW_HIDE);
}

void COrvexView::ReadServerModeConfig() {
  m_nOperationMode = 1;
  m_bDialogFlag = 0;
  orvex::OrvexCfg cfg = orvex::ReadOrvexCfg(std::wstring(ProgramFolderW().GetString()) + L"/Orvex.cfg");
  m_nOperationMode = cfg.nOperationMode;
  m_bDialogFlag = cfg.bDialogFlag;
  m_bDialogFlag = 0;  // read, and then of no effect
}

BOOL COrvexView::CreateQueues() {
  for (auto& q : m_pQue) {
    q = std::make_shared<orvex::CQue>();
    if (!q) return FALSE;
  }
  for (HANDLE& e : m_hEvent)
    if (!e) e = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return TRUE;
}

void COrvexView::StartServer() {
  // 1. The network adapters.
  std::vector<knet::NetworkAdapter> adapters;
  if (knet::ListAdapters(adapters)) {
    if (adapters.empty()) {
      m_nAdapterState = 1;
      if (m_nOperationMode)
        ksys::LogLine(ksys::LogLevel::Warning,
                      "no network adapter (only the loopback interface): no remote link is started, so no "
                      "remote PC can connect");
      orvex::SendStatusToGui(orvex::SERVER_NO_ADAPTER, 0, orvex::STATUS_SERVER);
    } else if (adapters[0].addresses.size() == 1 && adapters[0].addresses[0].address == "0.0.0.0") {
      m_nAdapterState = 2;
      orvex::SendStatusToGui(orvex::SERVER_NO_ADDRESS, 0, orvex::STATUS_SERVER);
    }
  }
  // 2. Server mode: the PC stays awake; the serial dialog waits, hidden, for an open request.
  if (m_nOperationMode) {
    SetPowerScheme();
    CDlg_Communication::RegisterTemplate();
    m_pCommDlg = new CDlg_Communication;
    if (m_pCommDlg->Create(IDD_COMMUNICATION, this)) {
      m_pCommDlg->CenterWindow();
      m_pCommDlg->ShowWindow(SW_HIDE);
    }
    m_pCommDlg->SetServer(this);
  }
  // 3, 4. Queues and their events.
  if (!CreateQueues()) return;
  // 5. The workers.
  const int workers = m_nOperationMode ? 3 : 2;
  for (int w = WORKER_RECEIVER; w <= workers; ++w) {
    if (!StartWorker(w)) {
      m_bCloseAllowed = 1;
      ::PostMessage(::GetParent(m_hWnd), WM_CLOSE, 0, 0);
      return;
    }
  }
  // 6. The audio controller; each set-up step that fails leaves the server audio-not-ready. The
  // first fails only when the sound output cannot play (its cause is the line before); the output
  // is tried again until it plays. A device lost later is an outage as well.
  m_pAudioControler = new CAudioControler;
  m_pAudioControler->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, IDC_AUDIO_CONTROLLER);
  const HWND self = m_hWnd;
  kaudio::SetDeviceLostCallback([self] { ::PostMessage(self, WM_SRV_AUDIO_LOST, 0, 0); });
  if (!m_pAudioControler->Initialize(this)) AudioOutage();
  if (!m_pAudioControler->PrepareCd()) {
    m_bAudioNotReady = 1;
    orvex::SendStatusToGui(orvex::SERVER_AUDIO_NOT_READY, 0, orvex::STATUS_SERVER);
  }
  // 7. A left-over set-up program goes.
  kfs::Delete(std::wstring(ProgramFolderW().GetString()) + L"/setupdumpm.exe");
  // 8. Server mode with a network: accounts, the TCP servers and the audio file list.
  if (m_nOperationMode && m_nAdapterState != 1) {
    LoadLoginConfig();
    ReportMissingDefaultPassword();
    Start_NetTCPIPSever(m_nControlPortBase + 2);
    if (CAudioCapture* capture = AudioCapture()) capture->Start(1, m_nControlPortBase + 3);
    LoadMp3List();
  }
  // 9. The close button.
  m_btnClose.Create(L"Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kCloseButtonRect, this, IDC_CLOSE_BUTTON);
}

void COrvexView::LoadLoginConfig() {
  CString folder = ProgramFolderW();
  CString systemCfg, loginCfg;
  systemCfg.Format(L"%s\\INI\\System_Cfg.QXF", folder.GetString());
  loginCfg.Format(L"%s\\INI\\Login_Cfg.QXF", folder.GetString());
  // RemoteLink listens on the base + 2 and AudioLink on the base + 3: a base that puts either
  // outside the ports 1..65535 is refused for the default, as the console does, with a log line.
  const int base = static_cast<int>(GetPrivateProfileIntW(L"NETWORK", L"Port", klink::kDefaultLinkPort, systemCfg));
  if (klink::IsLinkPort(base)) {
    m_nControlPortBase = base;
  } else {
    m_nControlPortBase = klink::kDefaultLinkPort;
    ksys::LogLine(ksys::LogLevel::Warning, "Orvex: the network port " + std::to_string(base) + " in " +
                                               systemCfg.ToUtf8() + " leaves no room for the ports + 2 and + 3 (" +
                                               std::to_string(klink::kMinLinkPort) + ".." +
                                               std::to_string(klink::kMaxLinkPort) + "); " +
                                               std::to_string(klink::kDefaultLinkPort) + " is used");
  }
  CString defaultPassword = ReadDefaultPassword(systemCfg, kServerDefaultPasswordKey);
  CString note;
  m_nUserCount = LoadLoginUsers(loginCfg, kServerLoginReader, defaultPassword, m_Users, &note);
  if (!note.IsEmpty()) ksys::LogLine(ksys::LogLevel::Warning, "Orvex: " + note.ToUtf8());
  orvex::SetRemoteAccounts(m_Users, defaultPassword);
}

void COrvexView::ReportMissingDefaultPassword() {
  CString systemCfg;
  systemCfg.Format(L"%s\\INI\\System_Cfg.QXF", ProgramFolderW().GetString());
  const CString line = MissingDefaultPasswordLine(systemCfg, kServerDefaultPasswordKey);
  if (!line.IsEmpty()) ksys::LogLine(ksys::LogLevel::Warning, line.ToUtf8());
}

void COrvexView::LoadMp3List() {
  CString path;
  path.Format(L"%s\\INI\\Mp3List.QXF", ProgramFolderW().GetString());
  m_strMp3Names.RemoveAll();
  m_nMp3Lengths.RemoveAll();
  // The entries are the keys from "0" on that "FILE" holds, in their order, whatever "Count" says:
  // the console reads the same list the same way, so that an index names the same file in both.
  std::size_t found = 0;
  const std::vector<kprofile::NumberedValue> files = kprofile::ReadNumberedKeys(L"FILE", 0, path, kMaxMp3Files, &found);
  const CString note = kprofile::CountNote(path, L"Total", L"Count", kprofile::ReadCount(L"Total", L"Count", path), found,
                                           files.size());
  if (!note.IsEmpty()) ksys::LogLine(ksys::LogLevel::Warning, "Orvex: " + note.ToUtf8());
  for (const kprofile::NumberedValue& file : files) {
    const CString name = file.value.Left(kMp3NameChars - 1);
    m_strMp3Names.Add(name);
    m_nMp3Lengths.Add(m_pAudioControler ? m_pAudioControler->GetFileLength(name) : 0);
  }
}

void COrvexView::SetPowerScheme() {
  // Where the session manager takes inhibitors, the server holds one against idling and sleep
  // for as long as it runs: systemd-inhibit around a tail that ends with this process.
  if (!SystemBusPresent()) return;
  std::string inhibit = FindOnPath("systemd-inhibit");
  std::string tail = FindOnPath("tail");
  if (inhibit.empty() || tail.empty()) return;
  ksys::ProcessRequest r;
  r.program = inhibit;
  r.argv = {inhibit,
            "--what=idle:sleep",
            "--who=Orvex",
            "--why=The audio server keeps the console PC awake",
            "--mode=block",
            tail,
            "--pid=" + std::to_string(::getpid()),
            "-f",
            "/dev/null"};
  r.hidden = true;
  ksys::ProcessResult result = ksys::GetLauncher().Launch(r);
  m_nInhibitorPid = result.started ? result.pid : 0;
}

void COrvexView::EndPowerInhibitor() {
  if (m_nInhibitorPid > 0) ksys::EndProcess(m_nInhibitorPid, 1000);
  m_nInhibitorPid = 0;
}

void COrvexView::CheckMainProgram() {
  KillTimer(TIMER_WATCHDOG);
  if (::FindWindow(nullptr, L"Keldra")) {
    SetTimer(TIMER_WATCHDOG, kWatchdogMs);
    return;
  }
  // The console again, from the program folder by its absolute path; the checks end here.
  ksys::StartResult r = ksys::StartProgram("Keldra.exe", {}, ksys::StartOptions{});
  if (r.outcome != ksys::StartOutcome::Started) orvex::SendDebugText("Orvex: the console could not be started");
}

void COrvexView::RestartWorker(int worker) {
  if (m_bClosing) return;
  switch (worker) {
    case WORKER_RECEIVER:
    case WORKER_DISPATCHER:
      StartWorker(worker);
      break;
    case WORKER_FORWARDER:
      if (m_nOperationMode) StartWorker(worker);
      break;
    case WORKER_REMOTELINK:
      if (m_nOperationMode) {
        Stop_NetTCPIPSever();
        ::Sleep(100);
        Start_NetTCPIPSever(m_nControlPortBase + 2);
      }
      break;
    case WORKER_AUDIOLINK:
      if (m_nOperationMode && m_nAdapterState != 1 && AudioCapture()) {
        AudioCapture()->Stop();
        ::Sleep(100);
        if (m_nOperationMode) AudioCapture()->Start(1, m_nControlPortBase + 3);
      }
      break;
    default:
      break;
  }
}

void COrvexView::AudioOutage() {
  if (m_bClosing) return;
  // The plays under way ended as failed: their reports stop here, without an end (they did not
  // play to their end).
  KillTimer(TIMER_PLAYER1_TIME);
  KillTimer(TIMER_PLAYER2_TIME);
  if (m_pAudioControler && m_pAudioControler->m_bCdPlaying) {
    KillTimer(TIMER_CD_TIME);
    m_pAudioControler->m_bCdPlaying = FALSE;
    m_pAudioControler->m_bCdPaused = FALSE;
  }
  if (m_bAudioNotReady.exchange(1)) return;  // the outage under way
  ksys::LogLine(ksys::LogLevel::Warning, "Orvex: audio not ready: the sound output cannot play, so every audio "
                                         "command is refused until it plays again");
  orvex::SendStatusToGui(orvex::SERVER_AUDIO_NOT_READY, 0, orvex::STATUS_SERVER);
  SetTimer(TIMER_AUDIO_RETRY, kAudioRetryMs);
}

void COrvexView::RetryAudio() {
  if (!m_bAudioNotReady) {
    KillTimer(TIMER_AUDIO_RETRY);
    return;
  }
  if (kaudio::ActiveSink() == kaudio::SinkKind::None) return;
  KillTimer(TIMER_AUDIO_RETRY);
  m_bAudioNotReady = 0;
  ksys::LogLine(ksys::LogLevel::Warning, "Orvex: audio ready again: the sound output plays");
  orvex::SendStatusToGui(orvex::SERVER_AUDIO_READY, 0, orvex::STATUS_SERVER);
}

LRESULT COrvexView::OnAudioLost(WPARAM, LPARAM) {
  AudioOutage();
  return 0;
}

void COrvexView::OnQuitRequest(WPARAM wParam) {
  if (wParam == 1) CloseServer();
}

void COrvexView::CloseServer() {
  m_bCloseAllowed = 1;
  ::PostMessage(::GetParent(m_hWnd), WM_CLOSE, 0, 0);
}

void COrvexView::OnDestroy() {
  m_bClosing = 1;
  kaudio::SetDeviceLostCallback(nullptr);
  if (m_bRunReceiver) {
    m_bRunReceiver = false;
    {
      std::lock_guard lk(m_ReceiveSocketLock);
      if (m_pReceiveSocket) m_pReceiveSocket->Close();  // wakes its wait at once
    }
    if (!ksys::StopThread(m_thReceiver, nullptr, nullptr, 4000)) m_bWorkerLeftRunning = true;
  }
  // The dispatcher uses the serial dialog: one left running keeps it (as it keeps this object).
  bool dispatcherLeft = false;
  if (m_bRunDispatcher && !ksys::StopThread(m_thDispatcher, &m_bRunDispatcher, m_hEvent[0], 1000))
    m_bWorkerLeftRunning = dispatcherLeft = true;
  if (m_bRunForwarder && !ksys::StopThread(m_thForwarder, &m_bRunForwarder, m_hEvent[1], 1000))
    m_bWorkerLeftRunning = true;
  if (CAudioCapture* capture = AudioCapture())
    if (!capture->Stop()) m_bWorkerLeftRunning = true;
  if (m_nOperationMode)
    Stop_NetTCPIPSever();
  else
    StopClientSession();
  if (m_pAudioControler) {
    m_pAudioControler->ReleaseParts();
    m_pAudioControler->DestroyWindow();
    delete m_pAudioControler;
    m_pAudioControler = nullptr;
  }
  if (m_pCommDlg && !dispatcherLeft) {
    m_pCommDlg->CloseComm();
    m_pCommDlg->DestroyWindow();
    delete m_pCommDlg;
    m_pCommDlg = nullptr;
  }
  // A worker that did not end in time may still use the queues and this object: both stay.
  if (!m_bWorkerLeftRunning) {
    for (auto& q : m_pQue) q.reset();
    for (HANDLE& e : m_hEvent) {
      if (e) ::CloseHandle(e);
      e = nullptr;
    }
  }
  m_pCaptureGraph.reset();
  m_bCaptureGraphStarted = 0;
  m_Users.RemoveAll();
  EndPowerInhibitor();
  if (g_pServerView == this) g_pServerView = nullptr;
  CView::OnDestroy();
}

void COrvexView::PostNcDestroy() {
  if (!m_bWorkerLeftRunning) CView::PostNcDestroy();
}

void COrvexView::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_CD_TIME: ReportCdTime(); break;
    case TIMER_PLAYER1_TIME: ACKAudioFilePlaytime(); break;
    case TIMER_WATCHDOG: CheckMainProgram(); break;
    case TIMER_PLAYER2_TIME: ReportPlayPosition(); break;
    case TIMER_AUDIO_RETRY: RetryAudio(); break;
    default: break;
  }
}

int COrvexView::HitTestButton(CPoint point) const { return kCloseButtonRect.PtInRect(point) ? 0 : -1; }

void COrvexView::OnLButtonDown(UINT, CPoint point) {
  if (kDragBar.PtInRect(point)) {
    CPoint screen = point;
    ClientToScreen(&screen);
    ::SendMessage(::GetParent(m_hWnd), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    return;
  }
  m_nPressedButton = HitTestButton(point);
  if (m_nPressedButton == 0) m_btnClose.SetState(TRUE);
}

void COrvexView::OnLButtonUp(UINT, CPoint) {
  if (m_nPressedButton == 0) CloseServer();
  m_nPressedButton = -1;
}

LRESULT COrvexView::OnServerButton(WPARAM wParam, LPARAM) {
  if (wParam == 0)
    OnLButtonDown(0, CPoint(kCloseButtonRect.left + 1, kCloseButtonRect.top + 1));
  else if (wParam == 1)
    OnLButtonUp(0, CPoint());
  return 0;
}

LRESULT COrvexView::OnStatusListen(WPARAM w, LPARAM l) {
  orvex::SendStatusToGui(LOBYTE(w), LOBYTE(l), orvex::STATUS_LISTEN);
  return 0;
}
LRESULT COrvexView::OnStatusClient(WPARAM w, LPARAM l) {
  orvex::SendStatusToGui(LOBYTE(w), LOBYTE(l), orvex::STATUS_CLIENT);
  return 0;
}
LRESULT COrvexView::OnStatusSession(WPARAM w, LPARAM l) {
  orvex::SendStatusToGui(LOBYTE(w), LOBYTE(l), orvex::STATUS_SESSION);
  return 0;
}
LRESULT COrvexView::OnStatusServer(WPARAM w, LPARAM l) {
  orvex::SendStatusToGui(LOBYTE(w), LOBYTE(l), orvex::STATUS_SERVER);
  return 0;
}
LRESULT COrvexView::OnStatusAudio(WPARAM w, LPARAM l) {
  orvex::SendStatusToGui(LOBYTE(w), LOBYTE(l), orvex::STATUS_AUDIO);
  return 0;
}
LRESULT COrvexView::OnStatusCapture(WPARAM w, LPARAM l) {
  orvex::SendStatusToGui(LOBYTE(w), LOBYTE(l), orvex::STATUS_CAPTURE);
  return 0;
}

LRESULT COrvexView::OnRemoteMute(WPARAM w, LPARAM l) {
  if (w == 1) orvex::SetRemoteAudioMute((l & 0xFF) != 0);
  return 0;
}

LRESULT COrvexView::OnThreadEnded(WPARAM w, LPARAM) {
  RestartWorker(static_cast<int>(w));
  return 0;
}

LRESULT COrvexView::OnQuit(WPARAM w, LPARAM) {
  OnQuitRequest(w);
  return 0;
}
