// The on-air list: rows from the client list, selection, the stop asked about and handed to the
// owner (whose disconnect request names exactly that user), the emptied list told to the view,
// and the keys: Esc closes it as a cancel, Enter does not close it; the receiver replacing the list
// while the dialog reads it.
#include <atomic>
#include <thread>

#include "console/operation/ConnectDlg.h"
#include "platform/base/codepage.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/Dlg_StopOnAir.h"
#include "console/shell/tests/fake_server.h"

namespace {

using namespace optest;

// The main view as the list sees it: it records the messages and, for a stop request, asks the
// audio server to end that user's sessions as the view does.
class COwner : public CWnd {
 public:
  CNetwork_Wnd* net = nullptr;
  std::vector<UINT> got;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_STOP_ONAIR_REQUEST || message == WM_NET_CONNECT_LIST) got.push_back(message);
    if (message == WM_STOP_ONAIR_REQUEST && net) net->SendClientDisconnect();
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class OnAirList : public OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    consoletest::WriteIni(app_, "Language.QXF", "[ENG]\n6=Stop this client?\n");
    kprofile::FlushCache();
    ASSERT_TRUE(server_.ok());
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
    owner_.net = &net_;
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"view", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    g_SystemConfig.g_hWndView = owner_.m_hWnd;
    g_SystemConfig.m_OnAirList.RemoveAll();
    g_GrolbalControl.m_StopOnAirRequest = _connect_info{};
  }
  void TearDown() override {
    g_SystemConfig.g_hWndView = nullptr;
    g_SystemConfig.m_OnAirList.RemoveAll();
    owner_.DestroyWindow();
    OperationTest::TearDown();
  }
  static void Client(int n, const wchar_t* address, const wchar_t* id) {
    _connect_info c{};
    c.nClient = n;
    std::wcscpy(c.szAddress, address);
    std::wcscpy(c.szUserID, id);
    g_SystemConfig.m_OnAirList.Add(c);
  }
  // Runs the list; `drive` acts on it while it is open; question answers come from `answers`.
  INT_PTR Run(CConnectDlg& dlg, std::function<void(CConnectDlg&)> drive) {
    dlg.m_hWndOwner = owner_.m_hWnd;
    ui_->OnModal([&](const kui::ModalInfo& info) {
      if (info.dialog == &dlg) {
        drive(dlg);
        return ktest::UiDriver::kLetRun;
      }
      questions_.push_back(kbase::WideToUtf8(static_cast<const wchar_t*>(info.text)));
      const int answer = answers_.empty() ? IDCANCEL : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    });
    return dlg.DoModal();
  }
  void ClickRow(CConnectDlg& d, int r) { ui_->Click(d.m_hWnd, d.m_rcRow[r].CenterPoint()); }
  void Stop(CConnectDlg& d) { ui_->Click(d.m_hWnd, d.m_rcStop.CenterPoint()); }
  void Ok(CConnectDlg& d) { ui_->Click(d.m_hWnd, d.m_rcOk.CenterPoint()); }

  shelltest::FakeServer server_;
  COwner owner_;
  std::vector<std::string> questions_;
  std::vector<int> answers_;
};

TEST_F(OnAirList, AStopEndsExactlyTheChosenUsersSessions) {
  Client(1, L"10.0.0.5", L"kim");
  Client(2, L"10.0.0.6", L"lee");
  Client(3, L"10.0.0.7", L"kimberly");
  server_.Drain(10);
  CConnectDlg dlg;
  Run(dlg, [&](CConnectDlg& d) {
    ClickRow(d, 5);  // no client there
    EXPECT_EQ(d.m_nSelRow, -1);
    Stop(d);
    EXPECT_TRUE(questions_.empty()) << "nothing selected, nothing asked";
    ClickRow(d, 0);
    EXPECT_EQ(d.m_nSelRow, 0);
    // Answered No: nothing changes.
    answers_ = {IDCANCEL};
    Stop(d);
    EXPECT_EQ(g_SystemConfig.m_OnAirList.GetSize(), 3);
    EXPECT_TRUE(owner_.got.empty());
    // Yes: the entry leaves the list and the owner is told; the list stays open.
    answers_ = {IDOK};
    Stop(d);
    EXPECT_EQ(d.m_nSelRow, -1);
    ui_->Key(VK_RETURN);
    EXPECT_TRUE(::IsWindow(d.m_hWnd)) << "Enter does not close the list";
    Ok(d);
  });
  EXPECT_EQ(questions_, (std::vector<std::string>{"[10.0.0.5]kim\nStop this client?", "[10.0.0.5]kim\nStop this client?"}));
  ASSERT_EQ(g_SystemConfig.m_OnAirList.GetSize(), 2);
  EXPECT_EQ(CString(g_SystemConfig.m_OnAirList[0].szUserID), CString(L"lee"));
  EXPECT_EQ(CString(g_GrolbalControl.m_StopOnAirRequest.szUserID), CString(L"kim"));
  EXPECT_EQ(owner_.got, (std::vector<UINT>{WM_STOP_ONAIR_REQUEST}));
  // The request to the audio server: the client-list frame, kind 2, the ID "kim" alone.
  auto sent = server_.Drain();
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<BYTE> expected = {0x00, 1, 0, 0, 0, 0, 0, 9, 2, 0, 6, 'k', 0, 'i', 0, 'm', 0, 0, 0};
  std::vector<BYTE> got = sent[0];
  got[0] = 0;  // the frame kind is the link's
  EXPECT_EQ(got, expected);
}

