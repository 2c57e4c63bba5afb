// The PC player panel: its keys and the remote keys as the audio server's player packets
// (golden datagrams), the one-second count with its reports to the remote clients and the move
// to the next checked file, choosing files through the file dialog, the lock and the
// schedule's plays.
#include <cwchar>
#include <functional>

#include "console/config/EventLog.h"
#include "console/devices/Manager_Control_PC.h"
#include "console/devices/tests/control_page_fixture.h"
#include "console/scheduler/DlgSourceFiles.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/ui/filedialog.h"

namespace {

using namespace ctrltest;

Bytes Packet(BYTE group, BYTE code) { return Bytes{0x90, 0, 0, 0, 0, 0, 0, 0, group, code, 0, 0}; }
// The play-file form: both lengths big-endian, the path as UTF-16LE without a terminator.
Bytes PlayFile(const std::wstring& path) {
  Bytes d{0x90, 0, 0, 0, 0, 0};
  const std::size_t n = 2 * path.size();
  d.push_back(static_cast<BYTE>((n + 4) >> 8));
  d.push_back(static_cast<BYTE>((n + 4) & 0xFF));
  d.push_back(0);
  d.push_back(18);
  d.push_back(static_cast<BYTE>(n >> 8));
  d.push_back(static_cast<BYTE>(n & 0xFF));
  for (wchar_t c : path) {
    d.push_back(static_cast<BYTE>(c & 0xFF));
    d.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
  }
  return d;
}
const Bytes kStop = Packet(0, 17), kPause = Packet(0, 19), kResume = Packet(0, 20), kReload = Packet(3, 68);

_mp3_list File(const std::wstring& path, int seconds, bool checked) {
  _mp3_list f{};
  f.byMark = checked ? 1 : 0;
  f.nValue = seconds;
  std::wcsncpy(f.szText, path.c_str(), MP3_TEXT_CHARS - 1);
  return f;
}

class PcPlayer : public ControlPageTest {
 protected:
  void SetUp() override {
    ControlPageTest::SetUp();
    g_SystemConfig.m_Mp3List.RemoveAll();
    g_GrolbalControl.m_bLocked = 0;
  }
  void TearDown() override {
    g_SystemConfig.m_Mp3List.RemoveAll();
    g_GrolbalControl.m_bLocked = 0;
    ControlPageTest::TearDown();
  }
  CManager_Control_PC& Panel() {
    Page();
    ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[3].CenterPoint());
    server_.Drain(30);
    return *Ctl().m_pPC;
  }
  void Key(int b) { ui_->Click(Ctl().m_pPC->m_hWnd, Ctl().m_pPC->m_rcButton[b].CenterPoint()); }
  // The player packets and the clients' PC player notices ('J': elapsed, total, state, text).
  struct Got {
    std::vector<Bytes> packets;
    std::vector<Bytes> notices;
  };
  Got Take() {
    Got g;
    for (const Bytes& d : server_.Drain(30)) {
      if (d.empty()) continue;
      if (d[0] == 0x90) g.packets.push_back(d);
      if (d.size() >= 12 && d[0] == FRAME_REMOTE && d[8] == 'J') g.notices.emplace_back(d.begin() + 12, d.end());
    }
    return g;
  }
  static int Elapsed(const Bytes& n) { return n[0] << 8 | n[1]; }
  static int Total(const Bytes& n) { return n[2] << 8 | n[3]; }
  static int State(const Bytes& n) { return n[4]; }
};

// Paths as play lists hold them: '\' or '/' separators, Hangul and spaces.
const std::wstring kA = L"C:\\Music\\\uC544\uCE68 \uC74C\uC545.MP3", kB = L"C:\\Music\\b side.MP3",
                   kC = L"/home/op/Music/c.WAV";

