#pragma once
// What the main view's tests share: a program folder of the test's own with the administrator's
// account (a hashed password), the installation's default password, operator texts; a stand-in
// main frame that notes what it is asked to do; the audio server's end of the local link; the
// manual clock (or the real one) with the UI driver; a main view made as the frame makes it; and
// an operator who answers the log-in prompt, the close question and every other box.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/accounts/Accounts.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/config/messages.h"
#include "console/shell/Dlg_StopOnAir.h"
#include "console/shell/Dlg_Version.h"
#include "console/shell/LoginDlg.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/MyVemo_MultiView.h"
#include "console/shell/tests/console_fixture.h"
#include "platform/audio/audio.h"
#include "platform/audio/output.h"
#include "platform/base/bytes.h"
#include "console/shell/tests/fake_server.h"
#include "platform/net/socket.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/pictureex.h"
#include "platform/ui/uihost.h"

namespace viewtest {

using Bytes = std::vector<BYTE>;
constexpr const char* kAdminPassword = "Sunrise-42";
constexpr const char* kDefaultPassword = "zelqu";

inline CString W(const std::string& utf8) { return CString(kbase::Utf8ToWide(utf8)); }

// A window that notes the messages it is asked to handle, in one order shared with others.
class CNotingWnd : public CWnd {
 public:
  std::vector<std::pair<CString, UINT>>* order = nullptr;
  CString name;
  std::vector<UINT> got;
  bool Got(UINT msg) const {
    for (UINT m : got)
      if (m == msg) return true;
    return false;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE || message == WM_NCLBUTTONDOWN || message >= WM_USER) {
      got.push_back(message);
      if (order) order->emplace_back(name, message);
      if (message != WM_CLOSE) return 0;  // no caption drag, no private handling
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

using shelltest::FakeServer;

// Controller frames the link sent (FRAME_SERIAL_WRITE, the frame from byte 8): the command byte
// of each; and the link's requests to the audio server by their kind byte.
inline std::vector<int> Commands(const std::vector<Bytes>& datagrams) {
  std::vector<int> out;
  for (const Bytes& d : datagrams)
    if (d.size() > 14 && d[0] == 0x20) out.push_back(d[14]);
  return out;
}

// A 16-bit PCM WAV of `frames` stereo frames at 44.1 kHz, every sample at `level`.
inline void WriteBeep(const std::filesystem::path& p, std::size_t frames, float level) {
  kbase::ByteWriter w;
  const auto bytes = static_cast<std::uint32_t>(frames * 4);
  w.Bytes("RIFF", 4);
  w.Le32(36 + bytes);
  w.Bytes("WAVEfmt ", 8);
  w.Le32(16);
  w.Le16(1);
  w.Le16(2);
  w.Le32(44100);
  w.Le32(44100 * 4);
  w.Le16(4);
  w.Le16(16);
  w.Bytes("data", 4);
  w.Le32(bytes);
  const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(level * 32767)));
  for (std::size_t i = 0; i < frames * 2; ++i) w.Le16(sample);
  ktest::WriteFile(p, w.Data());
}

// Frames of a recording (left/right pairs) that are not silent.
inline std::size_t Sounding(const std::vector<float>& rec) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < rec.size(); i += 2)
    if (std::fabs(rec[i]) > 1e-4f || std::fabs(rec[i + 1]) > 1e-4f) ++n;
  return n;
}

// Sends the players' sound to the recording sink, pulled by hand, while it lives.
class RecordingSink {
 public:
  RecordingSink() {
    ::setenv("KELDRA_AUDIO_SINK", "record", 1);
    ::unsetenv("KELDRA_AUDIO_RECORD_SPEED");
    kaudio::ReselectSink();
  }
  ~RecordingSink() {
    kaudio::ReselectSink();
    ::unsetenv("KELDRA_AUDIO_SINK");
  }
};

class CTestView : public CMyVemo_MultiView {
 public:
  CTestView() = default;
  using CMyVemo_MultiView::Screen;
};

class MainViewTest : public ::testing::Test {
 protected:
  // The manual clock or the real one; the audio server's end of the local link, or none (a test
  // that puts another audio server there).
  explicit MainViewTest(bool manualClock = true, bool fakeServer = true)
      : manual_(manualClock), fakeServer_(fakeServer) {}

