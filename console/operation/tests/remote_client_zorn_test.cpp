// The remote client program end to end on the real clock: the console's link and operation screen
// in this process with the real Orvex in server mode on zorn-sim's pty; on the next loopback
// address, in an installation of its own, the remote client's application (norrin-monitor-
// operator: the Norrin-Monitor application with an operator on its standard input) with the
// client-mode Orvex it starts itself. The client logs in, downloads the configuration (its zone
// names are the console's), and is logged out when the console ends its session from the on-air
// list and when a settings save closes the sessions.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "common/panels/VolumeSteps.h"
#include "console/devices/Manager_Control_CDP.h"
#include "console/operation/tests/zorn_operation_fixture.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/gdi/bmp.h"

namespace {

namespace fs = std::filesystem;
using namespace optest;

// The client's state as its operator reports it.
struct ClientState {
  bool loggedOut = true;
  int slot = 0;
  bool operationShown = false;
  bool downloading = false;
  std::string status;
};

class RemoteClientProgram : public RemoteOperationTest {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      Say("quit");
      int status = 0;
      // A client killed here would leave its audio server running: its end is waited for as long.
      const bool ended = Eventually([&] { return ::waitpid(pid_, &status, WNOHANG) != 0; }, 20000);
      if (!ended) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    // The client asks its audio server to quit as it closes; one that is left is ended here. Its
    // orderly end takes about 2 s on an idle machine, so the wait is bounded generously for a
    // loaded one.
    std::ifstream pidFile(clientDir_ / "orvex.pid");
    int orvex = 0;
    if (pidFile >> orvex && orvex > 0) {
      EXPECT_TRUE(Eventually([orvex] { return ::kill(orvex, 0) != 0; }, 20000))
          << "the client's audio server is still running";
      ::kill(orvex, SIGKILL);
    }
    if (toClient_ >= 0) ::close(toClient_);
    if (fromClient_ >= 0) ::close(fromClient_);
    RemoteOperationTest::TearDown();
  }

  // The console's installation: the administrator and the operator "oper", 40 zones, no monitors.
  void Installation() {
    WriteAccounts({{L"Admin", ROLE_ADMIN, L"pw2"}, {L"oper", ROLE_MANAGER, L"pw2"}});
    Zones(40);
    g_SystemConfig.m_Monitoring.bUse[0] = 0;
    g_SystemConfig.m_bScenarioUse = 0;
    g_GrolbalControl.m_nLastPD = 0;
  }
  // The zone table the client downloads, as the zone file gives it.
  static void ZoneTable() {
    for (int z = 0; z < 40; ++z) {
      const _zone_info& zone = g_SystemConfig.m_Zones[z];
      BYTE* addr = g_SystemConfig.m_ZoneAddr[z];
      addr[0] = static_cast<BYTE>(zone.nLumo);
      addr[1] = static_cast<BYTE>(zone.nIndex);
      addr[2] = static_cast<BYTE>(zone.nOut);
      addr[3] = static_cast<BYTE>(zone.nNewSlot);
    }
    g_GrolbalControl.m_bZoneCmdReady = 1;
    g_GrolbalControl.m_nZoneCmdSeq = -1;
  }
  // A source of the console in use, of a type.
  static void Source(int i, int type, const wchar_t* name) {
    _source_info& s = g_SystemConfig.m_Sources[i];
    s.bUse = 1;
    s.nType = type;
    std::wcsncpy(s.szName, name, 19);
  }
  // A zone switched on with a source at the client's grid, clicked while the link's lamp is lit
  // (a console push lights it); the operator's answer.
  std::string SwitchZoneOn(int zone, int source) {
    std::string answer;
    for (int i = 0; i < 20 && answer.rfind("ok", 0) != 0; ++i) {
      net_.SendLockToClients();
      Pause(50);
      answer = Ask("zoneon " + std::to_string(zone) + " " + std::to_string(source));
    }
    return answer;
  }
  // The console's operation screen and link, the line through the real Orvex, and the client.
  void StartAll() {
    Screen();
    net_.m_hWndManager = screen_->m_hWnd;
    ASSERT_NO_FATAL_FAILURE(StartLine(kOrvex, orvexEnv_));
    ASSERT_NO_FATAL_FAILURE(StartClient());
  }