TEST_F(PcPlayer, KeysStepThroughTheCheckedFilesWrappingBothWays) {
  g_SystemConfig.m_Mp3List.Add(File(kA, 30, true));
  g_SystemConfig.m_Mp3List.Add(File(kB, 30, false));
  g_SystemConfig.m_Mp3List.Add(File(kC, 30, true));
  CManager_Control_PC& pc = Panel();
  Key(2);
  EXPECT_EQ(Take().packets, std::vector<Bytes>{PlayFile(kA)});
  EXPECT_EQ(pc.m_nState, CManager_Control_PC::kPlaying);
  Key(5);  // next skips the unchecked B
  EXPECT_EQ(Take().packets, std::vector<Bytes>{PlayFile(kC)});
  EXPECT_EQ(pc.m_strTitle, L"c.WAV");
  Key(5);  // and wraps to A
  EXPECT_EQ(Take().packets, std::vector<Bytes>{PlayFile(kA)});
  EXPECT_EQ(pc.m_strTitle, L"\uC544\uCE68 \uC74C\uC545.MP3");
  Key(1);  // previous from A wraps to C
  EXPECT_EQ(Take().packets, std::vector<Bytes>{PlayFile(kC)});
  EXPECT_EQ(pc.m_nCurrent, 2);
}

TEST_F(PcPlayer, PauseAndPlayResumeButAStoppedPlayerStartsItsFileAgain) {
  g_SystemConfig.m_Mp3List.Add(File(kA, 30, true));
  CManager_Control_PC& pc = Panel();
  Key(2);
  Key(3);
  Key(2);
  EXPECT_EQ(Take().packets, (std::vector<Bytes>{PlayFile(kA), kPause, kResume}));
  // Pause, stop, play: stop clears the operator's pause, so the file is played anew, not resumed.
  Key(3);
  Key(4);
  EXPECT_EQ(pc.m_bUserPaused, 0);
  Key(2);
  EXPECT_EQ(Take().packets, (std::vector<Bytes>{kPause, kStop, PlayFile(kA)}));
  EXPECT_EQ(pc.m_nState, CManager_Control_PC::kPlaying);
}

TEST_F(PcPlayer, RemoteKeysRunTheCommandsAndARemotePauseIsNoOperatorPause) {
  g_SystemConfig.m_Mp3List.Add(File(kA, 30, true));
  g_SystemConfig.m_Mp3List.Add(File(kC, 30, true));
  Panel();
  HWND screen = screen_->m_hWnd;
  for (int key : {1, 2, 1, 5, 4, 4 + 5})  // play, pause, play (restart), next, previous, 9 (nothing)
    ::PostMessage(screen, WM_NET_REMOTE_PCPLAY, static_cast<WPARAM>(key), 0);
  ui_->Pump();
  EXPECT_EQ(Take().packets, (std::vector<Bytes>{PlayFile(kA), kPause, PlayFile(kA), PlayFile(kC), PlayFile(kA)}));
  ::PostMessage(screen, WM_NET_REMOTE_PCPLAY, 3, 0);
  ui_->Pump();
  EXPECT_EQ(Take().packets, std::vector<Bytes>{kStop});
}

// A key pressed on the panel and released anywhere runs once, on the release (the panel holds
// the mouse in between, as the CD, deck and tuner panels do); nothing is left pending.
TEST_F(PcPlayer, AKeyReleasedOffThePanelRunsOnceAndLeavesNothingPending) {
  g_SystemConfig.m_Mp3List.Add(File(kA, 30, true));
  CManager_Control_PC& pc = Panel();
  ui_->Press(ktest::UiDriver::ToScreen(pc.m_hWnd, pc.m_rcButton[2].CenterPoint()));
  const CPoint away = ktest::UiDriver::ToScreen(pc.m_hWnd, CPoint(pc.m_rcButton[2].CenterPoint().x, -40));
  ui_->MoveTo(away);
  ui_->Release(away);
  ui_->Pump();
  EXPECT_EQ(Take().packets, std::vector<Bytes>{PlayFile(kA)});
  EXPECT_EQ(pc.m_nPressed, -1);
  EXPECT_EQ(::GetCapture(), nullptr);
  ui_->Click(pc.m_hWnd, CPoint(2, 2));  // a click on the panel off its keys: nothing
  EXPECT_TRUE(Take().packets.empty());
}

// The CD's play time from the audio server is the PC drive's, kept apart from the file player's
// position.
TEST_F(PcPlayer, TheCdsPlayTimeIsKeptApartFromTheFilePlayersPosition) {
  CManager_Control_PC& pc = Panel();
  pc.m_nReportedPos = 17;
  ::SendMessage(Ctl().m_hWnd, WM_NET_CD_TIME, 2, 0x00B40021);
  EXPECT_EQ(pc.m_nCdTrack, 2);
  EXPECT_EQ(pc.m_nCdLength, 180);
  EXPECT_EQ(pc.m_nCdPosition, 33);
  EXPECT_EQ(pc.m_nReportedPos, 17);
}