TEST_F(OnAirList, EscClosesTheListAsACancelAndStopsNothing) {
  Client(1, L"10.0.0.5", L"kim");
  CConnectDlg dlg;
  EXPECT_EQ(Run(dlg,
                [&](CConnectDlg& d) {
                  ClickRow(d, 0);
                  ui_->Key(VK_ESCAPE);
                  if (::IsWindowVisible(d.m_hWnd)) Ok(d);  // still open: end it, as the OK it is not
                }),
            IDCANCEL);
  EXPECT_TRUE(questions_.empty());
  EXPECT_TRUE(owner_.got.empty());
  EXPECT_EQ(g_SystemConfig.m_OnAirList.GetSize(), 1);
}

TEST_F(OnAirList, StoppingTheLastClientTellsTheViewTheListIsEmpty) {
  Client(4, L"10.0.0.9", L"park");
  CConnectDlg dlg;
  Run(dlg, [&](CConnectDlg& d) {
    ClickRow(d, 0);
    // A repaint does not show the selection, but the stop still acts on it.
    d.Invalidate();
    ui_->Pump();
    answers_ = {IDOK};
    Stop(d);
    Ok(d);
  });
  EXPECT_EQ(g_SystemConfig.m_OnAirList.GetSize(), 0);
  EXPECT_EQ(owner_.got, (std::vector<UINT>{WM_STOP_ONAIR_REQUEST, WM_NET_CONNECT_LIST}));
}

TEST_F(OnAirList, ASelectionGoneFromTheListStopsNothing) {
  Client(1, L"10.0.0.5", L"kim");
  Client(2, L"10.0.0.6", L"lee");
  CConnectDlg dlg;
  Run(dlg, [&](CConnectDlg& d) {
    ClickRow(d, 1);
    g_SystemConfig.m_OnAirList.RemoveAt(1);  // a new client list arrived
    answers_ = {IDOK};
    Stop(d);
    Ok(d);
  });
  EXPECT_TRUE(questions_.empty());
  EXPECT_TRUE(owner_.got.empty());
  EXPECT_EQ(g_SystemConfig.m_OnAirList.GetSize(), 1);
}

// The link's receiver replaces the list with each client list of the audio server while the
// dialog draws rows, selects them and stops clients on the interface thread: both sides take the
// list's lock, and the dialog never meets a half-replaced list.
TEST_F(OnAirList, TheReceiverReplacesTheListWhileTheDialogReadsAndEditsIt) {
  auto reply = [](std::initializer_list<std::pair<int, const wchar_t*>> clients) {
    std::vector<BYTE> d(9, 0);
    d[0] = FRAME_CLIENT_LIST;
    auto text = [&d](const std::wstring& t) {
      const std::vector<std::uint8_t> b = kbase::WideToUtf16Le(t);
      d.push_back(static_cast<BYTE>(b.size() >> 8));
      d.push_back(static_cast<BYTE>(b.size()));
      d.insert(d.end(), b.begin(), b.end());
    };
    for (auto [n, id] : clients) {
      d.push_back(static_cast<BYTE>(n));
      text(id);
      text(L"10.0.0." + std::to_wstring(n));
    }
    return d;
  };
  const std::vector<BYTE> lists[2] = {reply({{1, L"kim"}, {2, L"lee"}, {3, L"park"}}), reply({{2, L"lee"}})};
  std::atomic<bool> stop{false}, done{false};
  std::thread receiver([&] {
    for (int i = 0; !stop; ++i) net_.OnDatagram(lists[i % 2].data(), static_cast<int>(lists[i % 2].size()));
    done = true;
  });
  CConnectDlg dlg;
  Run(dlg, [&](CConnectDlg& d) {
    for (int i = 0; i < 150; ++i) {
      ClickRow(d, i % 3);
      d.Invalidate();
      ui_->Pump();
      answers_ = {IDOK};
      Stop(d);
    }
    stop = true;
    while (!done) ui_->Pump();
    Ok(d);
  });
  receiver.join();
  CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
  EXPECT_LE(g_SystemConfig.m_OnAirList.GetSize(), 3);
}

}  // namespace
