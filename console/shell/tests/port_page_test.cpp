// The ports page: what it shows of System_Cfg, what its save writes back, the serial-open request
// to the audio server, the run-time "Server" switch, and the mends: a "Parity" of "none" stays
// "none", an unknown "BPS" is written back as read, a stored port outside the list's 1 to 10 is
// kept without any request, and a link port the programs cannot use gives way to the one they do.
#include "console/shell/Environmont_Port_Wnd.h"
#include "console/shell/tests/environment_fixture.h"

namespace envtest {
namespace {

class PortPage : public EnvTest {
 protected:
  void Open() {
    ASSERT_TRUE(page_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(190, 0, 1280, 981), &host_,
                             CEnvironmont_Port_Wnd::kControlId));
    page_.m_pNetwork = net_.get();
    page_.Init();
    page_.m_bPageVisible = 1;
    page_.ShowControls();
    ui_->Pump();
  }
  static CString Shown(const CComboBox& list) {
    CString text;
    if (list.GetCurSel() >= 0) list.GetLBText(list.GetCurSel(), text);
    return text;
  }
  void Save() {
    Click(page_, 200, 580);  // the save button
    ui_->Pump();
  }

  CEnvironmont_Port_Wnd page_;
};

const char* const kOtherSections = "[ETC]\nName=Hall\nLog delete time=2\n";

TEST_F(PortPage, ShowsTheFileAndWritesItBackAsShown) {
  struct Case {
    const char* serial;  // the SERIAL_PORT lines
    const wchar_t *port, *bps, *data, *parity, *stop, *flow;  // as shown
    const wchar_t *savedBps, *savedParity, *savedFlow;
  };
  const Case cases[] = {
      {"Port=4\nBPS=19200\nData=7\nParity=even\nStop=2\nH/W_flow=no\n", L"COM 4", L"19200", L"7", L"even", L"2", L"no",
       L"19200", L"even", L"no"},
      {"Port=1\nBPS=9600\nData=8\nParity=none\nStop=1\nH/W_flow=yes\n", L"COM 1", L"9600", L"8", L"none", L"1", L"yes",
       L"9600", L"none", L"yes"},
      {"Port=10\nBPS=12345\nData=5\nParity=odd\nStop=3\nH/W_flow=maybe\n", L"COM 10", L"", L"8", L"odd", L"2", L"yes",
       L"12345", L"odd", L"yes"},
      {"Port=2\nParity=mark\n", L"COM 2", L"9600", L"8", L"odd", L"1", L"no", L"9600", L"odd", L"no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    WriteIni("System_Cfg", std::string("[NETWORK]\nServer=0\nPort=4200\n[SERIAL_PORT]\n") + c.serial + kOtherSections);
    if (!page_.GetSafeHwnd()) Open();
    page_.LoadSettings();
    EXPECT_EQ(Shown(page_.m_cbComPort), c.port);
    EXPECT_EQ(Shown(page_.m_cbBaudRate), c.bps);
    EXPECT_EQ(Shown(page_.m_cbDataBits), c.data);
    EXPECT_EQ(Shown(page_.m_cbParity), c.parity);
    EXPECT_EQ(Shown(page_.m_cbStopBits), c.stop);
    EXPECT_EQ(Shown(page_.m_cbFlowControl), c.flow);
    EXPECT_FALSE(page_.IsModified());

    Save();
    EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"BPS"), c.savedBps);
    EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"Parity"), c.savedParity);
    EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"H/W_flow"), c.savedFlow);
    EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"Data"), Shown(page_.m_cbDataBits));
    EXPECT_EQ(Ini("System_Cfg", L"NETWORK", L"Server"), L"0");
    EXPECT_EQ(Ini("System_Cfg", L"NETWORK", L"Port"), L"4200");
    // The other owners' keys stay.
    EXPECT_EQ(Ini("System_Cfg", L"ETC", L"Name"), L"Hall");
    EXPECT_EQ(Ini("System_Cfg", L"ETC", L"Log delete time"), L"2");
    EXPECT_TRUE(server_.Drain(50).empty()) << "the port did not change";
  }
}

TEST_F(PortPage, StoredPortOutsideTheListIsKeptAndSendsNothing) {
  WriteIni("System_Cfg", "[SERIAL_PORT]\nPort=15\n");
  Open();
  EXPECT_EQ(page_.m_cbComPort.GetCurSel(), -1);
  EXPECT_EQ(page_.ChosenSerialPort(), 15);
  EXPECT_FALSE(page_.IsModified());
  Save();
  EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"Port"), L"15");
  EXPECT_TRUE(server_.Drain(50).empty());
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T40"});

  // Once the operator picks a port, that port is saved and requested.
  page_.m_cbComPort.SetCurSel(4);
  EXPECT_TRUE(page_.IsModified());
  Save();
  EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"Port"), L"5");
  EXPECT_EQ(server_.Drain(), std::vector<Bytes>{OpenSerialPort(5)});
}