TEST_F(PcPlayer, TheSecondCountReportsToTheClientsAndMovesOnAtTheEndOfTheFile) {
  g_SystemConfig.m_Mp3List.Add(File(kA, 2, true));
  g_SystemConfig.m_Mp3List.Add(File(kC, 40, true));
  CManager_Control_PC& pc = Panel();
  Key(2);
  Take();
  ui_->Advance(1000);
  Got g = Take();
  ASSERT_EQ(g.notices.size(), 1u);
  EXPECT_EQ(Elapsed(g.notices[0]), 1);
  EXPECT_EQ(Total(g.notices[0]), 2);
  EXPECT_EQ(State(g.notices[0]), 1);
  ui_->Advance(2000);  // 2, then the end: a stopped notice and the next file
  g = Take();
  EXPECT_EQ(g.packets, std::vector<Bytes>{PlayFile(kC)});
  ASSERT_GE(g.notices.size(), 2u);
  EXPECT_EQ(State(g.notices[1]), 0);
  EXPECT_EQ(pc.m_nTotal, 40);
  // A pause takes the position the audio server reported last.
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_EVENT, 1, 7);
  Key(3);
  EXPECT_EQ(pc.m_nElapsed, 7);
  ui_->Advance(3000);
  EXPECT_TRUE(Take().notices.empty());
}

// The one-second redraw of the elapsed time leaves the title and the total on the panel.
TEST_F(PcPlayer, TheSecondsTickWithoutWipingTheTitleAndTheTotal) {
  g_SystemConfig.m_Mp3List.Add(File(kC, 30, true));
  Panel();
  Key(5);
  ui_->Advance(2000);
  kui::PumpUntilIdle();
  auto surface = kui::GetWindowSurface(frame_->m_hWnd);
  // The panel's window lies at (14,279) of the page, the page at (14,12) of the screen.
  auto count = [&](const CRect& r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += surface->GetColor(28 + x, 87 + 12 + 279 + y) == colour;
    return n;
  };
  EXPECT_GT(count(CRect(70, 10, 304, 27), RGB(128, 128, 255)), 0) << "title";
  EXPECT_GT(count(CRect(150, 36, 200, 48), RGB(250, 250, 0)), 0) << "total";
  EXPECT_GT(count(CRect(65, 25, 149, 52), RGB(250, 250, 250)), 0) << "elapsed";
}

TEST_F(PcPlayer, ATitleLongerThanThirtyCharactersScrollsFromTheTenthSecond) {
  g_SystemConfig.m_Mp3List.Add(File(L"C:\\Music\\abcdefghijklmnopqrstuvwxyz12345.MP3", 60, true));
  CManager_Control_PC& pc = Panel();
  Key(5);  // next selects the file with its title (play keeps the title it finds)
  ui_->Advance(9000);
  ui_->Advance(600);
  EXPECT_EQ(pc.m_nTicker, 0);
  ui_->Advance(400 + 600);
  EXPECT_EQ(pc.m_nTicker, 10);
}

TEST_F(PcPlayer, LockedKeysShowTheMessageAndScheduledPlaysHoldThePanel) {
  g_SystemConfig.m_Mp3List.Add(File(kA, 30, true));
  CManager_Control_PC& pc = Panel();
  g_GrolbalControl.m_bLocked = 1;
  Key(2);
  EXPECT_TRUE(Take().packets.empty());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].Find(L"locked"), -1);
  g_GrolbalControl.m_bLocked = 0;
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_165, 90, 12);
  EXPECT_EQ(pc.m_bSchedulePlay, 1);
  EXPECT_EQ(pc.m_nScheduleElapsed, 12);
  Got g = Take();
  ASSERT_EQ(g.notices.size(), 1u);
  EXPECT_EQ(Elapsed(g.notices[0]), 12);
  EXPECT_EQ(Total(g.notices[0]), 90);
  Key(2);  // nothing while the schedule plays
  EXPECT_TRUE(Take().packets.empty());
  // A position of the panel's own player ends the schedule's showing.
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_EVENT, 1, 3);
  EXPECT_EQ(pc.m_bSchedulePlay, 0);
  Key(2);
  EXPECT_EQ(Take().packets, std::vector<Bytes>{PlayFile(kA)});
}

