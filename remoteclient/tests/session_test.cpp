// The log-in and the session as a person meets them: the program running in this process on the
// manual clock, its log-in dialog driven with the mouse and keys, the audio server's reports
// handed to the view as the link hands them, and what the view sends on the local link.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "platform/base/codepage.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/surface.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/sys/sync.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "remoteclient/ClientMsg.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LoginDlg.h"
#include "remoteclient/NorrinMonitor.h"
#include "remoteclient/NorrinMonitorView.h"
#include "remoteclient/ProgressDlg.h"
#include "remoteclient/SystemConfig.h"
#include "remoteclient/tests/client_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace kclienttest;

constexpr COLORREF kLoginBack = RGB(40, 60, 80), kConnectUp = RGB(0, 150, 0), kConnectDown = RGB(0, 90, 0),
                   kProgressBack = RGB(200, 200, 220), kBarCell = RGB(0, 0, 200);

// A two-frame animated GIF of one pixel.
const Bytes kTwoFrameGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
    0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
    0x02, 0x02, 0x44, 0x01, 0x00,
    0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
    0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B};

const Bytes kMicrophoneStop = {0x90, 0, 0, 0, 0, 0, 0, 2, 2, 0x32, 0, 0, 0};
const Bytes kLogout = {0x10, 0, 0, 0, 0, 0, 0, 1, 2};

