#pragma once
// What the control page's tests share: the operation screen of the operation tests with its
// control page, the link's send socket towards a stand-in audio server (the link runs no threads:
// every controller frame stays in the queue, where the test reads it whole, and the remote
// clients' notices arrive at the stand-in), the kept levels written to Device_Cfg before the page
// is made, and a person's drag of a fader's thumb to a position.
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/accounts/Accounts.h"
#include "console/config/KeptLevels.h"
#include "common/wire/LinkFrame.h"
#include "console/link/tests/command_fixture.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/tests/fake_server.h"

namespace ctrltest {

using Bytes = std::vector<BYTE>;
using klinktest::Write;

class ControlPageTest : public optest::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    consoletest::WriteIni(app_, "Language.QXF",
                          "[ENG]\n3=The console is locked.\n4=Log in first.\n41=The EP input cannot go lower.\n"
                          "42=No controller\n");
    kprofile::FlushCache();
    g_GrolbalControl.m_CurrentUser.role = ROLE_ADMIN;
    g_GrolbalControl.m_bRemoteServer = 0;
    g_GrolbalControl.m_bRemoteEqActive = 0;
    for (auto& level : g_SystemConfig.m_nInputLevel) level = 0;
    for (auto& level : g_SystemConfig.m_nOutputLevel) level = 0;
  }
  void TearDown() override {
    g_SystemConfig.m_OnAirList.RemoveAll();
    g_GrolbalControl.m_bRemoteServer = 0;
    g_GrolbalControl.m_CurrentUser.role = ROLE_ADMIN;
    OperationTest::TearDown();
  }

  // Device_Cfg as the page finds it at start (narrow text; the profile layer reads both forms).
  void DeviceFile(const std::string& text) {
    consoletest::WriteIni(app_, "Device_Cfg.QXF", text);
    kprofile::FlushCache();
  }
  // The screen with its page, linked to the stand-in audio server, remote clients listening.
  CManager_Control_Wnd& Page(bool clients = true) {
    EXPECT_TRUE(server_.ok());
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
    if (clients) {
      g_GrolbalControl.m_bRemoteServer = 1;
      g_SystemConfig.m_OnAirList.RemoveAll();
      g_SystemConfig.m_OnAirList.Add(_connect_info{});
    }
    Screen();
    CManager_Control_Wnd& page = screen_->m_wndControl;
    page.m_pInput->ShowPage(0);  // as the main view does when it shows the screen
    return page;
  }
  CManager_Control_Wnd& Ctl() { return screen_->m_wndControl; }
  CInput_Control& Strips() { return *Ctl().m_pInput; }
  COutput_Control& Outputs() { return *Ctl().m_pOutput; }
  COutputEQ_Control& Eq() { return *Ctl().m_pEQ; }

  // The controller frames queued since the last call, whole.
  std::vector<Bytes> Sent() {
    std::vector<Bytes> out;
    Bytes buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (net_.m_pQueue && net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      out.emplace_back(buf.begin(), buf.begin() + length);
    return out;
  }
  BYTE Seq() const { return net_.m_nFrameSeq; }
  // The notices the remote clients got since the last call: opcode and payload.
  std::vector<Bytes> Notices() {
    std::vector<Bytes> out;
    for (const Bytes& d : server_.Drain(30))
      if (d.size() >= 12 && d[0] == FRAME_REMOTE) {
        Bytes n{d[8]};
        n.insert(n.end(), d.begin() + 12, d.end());
        out.push_back(n);
      }
    return out;
  }

  // A person drags the fader's thumb to the position, in `steps` mouse moves, and lets go.
  void DragTo(CImgScrollBar& fader, int position, int steps = 3) {
    const CPoint from = ktest::UiDriver::ToScreen(fader.m_hWnd, fader.m_rcThumb.CenterPoint());
    const int travel = fader.m_nThumbTopMax - fader.m_nThumbTopMin;
    const int top = fader.m_nThumbTopMin + (position * travel + fader.m_nMax - 1) / fader.m_nMax;
    ui_->Drag(from, CPoint(from.x, from.y + top - fader.m_rcThumb.top), steps);
  }

  shelltest::FakeServer server_;
};

// One source-device key as the link carries it (25 bytes), written from the datagram's
// definition: local-link header, frame 'Z' 0x91 0x00 'w', payload length 8 (low byte first),
// command 0x25, sequence, port, 0xFE 0x03, class, key, key sum, frame sum of bytes 9..21, 0x95, 0.
inline Bytes KeyFrame(BYTE seq, BYTE port, BYTE cls, BYTE key) {
  Bytes d{0x20, 0, 0, 0, 0, 0, 0, 0x10, 0x5A, 0x91, 0x00, 0x77, 8, 0, 0x25, seq, port, 0xFE, 0x03, cls, key,
          static_cast<BYTE>(cls + key + 1)};
  unsigned sum = 0;
  for (std::size_t i = 9; i < d.size(); ++i) sum += d[i];
  d.push_back(static_cast<BYTE>(sum));
  d.push_back(0x95);
  d.push_back(0x00);
  return d;
}
struct Key {
  BYTE port, cls, key;
};
// The frames of keys queued one after another from sequence byte `seq` on.
inline std::vector<Bytes> Keys(BYTE seq, const std::vector<Key>& keys) {
  std::vector<Bytes> out;
  for (const Key& k : keys) out.push_back(KeyFrame(seq++, k.port, k.cls, k.key));
  return out;
}
// Source slot i (0-based) in use with a type, a Port 1..4 and a name.
inline void Source(int i, int type, int port, const wchar_t* name) {
  _source_info& s = g_SystemConfig.m_Sources[i];
  s.bUse = 1;
  s.nType = type;
  s.nPort = port;
  std::wcsncpy(s.szName, name, 19);
}

// The 51 volume steps' device codes of the indexes the tests use.
inline BYTE LevelCode(int index) {
  switch (index) {
    case 0: return 161;
    case 5: return 122;
    case 6: return 114;
    case 10: return 86;
    case 20: return 40;
    case 25: return 30;
    case 30: return 20;
    case 40: return 10;
    case 45: return 5;
    case 50: return 0;
    default: ADD_FAILURE() << "no code written down for index " << index; return 0;
  }
}

}  // namespace ctrltest