// The audio server answers a play it could not make (the file is gone) with code 18: the count
// stops, the title names the file as not playable, the operation log has it; the next play
// clears the mark. The same for a file of a schedule list on the second player (code 0xA2).
TEST_F(PcPlayer, AFileTheAudioServerCannotPlayStopsTheCountAndIsNamedAndLogged) {
  consoletest::WriteIni(app_, "Language.QXF",
                        "[ENG]\n3=The console is locked.\n260=Cannot play:\n261=Schedule file cannot play:\n");
  kprofile::FlushCache();
  g_SystemConfig.m_Mp3List.Add(File(kC, 40, true));
  CManager_Control_PC& pc = Panel();
  const int logMark = static_cast<int>(g_EventLog.m_arEventText.GetSize());
  auto logged = [&](const CString& text) {
    for (int i = logMark; i < g_EventLog.m_arEventText.GetSize(); ++i)
      if (g_EventLog.m_arEventText[i].Find(text) >= 0) return true;
    return false;
  };
  auto failurePixels = [&] {
    kui::PumpUntilIdle();
    auto surface = kui::GetWindowSurface(frame_->m_hWnd);
    int n = 0;
    for (int y = 10; y < 27; ++y)
      for (int x = 70; x < 304; ++x) {
        const COLORREF c = surface->GetColor(28 + x, 87 + 12 + 279 + y);  // the failure's red, smoothed
        n += GetRValue(c) > 120 && GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60;
      }
    return n;
  };
  Key(5);
  ui_->Advance(2000);
  Take();
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_RESULT, 18, 0);
  EXPECT_EQ(boxes_, std::vector<CString>{L"Error File Play!"});
  EXPECT_EQ(pc.m_nState, CManager_Control_PC::kStopped);
  EXPECT_EQ(pc.m_nElapsed, 0);
  EXPECT_EQ(pc.m_strFailure, L"Cannot play: c.WAV");
  EXPECT_TRUE(logged(L"PC player file play error [/home/op/Music/c.WAV]"));
  EXPECT_GT(failurePixels(), 20);
  Got g = Take();
  ASSERT_FALSE(g.notices.empty());
  EXPECT_EQ(State(g.notices.back()), 0);
  ui_->Advance(3000);
  EXPECT_EQ(pc.m_nElapsed, 0) << "the count stays stopped";
  EXPECT_TRUE(Take().notices.empty());

  Key(2);
  EXPECT_EQ(Take().packets, std::vector<Bytes>{PlayFile(kC)});
  EXPECT_TRUE(pc.m_strFailure.IsEmpty());
  EXPECT_EQ(failurePixels(), 0);

  // A schedule list's file handed to the second player that cannot be played.
  consoletest::WriteIni(app_, "Sch_mp3_Cfg.QXF", "[3]\nCount=2\n0=C:\\Music\\a.MP3\n1=C:\\Music\\gone.MP3\n");
  kprofile::FlushCache();
  Ctl().m_nScheduleFileList = 3;
  Ctl().m_nScheduleFileIndex = 1;
  pc.m_bSchedulePlay = 1;
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_RESULT, 0xA2, 0);
  EXPECT_EQ(pc.m_bSchedulePlay, 0);
  EXPECT_EQ(pc.m_strFailure, L"Schedule file cannot play: gone.MP3");
  EXPECT_TRUE(logged(L"file open error [C:\\Music\\gone.MP3]"));
  EXPECT_GT(failurePixels(), 20);
}