  void SetUp() override {
    KeepEveryLogEntry(true);
    if (manual_) ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(manual_ ? &clock_ : nullptr);
    ui_->OnModal([this](const kui::ModalInfo& info) { return Answer(info); });
    if (fakeServer_) {
      server_ = std::make_unique<FakeServer>();
      ASSERT_TRUE(server_->ok());
    }
    CMyVemo_MultiView::RegisterConfigFiles();
    consoletest::WriteIni(app_, "System_Cfg.QXF",
                          std::string("[ETC]\nName=Harbour Hall\nDEFAULT PASSWORD=") + kDefaultPassword + "\n");
    std::string language = "[Lan]\nType=ENG\n[ENG]\n";
    for (int n : {1, 2, 3, 4, 33, 34, 105, 139, 140, 141})
      language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    language += "5=Do you want to close Keldra now?\n[KOR]\n5=K5\n140=K140\n141=K141\n";
    consoletest::WriteIni(app_, "Language.QXF", language);
    WriteAccounts({{"Admin", kAdminPassword}});
    ResetShared();
    frame_.name = L"frame";
    frame_.order = &order_;
    ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0));
    manager_.name = L"operation";
    ASSERT_TRUE(manager_.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    markEvents_ = EventCount();
  }

  void TearDown() override {
    if (view_ && ::IsWindow(viewHwnd_)) ::DestroyWindow(viewHwnd_);
    if (::IsWindow(frame_.m_hWnd)) frame_.DestroyWindow();
    manager_.DestroyWindow();
    kui::PumpUntilIdle();
    g_SystemConfig.g_hWndView = nullptr;
    g_SystemConfig.g_hWndManager = nullptr;
    ui_.reset();
    if (manual_) ksys::SetClock(nullptr);
    kprofile::FlushCache();
    KeepEveryLogEntry(false);
  }
  // While a test runs the operation log keeps every entry in memory: past its limit it would let
  // the oldest quarter go, and every entry after a mark (markEvents_, a position) would move
  // under it, so that counts from the mark would take in entries from before it.
  static void KeepEveryLogEntry(bool keep) {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    g_EventLog.m_nKeptEntries = keep ? INT_MAX : CEventLog::kKeptEntries;
  }

  // Login_Cfg with these accounts (ID, clear password: hashed; "=text": stored as it is).
  void WriteAccounts(const std::vector<std::pair<std::string, std::string>>& accounts) {
    CArray<_listmember> users;
    for (const auto& [id, password] : accounts) {
      _listmember u = {};
      std::wcsncpy(u.id, W(id).GetString(), 63);
      u.role = users.GetSize() == 0 ? ROLE_ADMIN : ROLE_USER;
      if (!password.empty() && password[0] == '=')
        std::wcsncpy(u.pwd, W(password.substr(1)).GetString(), LOGIN_PWD_CHARS - 1);
      else
        EXPECT_TRUE(SetPassword(u, W(password)));
      users.Add(u);
    }
    ASSERT_TRUE(SaveLoginUsers(g_INIManager.GetFilePath(3), users, CString()));
    kprofile::FlushCache();
  }

  // The shared state as a console starts with it.
  static void ResetShared() {
    auto& gc = g_GrolbalControl;
    gc.m_bLocked = 1;
    gc.m_bStartupPending = 1;
    gc.m_bEnglish = 1;
    gc.m_bVersionListing = 0;
    gc.m_bScenarioKeysDiffer = 0;
    gc.m_CurrentUser = _listmember{};
    gc.m_StopOnAirRequest = _connect_info{};
    gc.m_bRemoteServer = 0;
    auto& sc = g_SystemConfig;
    sc.m_bLinkUp = 0;
    sc.m_bMessageSet = 0;
    sc.m_bSchedulePause = 0;
    sc.m_bErrorBeep = 0;
    sc.m_nLumoFaultCount = 1;
    sc.m_nLumoFaultCheckTime = 2;
    for (int u = 0; u < MAX_LUMO; ++u) {
      sc.m_bLumoUsed[u] = 0;
      sc.m_nLumoFaultLeft[u] = 0;
    }
    for (auto& out : sc.m_OutputChannels) out.wState = 0;
    sc.m_Monitoring.bUse[0] = 0;
    sc.m_OnAirList.RemoveAll();
  }

  // A main view made as the frame makes it, without its start-up (in the stand-in frame unless
  // another is given).
  CTestView* NewView(CWnd* frame = nullptr) {
    view_ = new CTestView();
    EXPECT_TRUE(view_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 768), frame ? frame : &frame_,
                              AFX_IDW_PANE_FIRST));
    viewHwnd_ = view_->m_hWnd;
    g_SystemConfig.g_hWndView = view_->m_hWnd;
    return view_;
  }

  // A view without its start-up, with what the start-up gives it for the link's notices: the
  // link's send socket (with its threads, or without: frames then stay in the send queue), the
  // hidden version window and the hidden on-air animation.
  CTestView* LinkedView(bool threads = false, CWnd* frame = nullptr) {
    NewView(frame);
    CNetwork_Wnd& link = view_->g_Network;
    link.m_strServerAddress = L"127.0.0.1";
    link.m_hWndView = viewHwnd_;
    link.CreateSocket();
    if (threads) {
      EXPECT_EQ(link.Connect(), 1);
    }
    view_->m_pVersionDlg = new CDlg_Version();
    view_->m_pVersionDlg->Create(CDlg_Version::IDD, view_);
    view_->m_pVersionDlg->ShowWindow(SW_HIDE);
    view_->m_pVersionDlg->m_pNetwork = &link;
    view_->m_pOnAirAnim = new CPictureEx();
    view_->m_pOnAirAnim->Create(L"", WS_CHILD | WS_VISIBLE, CRect(837, 9, 857, 29), view_, 2405);
    view_->m_pOnAirAnim->ShowWindow(SW_HIDE);
    return view_;
  }
  void CloseView() {
    if (::IsWindow(viewHwnd_)) ::DestroyWindow(viewHwnd_);
    view_ = nullptr;
    ui_->Pump();
  }

  // The whole start-up on the manual clock, ended as when the controller answered and the device
  // control page has sent its start-up commands: the operation screen is shown.
  CTestView* StartedView() {
    NewView();
    view_->OnInitialUpdate();
    ui_->Advance(100);  // progress popup, skin, screens, link
    g_SystemConfig.m_bLinkUp = 1;
    view_->SendMessage(WM_STARTUP_DONE, 0, 0);
    ui_->Advance(100);
    EXPECT_EQ(g_GrolbalControl.m_bStartupPending, 0);
    g_SystemConfig.g_hWndManager = manager_.m_hWnd;  // the operation screen's notices, noted
    ui_->ClearShown();
    return view_;
  }

  // ---- the operator ----
  // Each log-in prompt takes the next entry: the passwords typed one after another, each with
  // Enter; when the prompt is still open after them, its cancel button.
  std::vector<std::vector<std::string>> logins_;
  INT_PTR questionAnswer_ = IDOK;  // the close question: IDOK yes, IDCANCEL no
  std::vector<CString> boxes_;     // texts of the message boxes shown, in order
  int loginPrompts_ = 0;
  std::function<void(const kui::ModalInfo&)> onOther_;  // any other dialog

  int Answer(const kui::ModalInfo& info) {
    if (auto* login = dynamic_cast<CLoginDlg*>(info.dialog)) {
      ++loginPrompts_;
      std::vector<std::string> tries;
      if (!logins_.empty()) {
        tries = logins_.front();
        logins_.erase(logins_.begin());
      }
      for (const std::string& password : tries) {
        login->m_editPassword.SetWindowText(L"");
        ui_->Type(W(password));
        ui_->Key(VK_RETURN);
        if (!::IsWindowVisible(info.hwnd)) return ktest::UiDriver::kLetRun;
      }
      CRect cancel = login->m_pCancelButton->m_rcButton;
      ui_->Click(info.hwnd, cancel.CenterPoint());
      return ktest::UiDriver::kLetRun;
    }
    if (dynamic_cast<CDlg_StopOnAir*>(info.dialog)) return static_cast<int>(questionAnswer_);
    if (dynamic_cast<CMessage_Dlg*>(info.dialog)) boxes_.push_back(info.text);
    if (onOther_) onOther_(info);
    return IDOK;
  }

  // ---- reading back ----
  static int EventCount() {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    return g_EventLog.m_arEventText.GetSize();
  }
  std::vector<CString> Logged() const {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    std::vector<CString> out;
    for (int i = markEvents_; i < g_EventLog.m_arEventText.GetSize(); ++i) out.push_back(g_EventLog.m_arEventText[i]);
    return out;
  }
  int CountLogged(const CString& text) const {
    int n = 0;
    for (const CString& m : Logged())
      if (m == text) ++n;
    return n;
  }
  bool WasLogged(const CString& text) const {
    for (const CString& m : Logged())
      if (m == text) return true;
    return false;
  }
  std::vector<CString> TakeBoxes() {
    std::vector<CString> out;
    out.swap(boxes_);
    return out;
  }

  // The view's client point on the screen (the frame sits at the origin).
  CPoint At(CPoint client) const { return ktest::UiDriver::ToScreen(viewHwnd_, client); }
  CPoint At(const CRect& rc) const { return At(rc.CenterPoint()); }
  CRect ButtonRect(int b) const { return view_->m_pMenuButtons[b]->m_rcButton; }
  void ClickButton(int b) { ui_->Click(At(ButtonRect(b))); }

  bool manual_;
  bool fakeServer_;
  ksys::ManualClock clock_{SYSTEMTIME{2026, 5, 2, 12, 8, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  ktest::TempDir dir_;
  consoletest::ProgramFolder folder_{dir_ / "Keldra"};
  std::filesystem::path app_ = folder_.path();
  std::unique_ptr<FakeServer> server_;
  std::vector<std::pair<CString, UINT>> order_;
  CNotingWnd frame_;
  CNotingWnd manager_;
  CTestView* view_ = nullptr;  // deletes itself with its window
  HWND viewHwnd_ = nullptr;
  int markEvents_ = 0;
};

}  // namespace viewtest