  static void Pause(int ms) {
    kui::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  // The client's installation (its language texts, its audio server as a script that notes its
  // process id) and the client started there on the remote PC's address.
  void StartClient() {
    clientDir_ = remoteDir_.path();
    ktest::WriteFile(clientDir_ / "Language.ini",
                     ktest::Utf16Le("[Lan]\r\nType=ENG\r\n[ENG]\r\n7=Logging in.\r\n15=The console does not answer.\r\n"
                                    "21=Refused.\r\n"
                                    "22=Server refused.\r\n23=The server cannot be reached.\r\n24=Connected.\r\n"
                                    "25=Logged in.\r\n26=The link has ended.\r\n27=The console closed the session.\r\n"));
    ktest::WriteFile(clientDir_ / "Orvex", std::string("#!/bin/sh\necho $$ > orvex.pid\nexec '") + ORVEX_PROGRAM + "'\n");
    fs::permissions(clientDir_ / "Orvex", fs::perms::owner_all);
    fs::create_directories(clientDir_ / "run");
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    std::vector<std::string> vars = {"KELDRA_LOOPBACK=" + RemotePcAddress(),
                                     "KELDRA_RUNTIME_DIR=" + (clientDir_ / "run").string(), "KELDRA_PRESENT=headless"};
    vars.insert(vars.end(), clientEnv_.begin(), clientEnv_.end());
    const std::size_t own = vars.size();
    for (char** e = environ; *e; ++e) {
      const std::string v(*e);
      bool set = false;
      for (std::size_t i = 0; i < own && !set; ++i) set = v.rfind(vars[i].substr(0, vars[i].find('=') + 1), 0) == 0;
      if (!set) vars.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = CLIENT_OPERATOR_PROGRAM, dir = clientDir_.string();
    char* argv[] = {program.data(), nullptr};
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(125);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execve(program.c_str(), argv, envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toClient_ = in[1];
    fromClient_ = out[0];
    ASSERT_GT(pid_, 0);
  }

  void Say(const std::string& order) {
    const std::string line = order + "\n";
    if (toClient_ >= 0) (void)!::write(toClient_, line.data(), line.size());
  }

  // An order and the operator's one-line answer (empty after 10 s); the console's messages
  // keep flowing meanwhile. The answer of an earlier order that came after its wait ended is
  // passed over: each order's answers start with the words the operator program gives it.
  std::string Ask(const std::string& order) {
    Say(order);
    const std::string word = order.substr(0, order.find(' '));
    const auto answers = [&](const std::string& line) {
      const std::string first = line.substr(0, line.find_first_of(" \t"));
      if (first == "unknown") return true;
      if (word == "login" || word == "logout") return first == "ok";
      if (word == "zoneon" || word == "zoneoff" || word == "preset" || word == "mic" || word == "cdtrack" ||
          word == "cd" || word == "marked")
        return first == word || first == "ok" || first == "noscreen" || first == "nolink";
      if (word == "darkon") return first == "dark" || first == "lit" || first == "noscreen";
      return first == word;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      const auto eol = pending_.find('\n');
      if (eol != std::string::npos) {
        std::string line = pending_.substr(0, eol);
        pending_.erase(0, eol + 1);
        if (answers(line)) return line;
        continue;
      }
      kui::PumpUntilIdle();
      pollfd p{fromClient_, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char buf[4096];
        const ssize_t n = ::read(fromClient_, buf, sizeof buf);
        if (n <= 0) break;
        pending_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return {};
  }

  ClientState State() {
    ClientState s;
    std::istringstream words(Ask("state"));
    std::string tag;
    int loggedOut = 1, shown = 0, downloading = 0;
    words >> tag >> loggedOut >> s.slot >> shown >> downloading;
    std::getline(words >> std::ws, s.status);
    s.loggedOut = loggedOut != 0;
    s.operationShown = shown != 0;
    s.downloading = downloading != 0;
    return s;
  }

  // Polls the client's state until the condition holds (real time, bounded).
  bool ClientUntil(const std::function<bool(const ClientState&)>& done, int ms, ClientState* last = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    ClientState s;
    do {
      s = State();
      if (last) *last = s;
      if (done(s)) return true;
      Pause(50);
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // Logs the client in and waits for its operation screen. The log-in is typed again after a
  // failure (the console's audio server may not listen yet, or, on a loaded machine, may answer
  // after the client's audio server stopped waiting and then hold the session until it idles
  // out) and when nothing answers it for a while (the client's own audio server may still have
  // been starting: a log-in it did not take gets no report).
  bool LogInAndDownload(const std::string& account = "oper pw2") {
    const std::string login = "login " + ktest::LoopbackAddress() + " 4100 " + account;
    EXPECT_TRUE(Eventually([&] { return fs::exists(clientDir_ / "orvex.pid"); }, 10000));
    EXPECT_EQ(Ask(login), "ok");
    auto typed = std::chrono::steady_clock::now();
    ClientState s;
    std::string seen;  // the statuses met, for the report of a failure
    const auto end = typed + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      const bool in = ClientUntil(
          [&](const ClientState& c) {
            if (seen.size() < 2000 && (seen.empty() || seen.substr(seen.rfind('|') + 1) != c.status)) seen += "|" + c.status;
            return !c.loggedOut && c.operationShown;
          },
          1000, &s);
      if (in) return true;
      const bool failed = s.status == "The server cannot be reached." || s.status == "Refused." ||
                          s.status.rfind("Unknown error", 0) == 0;
      const bool unanswered = s.status == "Logging in." && std::chrono::steady_clock::now() - typed > std::chrono::seconds(10);
      if (failed || unanswered) {
        EXPECT_EQ(Ask(login), "ok");
        typed = std::chrono::steady_clock::now();
      }
    }
    ADD_FAILURE() << "statuses " << seen << "; logged out " << s.loggedOut << ", slot " << s.slot;
    return false;
  }

  // Settings added to the environment of the console PC's Orvex and of the client program (which
  // its own Orvex inherits).
  std::vector<std::string> orvexEnv_, clientEnv_;
  fs::path clientDir_;
  pid_t pid_ = -1;
  int toClient_ = -1, fromClient_ = -1;
  std::string pending_;
};

TEST_F(RemoteClientProgram, LogsInDownloadsAndIsLoggedOutByTheConsole) {
  Installation();
  for (int z = 0; z < 40; ++z)
    std::swprintf(g_SystemConfig.m_Zones[z].szName, 32, z == 7 ? L"\uB85C\uBE44 %d" : L"Hall %d", z + 1);
  ASSERT_NO_FATAL_FAILURE(StartAll());

  // The log-in, the user record and the whole download, up to the operation screen; the
  // client's zone names are the console's.
  ASSERT_TRUE(LogInAndDownload());
  std::string expected = "zones 40";
  for (int z = 0; z < 40; ++z)
    expected += "\t" + kbase::WideToUtf8(std::wstring_view(g_SystemConfig.m_Zones[z].szName));
  EXPECT_EQ(Ask("zones"), expected);
  EXPECT_NE(State().slot, 0);

  // The console ends the session from its on-air list (as the main view does with the list's
  // request): the client is back at its log-in screen with the link's end.
  ASSERT_TRUE(Eventually([&] { return net_.GetOnAirCount() == 1; }, 10000));
  {
    CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
    g_GrolbalControl.m_StopOnAirRequest = g_SystemConfig.m_OnAirList[0];
  }
  EXPECT_EQ(CString(g_GrolbalControl.m_StopOnAirRequest.szUserID), CString(L"oper"));
  net_.SendClientDisconnect();
  ClientState s;
  EXPECT_TRUE(ClientUntil(
      [](const ClientState& c) { return c.loggedOut && c.slot == 0 && c.status == "The link has ended."; }, 15000, &s))
      << s.status;
  EXPECT_FALSE(s.operationShown);

  // Logged in again (a second download into the same screen), then a settings save closes the
  // sessions: the client logs out with the console's reason, which stays.
  ASSERT_TRUE(Eventually([&] { return net_.GetOnAirCount() == 0; }, 15000));
  ASSERT_TRUE(LogInAndDownload());
  EXPECT_EQ(Ask("zones"), expected);
  ASSERT_TRUE(Eventually([&] { return net_.GetOnAirCount() == 1; }, 10000));
  net_.SendConfigChangedToClients();
  EXPECT_TRUE(ClientUntil(
      [](const ClientState& c) {
        return c.loggedOut && c.slot == 0 && c.status == "The console closed the session.";
      },
      15000, &s))
      << s.status;
  // The client's log-out ends its session at the console's audio server too.
  EXPECT_TRUE(Eventually([&] { return net_.GetOnAirCount() == 0; }, 15000));
  EXPECT_EQ(State().status, "The console closed the session.");
}

// The client logs out itself and logs in again with another account in the same program: the
// second session downloads up to the operation screen.
TEST_F(RemoteClientProgram, LogsOutAndLogsInAgainWithAnotherAccount) {
  Installation();
  WriteAccounts({{L"Admin", ROLE_ADMIN, L"pw2"}, {L"oper", ROLE_MANAGER, L"pw2"}, {L"lobby", ROLE_USER, L"pw3", 1, 1}});
  ASSERT_NO_FATAL_FAILURE(StartAll());
  ASSERT_TRUE(LogInAndDownload());
  ASSERT_TRUE(Eventually([&] { return net_.GetOnAirCount() == 1; }, 10000));

  ASSERT_EQ(Ask("logout"), "ok");
  ClientState s;
  EXPECT_TRUE(ClientUntil([](const ClientState& c) { return c.loggedOut && c.slot == 0; }, 15000, &s)) << s.status;
  EXPECT_FALSE(s.operationShown);
  ASSERT_TRUE(LogInAndDownload("lobby pw3"));
  EXPECT_NE(State().slot, 0);
}

}  // namespace

namespace {

using namespace optest;

// A zone switched on from the client's grid: the request reaches the controller's line as a zone
// command, the console's operation screen shows the zone playing, and the client's grid shows the
// console's answer (drawn by its drawing thread, which then allows the next request).
TEST_F(RemoteClientProgram, AZoneSwitchedOnAtTheClientReachesTheLineAndBothScreens) {
  Installation();
  ZoneTable();
  Source(0, 0, L"CD 1");
  ASSERT_NO_FATAL_FAILURE(StartAll());
  ASSERT_TRUE(LogInAndDownload());

  // Zone 2 (output 2, unit 0) with source 0, clicked on the client's grid.
  ASSERT_EQ(SwitchZoneOn(2, 0), "ok -");
  // The controller's line: a zone command with unit 0's output 2, no other unit.
  ASSERT_TRUE(Eventually([&] { return !OnLine(0x05).empty(); }, 8000));
  const Bytes command = OnLine(0x05).front();
  ASSERT_GE(command.size(), 21u);
  EXPECT_EQ(command[0], 0x00);
  EXPECT_EQ(command[1] | command[2] << 8, 0x0004);
  for (int u = 1; u < 10; ++u) EXPECT_EQ(command[1 + 2 * u] | command[2 + 2 * u] << 8, 0) << "unit " << u;
  // The console's operation screen plays source 0 on zone 2.
  EXPECT_TRUE(Eventually([] { return g_SystemConfig.m_Zones[2].wSources == 0x1; }, 8000));
  // The client's grid: zone 2 plays source 0 as the console's zone states say, redrawn by its
  // drawing thread, and the next request is allowed.
  // "cell <sources> <playing> <request lock> <redraws>", polled until the console's state is drawn.
  std::string cell;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    cell = Ask("cell 2");
    std::istringstream words(cell);
    std::string tag;
    int redraws = 0;
    words >> tag >> tag >> tag >> tag >> redraws;
    if (redraws > 0 && cell.rfind("cell 1 1 1 ", 0) == 0) break;
    Pause(50);
  } while (std::chrono::steady_clock::now() < end);
  EXPECT_EQ(cell.rfind("cell 1 1 1 ", 0), 0u) << cell;
  EXPECT_NE(cell, "cell 1 1 1 0");
}

}  // namespace

namespace {

using namespace optest;

// The remote client's microphone switch: the client's own Orvex captures this PC's microphone (a
// generated 1 kHz tone through the capture test source) and streams it through the audio link to
// the console PC's Orvex, whose recording sink hears the tone; the switch off ends the stream.
TEST_F(RemoteClientProgram, TheMicrophoneSwitchStreamsAToneToTheConsolePc) {
  Installation();
  ZoneTable();
  Source(1, 7, L"PC");
  const fs::path heard = app_ / "heard.raw";
  orvexEnv_ = {"KELDRA_AUDIO_SINK=record", "KELDRA_AUDIO_RECORD_SPEED=1", "KELDRA_AUDIO_RECORD_FILE=" + heard.string()};
  atest::WriteCaptureTone(remoteDir_.path() / "mic.raw", 1000, 60.0, 0.5);
  clientEnv_ = {"KELDRA_AUDIO_SINK=record", "SDL_AUDIODRIVER=disk",
                "SDL_DISKAUDIOFILEIN=" + (remoteDir_.path() / "mic.raw").string()};
  ASSERT_NO_FATAL_FAILURE(StartAll());
  ASSERT_TRUE(LogInAndDownload());
  // The PC source plays on zone 2 (the client switches its microphone off while the PC source
  // plays nowhere).
  ASSERT_EQ(SwitchZoneOn(2, 1), "ok -");
  ASSERT_TRUE(Eventually([] { return g_SystemConfig.m_Zones[2].wSources == 0x2; }, 8000));

  ASSERT_EQ(Ask("mic click"), "mic 1");
  auto recording = [&] { return atest::ReadRecording(heard); };
  std::vector<float> rec;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (atest::SoundingFrames(rec) < 44100u * 2 && std::chrono::steady_clock::now() < end) {
    Pause(200);
    rec = recording();
  }
  ASSERT_GE(atest::SoundingFrames(rec), 44100u * 2);
  EXPECT_NEAR(atest::ToneFrequency(rec, 44100), 1000.0, 10.0);
  // The link check a second after the switch kept it on: the audio link was taken.
  EXPECT_EQ(Ask("mic"), "mic 1");

  // Off: the console PC's audio server hears the stream end.
  ASSERT_EQ(Ask("mic click"), "mic 0");
  std::size_t before = 0;
  EXPECT_TRUE(Eventually(
      [&] {
        const std::size_t now = atest::SoundingFrames(recording());
        const bool still = now == before;
        before = now;
        Pause(500);
        return still;
      },
      15000));
}

}  // namespace

namespace {

using namespace optest;

// A CD track chosen on the client's CD player panel: the device key request reaches the console,
// whose CD player panel sends the track to zorn-sim's player; the player plays it, and its answer
// shows the track on the console's panel and, relayed, on the client's.
TEST_F(RemoteClientProgram, ACdTrackChosenAtTheClientPlaysInThePlayerAndBothPanelsShowIt) {
  Installation();
  ZoneTable();
  Source(1, 1, L"Lobby CD");  // a CD player of the second model on port 2 (code 0x10)
  g_SystemConfig.m_Sources[1].nPort = 2;
  // Track figures of both programs' pictures: figure d in its own colour.
  std::vector<COLORREF> figures;
  for (int d = 0; d < 10; ++d) figures.push_back(RGB(10, 16 * d + 8, 90));
  pictures_->SetCells(g_ImgContainer.m_Bmp_Control_CDP_Num, 6, 10, figures);
  kgdi::Surface strip(60, 10, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 60; ++x) strip.Row(y)[x] = kgdi::ToPixel(figures[static_cast<std::size_t>(x / 6)]);
  fs::create_directories(remoteDir_.path() / "Monitor_img");
  ASSERT_TRUE(kgdi::WriteBmpFile(strip, (remoteDir_.path() / "Monitor_img" / "CDP_Num.bmp").string()));
  auto number = [&](std::initializer_list<COLORREF> cells) {
    int n = 0;
    for (COLORREF c : cells) n = 10 * n + (GetGValue(c) - 8) / 16;
    return n;
  };
  ASSERT_NO_FATAL_FAILURE(StartAll());
  ASSERT_TRUE(LogInAndDownload());  // the screen gave the link its control page
  CManager_Control_Wnd& page = screen_->m_wndControl;
  ui_->Click(page.m_hWnd, page.m_rcTab[3].CenterPoint());
  CManager_Control_CDP& cd = *page.m_pCDP;

  // A disc of 150 tracks in the player.
  ASSERT_EQ(sim_.Command("source 2 cd 2 150"), "ok");
  ASSERT_EQ(sim_.Command("cd 2 0 0 150 0"), "ok");
  ASSERT_TRUE(Eventually([&] { return cd.m_Player[0].nTrackCount == 150; }));
  // The player's answer reaches the client too: player 0 stopped with 150 tracks.
  std::string answer;
  auto clientShows = [&](const std::string& start) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      answer = Ask("cd");
      if (answer.rfind(start, 0) == 0) return true;
      Pause(50);
    } while (std::chrono::steady_clock::now() < end);
    return false;
  };
  ASSERT_TRUE(clientShows("cd 0 0 0 150 ")) << answer;

  // Track 105 on the client's keypad.
  ASSERT_EQ(Ask("cdtrack 0 105"), "ok -");
  ASSERT_TRUE(Eventually([&] { return sim_.Command("source 2").find("state=1 track=105 count=150") != std::string::npos; },
                         10000))
      << sim_.Command("source 2");
  // The console's panel shows it playing.
  ASSERT_TRUE(Eventually([&] { return cd.m_Player[0].nState == CManager_Control_CDP::kPlaying && cd.m_Player[0].nTrack == 105; }));
  kui::PumpUntilIdle();
  COLORREF shown[3];
  for (int i = 0; i < 3; ++i) {
    const CPoint at = ktest::UiDriver::ToScreen(cd.m_hWnd, cd.m_rcDigit[i].CenterPoint());
    shown[i] = kui::GetWindowSurface(frame_->m_hWnd)->GetColor(at.x, at.y);
  }
  EXPECT_EQ(number({shown[0], shown[1], shown[2]}), 105);
  // The client's panel: player 0 playing track 105, its figures drawn.
  EXPECT_TRUE(clientShows("cd 0 1 105 150 ")) << answer;
  std::istringstream words(answer);
  std::string tag;
  int player = -1, state = -1, track = -1, count = -1;
  unsigned colours[3] = {};
  words >> tag >> player >> state >> track >> count >> std::hex >> colours[0] >> colours[1] >> colours[2];
  EXPECT_EQ(state, 1) << answer;
  EXPECT_EQ(track, 105) << answer;
  EXPECT_EQ(count, 150) << answer;
  EXPECT_EQ(number({colours[0], colours[1], colours[2]}), 105) << answer;
}

}  // namespace

namespace {

using namespace optest;

// A building without monitored units, where the console sends its remote clients nothing while
// nobody acts: the client's link lamp stays lit as long as the link to the console works, so that
// after 10 s of nothing a zone goes on the air from the client and off again, and a preset that
// the console runs is applied on the client (its levels on the strips) and run again from there.
// With the console's audio server stopped the lamp goes dark within 3 s and ON is refused.
TEST_F(RemoteClientProgram, AnIdleConsolesClientOperatesUntilTheLinkIsLost) {
  Installation();
  ZoneTable();
  Source(0, 0, L"CD 1");
  auto& sc = g_SystemConfig;
  sc.m_bDirectPreset = 1;
  for (_preset_info& p : sc.m_Presets) p = _preset_info{};
  _preset_info& morning = sc.m_Presets[2];
  std::wcscpy(morning.szName, L"Morning");
  morning.bZone[1] = 1;
  morning.wSource = 0x1;
  morning.wOutputSource[1] = 0x1;
  for (auto& row : morning.byMixing) std::fill(std::begin(row), std::end(row), static_cast<BYTE>(LEVEL_CODE_OFF));
  morning.byMixing[1][6] = 0;
  std::string presetLevels = "marked 2";
  for (int o = 0; o < 8; ++o) {
    morning.byOutput[o] = static_cast<BYTE>(IndexToLevelCode(31 + o));
    presetLevels += " " + std::to_string(31 + o);
  }
  sc.m_bPresetUsed[2] = 1;
  g_GrolbalControl.m_bPresetReady = 1;
  g_GrolbalControl.m_nPresetSeq = -1;
  ASSERT_NO_FATAL_FAILURE(StartAll());
  ASSERT_EQ(net_.SendPresetTable(2, FALSE), 1);
  ASSERT_TRUE(Eventually([&] { return !OnLine(0x3C).empty() && g_GrolbalControl.m_bPresetReady == 1; }));
  ASSERT_TRUE(LogInAndDownload());
  auto idle = [](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) Pause(20);
  };
  idle(10000);
  EXPECT_EQ(Ask("lamp"), "lamp 1");

  // Zone 2 (unit 0, output 2) on from the client: its zone command reaches the line.
  ASSERT_EQ(Ask("zoneon 2 0"), "ok -");
  auto lastZoneWord = [&] {
    const std::vector<Bytes> commands = OnLine(0x05);
    return commands.empty() || commands.back().size() < 3 ? -1 : commands.back()[1] | commands.back()[2] << 8;
  };
  ASSERT_TRUE(Eventually([&] { return lastZoneWord() == 0x0004; }, 8000)) << lastZoneWord();
  // The client's grid shows it playing and takes requests again; after another quiet spell,
  // OFF from the client ends it on the line.
  ASSERT_TRUE(Eventually([&] { return Ask("cell 2").rfind("cell 1 1 1 ", 0) == 0; }, 10000)) << Ask("cell 2");
  idle(3000);
  const std::size_t commands = OnLine(0x05).size();
  ASSERT_EQ(Ask("zoneoff"), "ok -");
  // An OFF command for the same output, and the console's zone is free.
  ASSERT_TRUE(Eventually([&] { return OnLine(0x05).size() > commands; }, 8000));
  EXPECT_NE(OnLine(0x05).back()[0], OnLine(0x05)[commands - 1][0]);
  EXPECT_EQ(lastZoneWord(), 0x0004);
  EXPECT_TRUE(Eventually([] { return g_SystemConfig.m_Zones[2].wSources == 0; }, 8000));

  // After a quiet spell the console runs the preset: the client marks it and its output strips
  // show the preset's levels; the client runs it again, which reaches the line.
  idle(3000);
  CManager_Preset_Wnd& panel = screen_->m_wndPreset;
  ui_->DoubleClick(panel.m_hWnd, panel.m_rcPreset[2].CenterPoint());
  ASSERT_TRUE(Eventually([&] { return OnLine(0x3D).size() == 1; }));
  EXPECT_EQ(OnLine(0x3D).front(), Bytes{2});
  std::string marked;
  EXPECT_TRUE(Eventually([&] { return (marked = Ask("marked")) == presetLevels; }, 10000)) << marked;
  ASSERT_TRUE(Eventually([] { return g_GrolbalControl.m_bPresetReady == 1; }, 10000));
  idle(3000);
  ASSERT_EQ(Ask("preset 2"), "ok -");
  EXPECT_TRUE(Eventually([&] { return OnLine(0x3D).size() == 2; }, 10000));
  EXPECT_EQ(OnLine(0x3D).back(), Bytes{2});

  // The console's audio server stops (its link to the client stays open and falls silent): the
  // lamp goes dark within 3 s, and ON is refused with the console's silence.
  ASSERT_TRUE(orvex_.Running());
  ASSERT_EQ(::kill(orvex_.Pid(), SIGSTOP), 0);
  const std::string dark = Ask("darkon 2 0 5000");
  ::kill(orvex_.Pid(), SIGCONT);
  std::istringstream words(dark);
  std::string tag, text;
  int ms = -1;
  words >> tag >> ms;
  std::getline(words >> std::ws, text);
  EXPECT_EQ(tag, "dark") << dark;
  EXPECT_LT(ms, 3000) << dark;
  EXPECT_EQ(text, "The console does not answer.") << dark;
}

}  // namespace