// The audio server refuses a play for want of audio (status class 10, code 1, its answer to
// whatever command it gets then, naming that command) or for the file (the play's own code): the PC
// player's or the schedule's count stops and the file is named, each refused play once in the
// operation log; the operator is told "audio not ready" once an outage, in a box and in the
// operation log.
TEST_F(PcPlayer, EveryRefusedPlayStopsItsCountAndAudioNotReadyIsToldOnce) {
  consoletest::WriteIni(app_, "Language.QXF",
                        "[ENG]\n260=Cannot play:\n261=Schedule file cannot play:\n"
                        "300=Audio not ready.\n301=Nothing can be played.\n");
  consoletest::WriteIni(app_, "Sch_mp3_Cfg.QXF", "[3]\nCount=2\n0=C:\\Music\\a.MP3\n1=C:\\Music\\gone.MP3\n");
  kprofile::FlushCache();
  g_SystemConfig.m_Mp3List.Add(File(kA, 40, true));
  g_SystemConfig.m_Mp3List.Add(File(kC, 40, true));
  CManager_Control_PC& pc = Panel();
  const int logMark = static_cast<int>(g_EventLog.m_arEventText.GetSize());
  auto logged = [&](const CString& text) {
    int n = 0;
    for (int i = logMark; i < g_EventLog.m_arEventText.GetSize(); ++i) n += g_EventLog.m_arEventText[i].Find(text) >= 0;
    return n;
  };
  // The audio server's datagrams as they reach the link's receiver.
  auto refused = [](BYTE group, BYTE code) { return Bytes{0x36, 0, 0, 0, 0, 0, 0, 5, 10, 1, 0, group, code}; };
  auto result = [](BYTE code) { return Bytes{0x90, 0, 0, 0, 0, 0, 0, 1, code}; };
  auto answer = [&](const Bytes& d) {
    net_.OnDatagram(d.data(), static_cast<int>(d.size()));
    kui::PumpUntilIdle();
  };
  auto playResume = [&] {  // a play that is paused by the operator and resumed
    Key(2);
    Key(3);
    Take();
    Key(2);
  };
  struct Case {
    const char* name;
    std::function<void()> play;
    std::vector<Bytes> answers;
  } cases[] = {
      {"play, audio not ready (answered twice)", [&] { Key(2); }, {refused(0, 18), refused(0, 18)}},
      {"next, audio not ready", [&] { Key(5); }, {refused(0, 18)}},
      {"resume, audio not ready", playResume, {refused(0, 20)}},
      {"play, the file refused", [&] { Key(2); }, {result(18)}},
      {"resume refused", playResume, {result(20)}},
  };
  int refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Key(4);
    c.play();
    ui_->Advance(2000);
    ASSERT_EQ(pc.m_nState, CManager_Control_PC::kPlaying);
    ASSERT_GT(pc.m_nElapsed, 0);
    Take();
    for (const Bytes& d : c.answers) answer(d);
    ++refusals;
    EXPECT_EQ(pc.m_nState, CManager_Control_PC::kStopped);
    EXPECT_EQ(pc.m_nElapsed, 0);
    EXPECT_EQ(pc.m_strFailure.Left(12), L"Cannot play:");
    EXPECT_EQ(logged(L"PC player file play error"), refusals);
    Got g = Take();
    ASSERT_FALSE(g.notices.empty());
    EXPECT_EQ(State(g.notices.back()), CManager_Control_PC::kStopped);
    ui_->Advance(3000);
    EXPECT_EQ(pc.m_nElapsed, 0) << "the count stays stopped";
    EXPECT_TRUE(Take().notices.empty());
  }

  // A file of a schedule list handed to the second player while the audio is not ready: its
  // refusal is its own, though the PC player asked for its list after it.
  Key(4);
  net_.SendSchedulePlayFile(3, 1);
  Ctl().m_nScheduleFileList = 3;
  Ctl().m_nScheduleFileIndex = 1;
  pc.ShowSchedulePlay(30, 1, 1);
  net_.SendPlayerCommand(0, 1083);
  Take();
  answer(refused(0, 0xA2));
  EXPECT_EQ(pc.m_bSchedulePlay, 0);
  EXPECT_EQ(pc.m_strFailure, L"Schedule file cannot play: gone.MP3");
  EXPECT_EQ(logged(L"file open error [C:\\Music\\gone.MP3]"), 1);
  answer(refused(3, 0x42));
  EXPECT_EQ(logged(L"file open error"), 1);

  int boxes = 0;
  for (const CString& b : boxes_) boxes += b.Find(L"Audio not ready.") >= 0;
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(logged(L"audio not ready"), 1);
}