TEST_F(PortPage, ChosenPortAndServerSwitchTakeEffectOnSave) {
  WriteIni("System_Cfg", "[NETWORK]\nServer=1\nServer_ID=10.9.9.9\nPort=4100\nExtra=1\n[SERIAL_PORT]\nPort=3\n");
  Open();
  EXPECT_EQ(page_.m_bServer, 1);
  // The operator drops the port list and moves two entries down: COM 5.
  ui_->Click(page_.m_cbComPort.GetSafeHwnd());
  ui_->Key(VK_DOWN);
  ui_->Key(VK_DOWN);
  ui_->Key(VK_RETURN);
  Click(page_, 140, 150);  // "Server" off
  EXPECT_EQ(page_.m_bServer, 0);
  EXPECT_FALSE(page_.m_pServerIdEdit->IsWindowEnabled());
  EXPECT_TRUE(page_.IsModified());
  g_GrolbalControl.m_bRemoteServer = 1;

  Save();
  EXPECT_EQ(server_.Drain(), std::vector<Bytes>{OpenSerialPort(5)});
  EXPECT_EQ(g_GrolbalControl.m_bRemoteServer, 0);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T40"});
  EXPECT_TRUE(WasLogged(L"Port Environmont Save!"));
  EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"Port"), L"5");
  EXPECT_EQ(Ini("System_Cfg", L"NETWORK", L"Server"), L"0");
  CString address;
  page_.m_pServerIdEdit->GetWindowText(address);
  EXPECT_EQ(Ini("System_Cfg", L"NETWORK", L"Server_ID"), address) << "the PC's address, not the file's";
  EXPECT_EQ(Ini("System_Cfg", L"NETWORK", L"Extra"), L"<none>") << "the section is written anew";
  EXPECT_FALSE(page_.IsModified());

  // A second save without a change asks for nothing.
  Save();
  EXPECT_TRUE(server_.Drain(50).empty());
}

TEST_F(PortPage, FailedWriteSaysNothingAndChangesNothing) {
  WriteIni("System_Cfg", "[SERIAL_PORT]\nPort=3\n");
  Open();
  page_.m_cbComPort.SetCurSel(6);
  g_INIManager.SetFilePath(0, W((dir_ / "missing" / "System_Cfg.QXF").string()));
  Save();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(server_.Drain(50).empty());
  EXPECT_TRUE(WasLogged(L"Port Environmont Save failed!"));
  EXPECT_EQ(page_.m_nSerialPort, 3);
}

// The console takes the link port and the port + 1, the audio server the port + 2 and + 3: a
// stored port that puts any of them outside 1..65535 is not used by either program, which take
// 4100. The page, whose port field cannot be edited, shows and saves that port with a log line,
// and the serial port and the "Server" switch save as chosen.
TEST_F(PortPage, AStoredLinkPortWithoutRoomForItsDerivedPortsGivesWayToThePortInUse) {
  struct Case {
    const char* port;
    const wchar_t* used;
  };
  for (const Case& c : {Case{"65532", L"65532"}, Case{"1", L"1"}, Case{"65533", L"4100"}, Case{"65534", L"4100"},
                        Case{"65536", L"4100"}, Case{"99999", L"4100"}, Case{"0", L"4100"}, Case{"-5", L"4100"}}) {
    SCOPED_TRACE(c.port);
    const std::string file = std::string("[NETWORK]\nServer=1\nPort=") + c.port + "\n[SERIAL_PORT]\nPort=3\n";
    WriteIni("System_Cfg", file);
    if (!page_.GetSafeHwnd()) Open();
    const int from = g_EventLog.m_arDebugText.GetSize();
    page_.LoadSettings();
    int said = 0;
    const CString line = CString(L"the network port ") + kbase::Utf8ToWide(c.port).c_str() + L" is outside 1..65532";
    for (int i = from; i < g_EventLog.m_arDebugText.GetSize(); ++i) said += g_EventLog.m_arDebugText[i].Find(line) >= 0;
    CString shown;
    page_.m_pPortEdit->GetWindowText(shown);
    EXPECT_EQ(shown, c.used);
    EXPECT_FALSE(page_.m_pPortEdit->IsWindowEnabled());
    const bool replaced = CString(c.used) != CString(kbase::Utf8ToWide(c.port).c_str());
    EXPECT_EQ(said, replaced ? 1 : 0);
    page_.m_cbComPort.SetCurSel(5);
    Click(page_, 140, 150);  // "Server" off
    Save();
    EXPECT_EQ(Boxes(), std::vector<CString>{L"T40"});
    EXPECT_EQ(Ini("System_Cfg", L"SERIAL_PORT", L"Port"), L"6");
    EXPECT_EQ(Ini("System_Cfg", L"NETWORK", L"Server"), L"0");
    EXPECT_EQ(server_.Drain(), std::vector<Bytes>{OpenSerialPort(6)});
    EXPECT_EQ(Ini("System_Cfg", L"NETWORK", L"Port"), c.used);
  }
}

}  // namespace
}  // namespace envtest