Bytes UserRecord(BYTE slot, const std::wstring& id) {
  const Bytes text = kbase::WideToUtf16Le(id);
  Bytes d = {0x30, slot, 0, 0, 0, 0, 0, 0, 0x11, 0x20, 0, static_cast<BYTE>(text.size() + 6), 1, 1, 1, 2, 0,
             static_cast<BYTE>(text.size())};
  for (BYTE b : text) d.push_back(b);  // (an insert here trips the compiler's bounds warning)
  return d;
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::current_path(dir_.path());
    ktest::WriteFile(dir_ / "Language.ini",
                     ktest::Utf16Le("[Lan]\r\nType=ENG\r\n[ENG]\r\n2=A session is already open.\r\n"
                                    "3=Enter the server address.\r\n4=Enter the port.\r\n5=Enter the user ID.\r\n"
                                    "6=Enter the password.\r\n7=Logging in.\r\n21=Refused.\r\n22=Server refused.\r\n"
                                    "23=Unreachable.\r\n24=Connected.\r\n25=Logged in.\r\n26=The link has ended.\r\n"
                                    "27=The console closed the session.\r\n28=Log out?\r\n16=Not your source.\r\n"
                                    "31=Locked.\r\n32=Unlocked.\r\n"));
    ktest::WriteFile(dir_ / "loading.gif", kTwoFrameGif);
    const fs::path skin = dir_ / "Monitor_img";
    fs::create_directories(skin);
    auto put = [&](const char* name, int w, int h, COLORREF c) {
      ASSERT_TRUE(kgdi::WriteBmpFile(kgdi::Surface(w, h, kgdi::ToPixel(c)), (skin / name).string()));
    };
    put("pop_login.bmp", 327, 184, kLoginBack);
    put("connect_0.bmp", 73, 19, kConnectUp);
    put("connect_1.bmp", 73, 19, kConnectDown);
    put("pop_progress.bmp", 450, 129, kProgressBack);
    put("progress_bar.bmp", 3, 14, kBarCell);
    kprofile::FlushCache();
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    app_ = std::make_unique<CNorrinMonitorApp>();
    ASSERT_TRUE(app_->InitInstance());
    auto* frame = dynamic_cast<CFrameWnd*>(app_->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    view_ = dynamic_cast<CNorrinMonitorView*>(frame->GetActiveView());
    ASSERT_NE(view_, nullptr);
    ui_->Advance(100);  // the log-in dialog comes up
    login_ = view_->m_pLoginDlg;
    ASSERT_TRUE(login_ && login_->IsWindowVisible());
    while (!server_.Silent(50)) {
    }  // what the start sent (none of it is looked at here)
  }
  void TearDown() override {
    if (app_ && app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
    ui_->Pump();
    if (app_) app_->ExitInstance();
    app_.reset();
    ui_.reset();
    ksys::SetClock(nullptr);
  }
  void Report(int code, int value = 0) {
    view_->PostMessage(WM_CLIENT_LOGIN_RESULT, static_cast<WPARAM>(code), value);
    ui_->Pump();
  }
  void EndSession(int reason) {
    view_->PostMessage(WM_CLIENT_SESSION_END, static_cast<WPARAM>(reason), 0);
    ui_->Pump();
  }
  void Fill(const wchar_t* address, const wchar_t* port, const wchar_t* id, const wchar_t* password) {
    login_->m_editAddress.SetWindowText(address);
    login_->m_editPort.SetWindowText(port);
    login_->m_editId.SetWindowText(id);
    login_->m_editPassword.SetWindowText(password);
  }
  void ClickLogIn() {
    ui_->Click(login_->m_hWnd, CPoint(150, 165));
    ui_->Pump();
  }
  CString Status() const { return login_->m_strStatus; }
  // A pixel of a window's client area, read from its top-level window's surface.
  static COLORREF Pixel(HWND h, int x, int y) {
    const HWND top = ::GetAncestorTop(h);
    POINT p{x, y};
    ::MapWindowPoints(h, top, &p, 1);
    return kui::GetWindowSurface(top)->GetColor(p.x, p.y);
  }

  ktest::TempDir dir_;
  ksys::ManualClock clock_{SYSTEMTIME{2026, 12, 4, 17, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  FakeServer server_;
  std::unique_ptr<CNorrinMonitorApp> app_;
  CNorrinMonitorView* view_ = nullptr;
  CLoginDlg* login_ = nullptr;
};

TEST_F(Session, EachReportOfTheLogInShowsItsText) {
  struct Case {
    int code;
    const wchar_t* text;
    bool accepted;    // the log-in dialog gives way to the progress popup
    bool stopsMicrophone;
  } cases[] = {
      {21, L"Refused.", false, false},
      {20, L"Server refused.", false, false},
      {17, L"Unreachable.", false, false},
      {1, L"Connected.", false, false},
      {3, L"Logged in.", true, false},
      {6, L"The link has ended.", false, true},
      {0x42, L"Unknown error : 42", false, true},
      {18, L"Unknown error : 12", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    login_->ShowWindow(SW_SHOW);
    g_SystemControl.m_bAudioLinkOK = 0;
    Report(c.code, 1);  // the value (here the microphone link's) is not looked at
    EXPECT_EQ(Status(), CString(c.text));
    EXPECT_FALSE(g_bWaitAnim);
    EXPECT_EQ(login_->IsWindowVisible() != FALSE, !c.accepted);
    EXPECT_EQ(view_->m_pProgressDlg != nullptr, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(view_->m_pProgressDlg->IsWindowVisible());
      EXPECT_EQ(Pixel(view_->m_pProgressDlg->m_hWnd, 5, 5), kProgressBack);
      EndSession(0);  // back to the log-in screen for the next case
      while (!server_.Silent(50)) {
      }
    }
    if (c.stopsMicrophone) {
      EXPECT_EQ(server_.Next(), kMicrophoneStop);
      EXPECT_EQ(g_SystemControl.m_bAudioLinkOK, 1);
    }
    EXPECT_TRUE(server_.Silent(50));
  }
  // A refused microphone link only clears the flag the system panel looks at.
  view_->PostMessage(WM_CLIENT_BUSY_CLEAR, 0, 0);
  ui_->Pump();
  EXPECT_EQ(g_SystemControl.m_bAudioLinkOK, 0);
}

// The log-in dialog is dragged by its body: it moves over the client's window, which stays.
TEST_F(Session, DraggingTheLogInDialogMovesTheDialogNotTheClientsWindow) {
  CWnd* frame = app_->m_pMainWnd;
  CRect frameBefore, loginBefore, r;
  frame->GetWindowRect(&frameBefore);
  login_->GetWindowRect(&loginBefore);
  const CPoint from = ui_->ToScreen(login_->m_hWnd, CPoint(20, 10));
  ui_->Drag(from, CPoint(from.x + 40, from.y + 30));
  ui_->Pump();
  frame->GetWindowRect(&r);
  EXPECT_EQ(r, frameBefore);
  login_->GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(loginBefore.left + 40, loginBefore.top + 30));
}

TEST_F(Session, TheLogInButtonTakesTheFieldsInOrderAndKeepsTheLastLogIn) {
  struct Case {
    const wchar_t *address, *port, *id, *password, *status;
  } cases[] = {
      {L"", L"4100", L"op", L"pw", L"Enter the server address."},
      {L"10.1.2.3", L"", L"op", L"pw", L"Enter the port."},
      {L"10.1.2.3", L"4100", L"", L"pw", L"Enter the user ID."},
      {L"10.1.2.3", L"4100", L"op", L"", L"Enter the password."},
  };
  for (const Case& c : cases) {
    Fill(c.address, c.port, c.id, c.password);
    ClickLogIn();
    EXPECT_EQ(Status(), CString(c.status));
    EXPECT_TRUE(server_.Silent(50)) << c.status;
  }
  // What passed is kept already: the address of the case that lacked the port.
  EXPECT_EQ(g_SystemConfig.m_strServerIP, CString(L"10.1.2.3"));
  EXPECT_FALSE(fs::exists(dir_ / "Last_login.ini"));

  Fill(L"10.1.2.3", L"4100", L"op", L"pw");
  ui_->Press(ui_->ToScreen(login_->m_hWnd, CPoint(150, 165)));
  EXPECT_EQ(Pixel(login_->m_hWnd, 142, 158), kConnectDown);
  ui_->Release(ui_->ToScreen(login_->m_hWnd, CPoint(150, 165)));
  ui_->Pump();
  EXPECT_EQ(Status(), CString(L"Logging in."));
  EXPECT_EQ(Pixel(login_->m_hWnd, 142, 158), kConnectUp);
  EXPECT_TRUE(g_bWaitAnim);
  EXPECT_TRUE(PumpUntil([&] { return login_->m_pWaitAnim->IsWindowVisible() != FALSE; }, 2000));
  EXPECT_TRUE(login_->m_pWaitAnim->IsPlaying());
  // The log-in as the audio server takes it: ID, password, address, then the port.
  EXPECT_EQ(server_.Next(), (Bytes{0x10, 0, 0, 0, 0, 0, 0x00, 0x23, 1, 0, 4, 'o', 0, 'p', 0, 0, 4, 'p', 0, 'w', 0,
                                   0, 16, '1', 0, '0', 0, '.', 0, '1', 0, '.', 0, '2', 0, '.', 0, '3', 0, 0, 0,
                                   0x10, 0x04}));
  // Address, port and ID are kept at once, never the password.
  kprofile::FlushCache();
  wchar_t buf[64] = {};
  const CString file = kclient::LastLoginFile();
  GetPrivateProfileStringW(L"LAST", L"IP", L"", buf, 64, file);
  EXPECT_EQ(CString(buf), CString(L"10.1.2.3"));
  GetPrivateProfileStringW(L"LAST", L"Port", L"", buf, 64, file);
  EXPECT_EQ(CString(buf), CString(L"4100"));
  GetPrivateProfileStringW(L"LAST", L"ID", L"", buf, 64, file);
  EXPECT_EQ(CString(buf), CString(L"op"));
  EXPECT_EQ(ktest::ReadFile(dir_ / "Last_login.ini").find(ktest::Utf16Le("pw", false)), std::string::npos);

  // The refusal stops the wait animation and leaves the dialog for another try.
  Report(21);
  EXPECT_FALSE(g_bWaitAnim);
  EXPECT_FALSE(login_->m_pWaitAnim->IsWindowVisible());
  EXPECT_TRUE(login_->IsWindowVisible());

  // Enter logs in as the button does; during a session the log-in is refused with text 2.
  Fill(L"10.1.2.3", L"4100", L"op", L"pw");
  login_->m_editPassword.SetFocus();
  ui_->Key(VK_RETURN);
  ui_->Pump();
  EXPECT_EQ(Status(), CString(L"Logging in."));
  EXPECT_EQ(server_.Next()[0], 0x10);
  Report(3);
  view_->m_Network.ParseRemoteFrame(UserRecord(2, L"op").data(), static_cast<int>(UserRecord(2, L"op").size()));
  EXPECT_EQ(g_SystemConfig.m_nUnitNumber, 2);
  while (!server_.Silent(50)) {
  }
  login_->ShowWindow(SW_SHOW);
  ClickLogIn();
  EXPECT_EQ(Status(), CString(L"A session is already open."));
  EXPECT_TRUE(server_.Silent(50));

  // A dialog built anew (the next start) shows the address and the port again, nothing else.
  CLoginDlg next;
  ASSERT_TRUE(next.Create(view_));
  CString text;
  next.m_editAddress.GetWindowText(text);
  EXPECT_EQ(text, CString(L"10.1.2.3"));
  next.m_editPort.GetWindowText(text);
  EXPECT_EQ(text, CString(L"4100"));
  next.m_editId.GetWindowText(text);
  EXPECT_TRUE(text.IsEmpty());
  next.m_editPassword.GetWindowText(text);
  EXPECT_TRUE(text.IsEmpty());
  next.DestroyWindow();
}

// The dialog's wait picture, with a hand on its first showing: the hand runs while the animation
// run that asked for the showing waits for its answer.
class HeldPicture : public CPictureEx {
 public:
  std::function<void()> onFirstShow;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_SHOWWINDOW && w && onFirstShow) std::exchange(onFirstShow, nullptr)();
    return CPictureEx::WindowProc(msg, w, l);
  }
};

// The wait animation stopped and started again shows again; the earlier run, held back (as a
// loaded machine may hold it) so that its stop runs out of time and leaves it to end alone, asks
// to hide its picture after the new run has shown it: the new run's picture keeps playing.
TEST_F(Session, TheWaitAnimationStartedAgainIsLeftAloneByTheEarlierRun) {
  auto* held = new HeldPicture();
  ASSERT_TRUE(held->Create(L"", WS_CHILD, CLoginDlg::kWaitAnimRect, login_, 1004));
  ASSERT_TRUE(held->Load(CString((dir_ / "loading.gif").wstring().c_str())));
  login_->m_pWaitAnim->DestroyWindow();
  delete login_->m_pWaitAnim;
  login_->m_pWaitAnim = held;
  int first = 0;
  bool secondShown = false;
  held->onFirstShow = [&] {
    // The first run waits here for its showing to be answered.
    first = login_->m_nWaitAnimRun;
    std::atomic<bool> stopping{true};
    std::thread mover([&] {  // the stop's wait for the run runs out on the clock
      for (int moved = 0; stopping && moved < 1000;) {
        if (ksys::WaitingCount() > 0) {
          clock_.Advance(10);
          moved += 10;
        } else {
          std::this_thread::yield();
        }
      }
    });
    Report(21);
    stopping = false;
    mover.join();
    ClickLogIn();
    secondShown = PumpUntil([&] { return held->IsPlaying() != FALSE; }, 2000);
  };
  Fill(L"10.1.2.3", L"4100", L"op", L"pw");
  ClickLogIn();
  // The run's thread asks for the showing when it gets to run, which may be after the click's pump.
  ASSERT_TRUE(PumpUntil([&] { return first != 0; }, 5000));
  ASSERT_TRUE(secondShown);
  EXPECT_GT(login_->m_nWaitAnimRun, first);
  // The first run, let go, asks to hide its picture.
  PumpUntil([&] { return !held->IsWindowVisible() || !held->IsPlaying(); }, 300);
  EXPECT_TRUE(held->IsWindowVisible());
  EXPECT_TRUE(held->IsPlaying());
  Report(21);
  EXPECT_FALSE(held->IsWindowVisible());
}

TEST_F(Session, EverySessionEndResetsTheSessionAlsoDuringTheFirstDownload) {
  g_SystemConfig.m_strUserID = L"op";
  view_->m_Network.SetLoginID(L"op");
  auto startDownload = [&] {
    Report(3);
    ASSERT_NE(view_->m_pProgressDlg, nullptr);
    const Bytes record = UserRecord(4, L"op");
    view_->m_Network.ParseRemoteFrame(record.data(), static_cast<int>(record.size()));
    EXPECT_EQ(server_.Next(), (Bytes{0x30, 4, 0, 0, 0, 0, 0, 0x10, 0x60}));
    EXPECT_EQ(view_->m_Network.AwaitedStep(), 0);
  };

  // The link is lost during the first download (no operation screen yet).
  startDownload();
  EndSession(0);
  EXPECT_EQ(Status(), CString(L"The link has ended."));
  EXPECT_TRUE(login_->IsWindowVisible());
  EXPECT_EQ(view_->m_pProgressDlg, nullptr);
  EXPECT_EQ(g_SystemConfig.m_nUnitNumber, 0);
  EXPECT_EQ(g_SystemConfig.m_nRole, ROLE_GUEST);
  EXPECT_EQ(view_->m_Network.AwaitedStep(), CNetwork_Wnd::kNoDownload);
  EXPECT_TRUE(server_.Silent(50)) << "no microphone streams before the operation screen";
  // The next log-in goes out (it is not refused as a session already open).
  Fill(L"10.1.2.3", L"4100", L"op", L"pw");
  ClickLogIn();
  EXPECT_EQ(Status(), CString(L"Logging in."));
  EXPECT_EQ(server_.Next()[0], 0x10);

  // A download that stalls: the title bar's log-out (answered Yes) ends it through the audio
  // server's end report.
  startDownload();
  ui_->QueueAnswer(IDOK);
  ui_->Click(view_->m_hWnd, CPoint(870, 15));
  ui_->Pump();
  ASSERT_EQ(ui_->Shown().size(), 1u);
  EXPECT_EQ(ui_->Shown()[0].text, CString(L"Log out?"));
  EXPECT_EQ(server_.Next(), kMicrophoneStop);
  EXPECT_EQ(server_.Next(), kLogout);
  EndSession(0);  // code 4 of the audio server
  EXPECT_EQ(g_SystemConfig.m_nUnitNumber, 0);
  EXPECT_EQ(view_->m_pProgressDlg, nullptr);
  EXPECT_EQ(view_->m_Network.AwaitedStep(), CNetwork_Wnd::kNoDownload);
  while (!server_.Silent(50)) {
  }

  // The console closes the session: the log-out goes to the audio server first and the
  // console's reason stays on the status line after the audio server's own end report.
  startDownload();
  EndSession(1);
  EXPECT_EQ(server_.Next(), kMicrophoneStop);
  EXPECT_EQ(server_.Next(), kLogout);
  EXPECT_EQ(Status(), CString(L"The console closed the session."));
  EndSession(0);
  EXPECT_EQ(Status(), CString(L"The console closed the session."));
  EXPECT_EQ(g_SystemConfig.m_nUnitNumber, 0);
  EXPECT_TRUE(login_->IsWindowVisible());
  EXPECT_TRUE(view_->m_bLoggedOut);
}

TEST_F(Session, TheDownloadsEndShowsTheOperationScreen) {
  g_SystemConfig.m_strUserID = L"op";
  view_->m_Network.SetLoginID(L"op");
  Report(3);
  g_SystemConfig.m_nRole = 1;  // a manager (the user record's role)
  CProgressDlg* progress = view_->m_pProgressDlg;
  ASSERT_NE(progress, nullptr);
  auto tell = [&](int opcode, int percent) {
    view_->PostMessage(WM_CLIENT_CONFIG_PROGRESS, static_cast<WPARAM>(opcode), percent);
    ui_->Pump();
  };
  tell(0x60, 10);
  EXPECT_EQ(progress->m_strText, CString(L"Zone info receive"));
  tell(0x69, 84);
  EXPECT_EQ(progress->m_strText, CString(L"Volume info receive"));
  EXPECT_EQ(progress->m_nPercent, 84);
  // 84 cells, 4 pixels apart from x = 24.
  EXPECT_EQ(Pixel(progress->m_hWnd, 24 + 4 * 83 + 1, 88), kBarCell);
  EXPECT_EQ(Pixel(progress->m_hWnd, 24 + 4 * 84 + 1, 88), kProgressBack);
  tell(0x6D, 85);  // no text of its own
  tell(0x53, 87);  // outside the range
  EXPECT_EQ(progress->m_nPercent, 84);
  EXPECT_EQ(progress->m_strText, CString(L"Volume info receive"));

  // A zone request whose answer was lost must not block the grid of the next session: the
  // download's end allows the next request, as does every session end.
  g_SystemConfig.m_bRemoteLock = 0;
  g_SystemConfig.m_nPDCount = 1;
  std::copy_n(u"Lobby", 5, reinterpret_cast<char16_t*>(g_SystemConfig.m_PDTable[0]));
  // The console's tuner state, come into the mirror before the operation screen existed.
  g_SystemConfig.m_nTunerValue = 7;
  g_SystemConfig.m_bTunerFlag = 1;
  std::copy_n(u"Jazz", 4, reinterpret_cast<char16_t*>(g_SystemConfig.m_TunerText1));
  std::copy_n(u"87.5", 4, reinterpret_cast<char16_t*>(g_SystemConfig.m_TunerText2));
  tell(0x6F, 99);
  EXPECT_EQ(g_SystemConfig.m_bRemoteLock, 1);
  EXPECT_EQ(view_->m_pProgressDlg, nullptr);
  EXPECT_TRUE(view_->m_bManagerCreated);
  EXPECT_TRUE(view_->m_bLoggedOut);
  ui_->Advance(100);  // timer 7910
  EXPECT_FALSE(view_->m_bLoggedOut);
  EXPECT_TRUE(view_->m_ManagerWnd.IsWindowVisible());
  // The log-in dialog called up over the operation screen (a click on the view beside it) comes
  // up above it and takes its own clicks: its hide key hides it.
  ui_->Click(view_->m_hWnd, CPoint(80, 66));
  ui_->Pump();
  ASSERT_TRUE(login_->IsWindowVisible());
  ui_->Click(login_->m_hWnd, CPoint(273, 165));
  ui_->Pump();
  EXPECT_FALSE(login_->IsWindowVisible());
  // The input strip shows with its faders; the monitor popups hold the downloaded units.
  CManager_Control_Wnd& page = view_->m_ManagerWnd.m_wndControl;
  CDlg_Mon_PD& pd = *view_->m_ManagerWnd.m_wndEtc.m_pMonPD;
  EXPECT_TRUE(page.m_pInput->IsWindowVisible());
  EXPECT_TRUE(page.m_pInput->m_Fader[0].IsWindowVisible());
  EXPECT_FALSE(page.m_pOutput->IsWindowVisible());
  EXPECT_EQ(pd.m_Panels[0].m_bInUse, 1);
  EXPECT_EQ(pd.m_Panels[0].m_strName, CString(L"Lobby"));
  EXPECT_EQ(pd.m_Panels[1].m_bInUse, 0);
  // The tuner panel shows the console's tuner: FM, its texts.
  EXPECT_EQ(page.m_pTuner->m_bFM, 1);
  EXPECT_EQ(page.m_pTuner->m_strText1, CString(L"Jazz"));
  EXPECT_EQ(page.m_pTuner->m_strText2, CString(L"87.5"));
  // The console's lock holds every fader; its release frees them.
  for (BYTE locked : {1, 0}) {
    g_SystemControl.m_bSystemLock = locked;
    view_->PostMessage(WM_CLIENT_SYSTEM_LOCK, locked, 0);
    ui_->Pump();
    EXPECT_EQ(page.m_pInput->m_Fader[3].m_bInputEnabled, !locked);
    EXPECT_EQ(page.m_pOutput->m_Fader[7].m_bInputEnabled, !locked);
    EXPECT_EQ(page.m_pEQ->m_Fader[6].m_bInputEnabled, !locked);
  }
  page.ShowStripOfTab(1);
  pd.ShowWindow(SW_SHOW);

  // The session's end with the operation screen shown hides it, stops the microphone and turns
  // the PC microphone switch off for the next session.
  g_SystemConfig.m_bRemoteLock = 0;
  view_->m_ManagerWnd.m_wndEtc.m_bMic = 1;
  while (!server_.Silent(50)) {
  }
  EndSession(0);
  EXPECT_EQ(server_.Next(), kMicrophoneStop);
  EXPECT_EQ(view_->m_ManagerWnd.m_wndEtc.m_bMic, 0);
  EXPECT_EQ(g_SystemConfig.m_bRemoteLock, 1);
  EXPECT_FALSE(view_->m_ManagerWnd.IsWindowVisible());
  EXPECT_TRUE(view_->m_bLoggedOut);
  EXPECT_TRUE(login_->IsWindowVisible());
  // The strips as at the first download (shown when the screen is), the popups hidden.
  auto shown = [](CWnd& w) { return (w.GetStyle() & WS_VISIBLE) != 0; };
  EXPECT_TRUE(shown(*page.m_pInput));
  EXPECT_TRUE(shown(page.m_pInput->m_Fader[0]));
  EXPECT_FALSE(shown(*page.m_pOutput));
  EXPECT_FALSE(shown(page.m_pOutput->m_Fader[0]));
  EXPECT_FALSE(pd.IsWindowVisible());
}

// The control page keeps its tab from one session to the next: a log-in while the device tab is
// shown draws the device panels with no level fader over them, and the strips come back with
// their tabs.
TEST_F(Session, ALogInOnTheDeviceTabShowsTheDevicePanelsWithoutFaders) {
  constexpr COLORREF kCdBack = RGB(180, 20, 140);
  const fs::path cdBack = dir_ / "Monitor_img" / "CDP_bk.bmp";
  ASSERT_TRUE(kgdi::WriteBmpFile(kgdi::Surface(319, 65, kgdi::ToPixel(kCdBack)), cdBack.string()));
  ASSERT_TRUE(g_ImgContainer.m_Bmp_CDP_bk->LoadFile(cdBack.wstring().c_str()));
  g_SystemConfig.m_nRole = 1;
  auto logIn = [&] {
    Report(3);
    view_->PostMessage(WM_CLIENT_CONFIG_PROGRESS, 0x6F, 99);
    ui_->Pump();
    ui_->Advance(100);  // timer 7910 shows the screen
    ASSERT_TRUE(view_->m_ManagerWnd.IsWindowVisible());
  };
  logIn();
  CManager_Control_Wnd& page = view_->m_ManagerWnd.m_wndControl;
  ui_->Click(page.m_hWnd, CPoint(57 + 78 * 3, 50));  // the device tab
  ui_->Pump();
  ASSERT_EQ(page.m_nTab, 3);
  EndSession(0);
  logIn();
  ui_->Pump();
  // Input fader 0 sits inside the CD player panel's rectangle.
  CImgScrollBar& fader = page.m_pInput->m_Fader[0];
  EXPECT_FALSE(page.m_pInput->IsWindowVisible());
  EXPECT_FALSE(fader.IsWindowVisible());
  EXPECT_TRUE(page.m_pCD->IsWindowVisible());
  CRect faderRect, cdRect, both;
  fader.GetWindowRect(&faderRect);
  page.m_pCD->GetWindowRect(&cdRect);
  ASSERT_TRUE(both.IntersectRect(faderRect, cdRect));
  view_->m_ManagerWnd.ScreenToClient(&both);
  for (CPoint p : {both.TopLeft() + CPoint(2, 2), both.CenterPoint(), both.BottomRight() - CPoint(2, 2)})
    EXPECT_EQ(Pixel(view_->m_ManagerWnd.m_hWnd, p.x, p.y), kCdBack) << p.x << "," << p.y;
  // The input tab after the log-in brings the input strip with its faders.
  ui_->Click(page.m_hWnd, CPoint(57, 50));
  ui_->Pump();
  EXPECT_TRUE(page.m_pInput->IsWindowVisible());
  EXPECT_TRUE(fader.IsWindowVisible());
  EXPECT_FALSE(page.m_pCD->IsWindowVisible());
}

// What roles 2 (user) and 3 (guest) may do on the operation screen, session after session: zones
// of the user's own output only (a zone without an output is none of them), text 16 for any
// source button a user may not use, and every level fader held after the console's unlock.
TEST_F(Session, RolesTwoAndThreeKeepTheirRulesOnTheOperationScreen) {
  CSystemConfig& sc = g_SystemConfig;
  sc.m_nZoneCount = 3;
  const BYTE outputs[] = {0, 255, 1};  // zone 1 has no output
  for (int z = 0; z < 3; ++z) {
    sc.m_ZoneTable[z][2] = outputs[z];
    sc.m_ZoneTable[z][3] = static_cast<BYTE>(z);
  }
  for (int i = 0; i < 10; ++i) {
    sc.m_Sources[i] = _client_source{};
    sc.m_Sources[i].m_bUsed = i < 3 ? 1 : 0;  // source 6 is not configured
  }
  struct Case {
    int role;
    std::vector<int> selectable;      // of zones 0..2, by a click on their cells
    std::vector<std::wstring> shown;  // by a click on source button 6
    bool fadersAfterUnlock;
  } cases[] = {{1, {0, 1, 2}, {}, true},
               {ROLE_USER, {0}, {L"Not your source."}, false},
               {ROLE_GUEST, {}, {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    Report(3);
    sc.m_nRole = c.role;
    sc.m_nUserOutput = 0;
    sc.m_nUserSource = 0;
    view_->PostMessage(WM_CLIENT_CONFIG_PROGRESS, 0x6F, 99);
    ui_->Pump();
    ui_->Advance(100);  // timer 7910 shows the screen
    ASSERT_TRUE(view_->m_ManagerWnd.IsWindowVisible());
    CManager_Group_Wnd& grid = view_->m_ManagerWnd.m_wndGroup;
    std::vector<int> selected;
    for (int z = 0; z < 3; ++z) {
      ui_->Click(grid.m_hWnd, CPoint(156 + 91 * z + 45, 43 + 20));
      ui_->Pump();
      if (sc.m_Zones[z].m_bSelected) selected.push_back(z);
      sc.m_Zones[z].m_bSelected = 0;
    }
    EXPECT_EQ(selected, c.selectable);
    ui_->ClearShown();
    ui_->Click(view_->m_ManagerWnd.m_wndSource.m_hWnd, CPoint(140 + 74 * 6, 60));
    ui_->Pump();
    std::vector<std::wstring> shown;
    for (const ktest::ModalRecord& r : ui_->Shown()) shown.emplace_back(r.text.GetString());
    EXPECT_EQ(shown, c.shown);
    // The console locks and unlocks.
    CManager_Control_Wnd& page = view_->m_ManagerWnd.m_wndControl;
    for (BYTE locked : {1, 0}) {
      g_SystemControl.m_bSystemLock = locked;
      view_->PostMessage(WM_CLIENT_SYSTEM_LOCK, locked, 0);
      ui_->Pump();
    }
    EXPECT_EQ(page.m_pInput->m_Fader[3].m_bInputEnabled, c.fadersAfterUnlock);
    EXPECT_EQ(page.m_pOutput->m_Fader[7].m_bInputEnabled, c.fadersAfterUnlock);
    EXPECT_EQ(page.m_pEQ->m_Fader[6].m_bInputEnabled, c.fadersAfterUnlock);
    EndSession(0);
    while (!server_.Silent(50)) {
    }
  }
}

}  // namespace
