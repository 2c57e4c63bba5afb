#pragma once
// What the environment screen's tests share: a program folder of the test's own with its INI
// files and log folder, the manual clock and the UI driver, a host window for the pages, the
// audio server's end of the local link, a stand-in for the administrator's log-in prompt, and
// reading back the files, boxes and log entries the pages wrote.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/Environmont_idpwd_Wnd.h"
#include "platform/base/codepage.h"
#include "console/shell/tests/fake_server.h"
#include "platform/net/socket.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/ui.h"
#include "platform/ui/uihost.h"

namespace envtest {

using Bytes = std::vector<BYTE>;

inline SYSTEMTIME Day(int year, int month, int day, int hour = 10) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  return t;
}

inline CString W(const std::string& utf8) { return CString(kbase::Utf8ToWide(utf8)); }

using shelltest::FakeServer;

// The two requests the pages send, as the link's wire format defines them.
inline Bytes OpenSerialPort(BYTE port) {
  Bytes d(9, 0);
  d[0] = 0x23;
  d[7] = 1;
  d[8] = port;
  return d;
}
inline Bytes UserListReload() {
  Bytes d(12, 0);
  d[0] = 0xA0;
  d[7] = 2;
  d[8] = 3;
  d[9] = 'E';
  return d;
}

class EnvTest : public ::testing::Test {
 protected:
  EnvTest() : clock_(Day(2024, 3, 31)) {}

  void SetUp() override {
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    std::wcsncpy(g_szAppPath, kbase::Utf8ToWide(dir_.str()).c_str(), MAX_PATH - 1);
    std::filesystem::create_directories(dir_.path() / "INI");
    std::filesystem::create_directories(dir_.path() / "Log");
    for (int id : {0, 1, 3, 22}) g_INIManager.SetFilePath(id, IniPath(CINIManager::GetFileName(id)));
    std::string language = "[ENG]\n";
    for (int n : {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 57, 124, 125, 126, 127, 129, 144,
                  145, 190, 191, 192, 196})
      language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);

    auto& gc = g_GrolbalControl;
    gc.m_bEnglish = 1;
    gc.m_bDebugOutput = 0;
    gc.m_bRemoteServer = 0;
    auto& sc = g_SystemConfig;
    for (auto& s : sc.m_Sources) s = _source_info{};
    SetSource(1, L"Mic");
    SetSource(2, L"CD");
    SetSource(4, L"Tuner");
    sc.m_bMessageSet = 1;
    sc.m_nLumoFaultCount = 3;
    sc.m_nLumoFaultCheckTime = 20;

    ASSERT_TRUE(host_.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0));
    ASSERT_TRUE(server_.ok());
    net_ = std::make_unique<CNetwork_Wnd>();
    net_->m_strServerAddress = L"127.0.0.1";
    net_->CreateSocket();
    SetAccountLoginPrompt([this] {
      ++logins_;
      return loginAnswer_;
    });
    {
      CSingleLock lock(&g_EventLog.m_Lock, TRUE);
      eventMark_ = g_EventLog.m_arEventText.GetSize();
      g_EventLog.m_nLastNotified = eventMark_ - 1;
    }
  }

  void TearDown() override {
    SetAccountLoginPrompt(nullptr);
    {
      CSingleLock lock(&g_EventLog.m_Lock, TRUE);
      g_EventLog.m_hWndViewer = nullptr;
    }
    host_.DestroyWindow();
    ui_->Pump();
    net_.reset();
    ui_.reset();
    ksys::SetClock(nullptr);
    for (int id : {0, 1, 3, 22}) g_INIManager.SetFilePath(id, CString());
    kprofile::FlushCache();
    g_szAppPath[0] = 0;
    std::filesystem::current_path(previousDir_);
  }

  static void SetSource(int n, const wchar_t* name) {
    _source_info& s = g_SystemConfig.m_Sources[n - 1];
    s.bUse = 1;
    std::wcsncpy(s.szName, name, 19);
  }

  CString IniPath(const wchar_t* name) const {
    CString path;
    path.Format(L"%s\\INI\\%s.QXF", W(dir_.str()), CString(name));
    return path;
  }
  // An INI file of the folder INI, UTF-16LE with its mark, from UTF-8 lines ended by "\n".
  void WriteIni(const std::string& name, const std::string& text) {
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    ktest::WriteFile(dir_ / "INI" / (name + ".QXF"), ktest::Utf16Le(crlf));
    kprofile::FlushCache();
  }
  // A key of an INI file as it is on disk now; "<none>" when missing.
  CString Ini(const std::string& name, const wchar_t* section, const wchar_t* key) {
    kprofile::FlushCache();
    wchar_t buf[1024] = {};
    GetPrivateProfileStringW(section, key, L"<none>", buf, 1024, IniPath(W(name)));
    return CString(buf);
  }

  // What the modal boxes showed since the last call, in order.
  std::vector<CString> Boxes() {
    std::vector<CString> texts;
    for (const ktest::ModalRecord& r : ui_->Shown()) texts.push_back(r.text);
    ui_->ClearShown();
    return texts;
  }
  // Operation-log messages written since the test started.
  std::vector<CString> Logged() {
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    std::vector<CString> out;
    for (int i = eventMark_; i < g_EventLog.m_arEventText.GetSize(); ++i) out.push_back(g_EventLog.m_arEventText[i]);
    return out;
  }
  bool WasLogged(const CString& message) {
    for (const CString& m : Logged())
      if (m == message) return true;
    return false;
  }

  void Click(CWnd& wnd, int x, int y) { ui_->Click(wnd.GetSafeHwnd(), CPoint(x, y)); }
  void TypeInto(CWnd* edit, const CString& text) {
    edit->SetWindowText(L"");
    ui_->Click(edit->GetSafeHwnd());
    ui_->Type(text);
  }

  ksys::ManualClock clock_;
  ktest::TempDir dir_;
  std::filesystem::path previousDir_;
  std::unique_ptr<ktest::UiDriver> ui_;
  CWnd host_;
  FakeServer server_;
  std::unique_ptr<CNetwork_Wnd> net_;
  int logins_ = 0;
  INT_PTR loginAnswer_ = IDOK;
  int eventMark_ = 0;
};

}  // namespace envtest