// The audio server's output fails while the PC player plays (a device removed): the status alone
// says that an outage began, the player shows its play stopped, and the operator is told; its
// end ("audio ready", status (10, 4, 0)) is logged, and a second outage of the run is told again.
TEST_F(PcPlayer, EachOutageOfTheAudioServersOutputIsToldWhenItBeginsAndLoggedWhenItEnds) {
  consoletest::WriteIni(app_, "Language.QXF",
                        "[ENG]\n260=Cannot play:\n300=Audio not ready.\n301=Nothing can be played.\n");
  kprofile::FlushCache();
  g_SystemConfig.m_Mp3List.Add(File(kA, 40, true));
  CManager_Control_PC& pc = Panel();
  const int logMark = static_cast<int>(g_EventLog.m_arEventText.GetSize());
  auto logged = [&](const CString& text) {
    int n = 0;
    for (int i = logMark; i < g_EventLog.m_arEventText.GetSize(); ++i) n += g_EventLog.m_arEventText[i].Find(text) >= 0;
    return n;
  };
  auto answer = [&](const Bytes& d) {
    net_.OnDatagram(d.data(), static_cast<int>(d.size()));
    kui::PumpUntilIdle();
  };
  const Bytes outage = {0x36, 0, 0, 0, 0, 0, 0, 3, 10, 1, 0};
  const Bytes ready = {0x36, 0, 0, 0, 0, 0, 0, 3, 10, 4, 0};
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    Key(4);
    Key(2);
    ui_->Advance(2000);
    ASSERT_EQ(pc.m_nState, CManager_Control_PC::kPlaying);
    Take();
    answer(outage);
    EXPECT_EQ(pc.m_nState, CManager_Control_PC::kStopped);
    EXPECT_EQ(pc.m_strFailure.Left(12), L"Cannot play:");
    answer(outage);  // the same outage: told once
    EXPECT_EQ(logged(L"audio not ready"), n);
    int boxes = 0;
    for (const CString& b : boxes_) boxes += b.Find(L"Audio not ready.") >= 0;
    EXPECT_EQ(boxes, n);
    answer(ready);
    answer(ready);
    EXPECT_EQ(logged(L"audio ready again"), n);
  }
}

TEST_F(PcPlayer, ChoosingFilesMeasuresThemPlaysTheFirstCheckedAndKeepsTheList) {
  const auto source = app_ / "Scheduler Source";
  std::filesystem::create_directories(source);
  atest::WriteWav(source / "\uC0C8 \uB178\uB798.wav", 8000, 1, 3 * 8000, 0.1f, 0.1f);
  atest::WriteWav(source / "two.wav", 8000, 1, 2 * 8000, 0.1f, 0.1f);
  CManager_Control_PC& pc = Panel();
  std::vector<int> lengths;
  ui_->OnModal([&](const kui::ModalInfo& info) {
    if (auto* dlg = dynamic_cast<CDlgPCSource*>(info.dialog)) {
      ui_->Click(info.hwnd, dlg->m_pBtnAdd->m_rcButton.CenterPoint());
      for (int i = 0; i < dlg->m_FileList.GetSize(); ++i) lengths.push_back(dlg->m_FileList[i].nValue);
      ui_->Click(info.hwnd, dlg->m_rcRow[1].CenterPoint());  // check the second
      ui_->Click(info.hwnd, dlg->m_pBtnConfirm->m_rcButton.CenterPoint());
    } else if (dynamic_cast<CFileDialog*>(info.dialog)) {
      ::SetDlgItemText(info.hwnd, kui::kFileDlgName, L"\"\uC0C8 \uB178\uB798.wav\" \"two.wav\"");
      ui_->Click(::GetDlgItem(info.hwnd, IDOK));
    } else {
      boxes_.push_back(info.text);
      return IDOK;
    }
    return ktest::UiDriver::kLetRun;
  });
  Key(0);
  EXPECT_EQ(lengths, (std::vector<int>{3, 2}));
  ASSERT_EQ(g_SystemConfig.m_Mp3List.GetSize(), 2);
  const std::wstring two = g_SystemConfig.m_Mp3List[1].szText;
  EXPECT_EQ(CString(two.c_str()).Right(7), L"TWO.WAV");
  EXPECT_EQ(Take().packets, (std::vector<Bytes>{kReload, PlayFile(two)}));
  EXPECT_EQ(pc.m_nTotal, 2);
  EXPECT_EQ(pc.m_strTitle, L"TWO.WAV");
  const CString saved = g_INIManager.GetString(18, L"FILE", L"1", L"");
  EXPECT_EQ(saved, CString(two.c_str()));
}

}  // namespace
