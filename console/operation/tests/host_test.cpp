// The operation screen's host: its panels and drawing, its timers and notices, the presets it
// runs and stores, and the remote clients' requests it carries out.
#include <thread>

#include "common/accounts/Accounts.h"
#include "common/wire/LinkFrame.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/tests/fake_server.h"

namespace {

using namespace optest;

class Host : public OperationTest {
 protected:
  // The link's send socket towards a stand-in audio server; without threads every queued
  // controller frame stays in the queue, where the test reads its command byte.
  void Linked() {
    ASSERT_TRUE(server_.ok());
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
  }
  std::vector<int> Queued() {
    std::vector<int> commands;
    std::vector<BYTE> buf(4096);
    int length = 0;
    BYTE type = 0;
    while (net_.m_pQueue && net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      if (length > 14) commands.push_back(buf[14]);
    return commands;
  }
  // Three accounts and two remote clients in slots 1 ("lee", a manager) and 2 ("kim", a user).
  void RemoteClients() {
    CArray<_listmember> users;
    for (auto [id, role] : {std::pair{L"Admin", 0}, {L"lee", 1}, {L"kim", 2}}) {
      _listmember u{};
      std::wcscpy(u.id, id);
      u.role = role;
      std::wcscpy(u.pwd, L"x");
      users.Add(u);
    }
    ASSERT_TRUE(SaveLoginUsers(g_INIManager.GetFilePath(3), users, CString()));
    kprofile::FlushCache();
    CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
    g_SystemConfig.m_ConnectList.RemoveAll();
    for (auto [slot, id] : {std::pair{1, L"lee"}, {2, L"kim"}}) {
      _connect_info c{};
      c.nClient = slot;
      std::wcscpy(c.szUserID, id);
      g_SystemConfig.m_ConnectList.Add(c);
    }
  }
  void NoRemoteClients() {
    CSingleLock lk(&g_SystemConfig.m_csClients, TRUE);
    g_SystemConfig.m_ConnectList.RemoveAll();
  }
  shelltest::FakeServer server_;
};

TEST_F(Host, PanelsSitAtTheirPlacesAndNothingIsDrawnBeforeTheStartUpEnds) {
  Screen();
  struct Place {
    UINT id;
    CRect rect;
  };
  for (const Place& p : {Place{1537, {368, 135, 1269, 672}}, Place{1538, {368, 12, 1269, 122}},
                         Place{1539, {13, 374, 357, 557}}, Place{1540, {14, 12, 358, 371}},
                         Place{1541, {13, 488, 357, 558}}, Place{1542, {12, 562, 360, 673}}}) {
    CWnd* panel = screen_->GetDlgItem(static_cast<int>(p.id));
    ASSERT_NE(panel, nullptr) << p.id;
    CRect r;
    panel->GetWindowRect(&r);
    screen_->ScreenToClient(&r);
    EXPECT_EQ(r, p.rect) << p.id;
    EXPECT_TRUE(panel->IsWindowVisible()) << p.id;
  }
  EXPECT_EQ(net_.m_hWndGroup, screen_->m_wndGroup.m_hWnd);
  EXPECT_EQ(net_.m_hWndControl, screen_->m_wndControl.m_hWnd);

  Zones(1);
  screen_->m_wndGroup.RebuildZoneLayout();
  screen_->m_bShown = 0;
  DrawAll();
  EXPECT_EQ(CellColour(1), kBackground);
  screen_->m_bShown = 1;
  DrawAll();
  EXPECT_EQ(CellColour(1), kEmptyColour);
}

TEST_F(Host, TheLinkLampGoesOffEverySecondWhileTheControllerIsSilentAndOnWithItsAnswers) {
  Screen();
  ui_->Advance(3000);
  EXPECT_EQ(host_.lamps, (std::vector<int>{0, 0, 0}));
  g_GrolbalControl.m_bLinkOK = 1;
  ::SendMessage(screen_->m_hWnd, WM_NET_LINK_ACTIVITY, 1, 0);
  ::SendMessage(screen_->m_hWnd, WM_NET_CONTROLLER_TEXT, 1, 0);
  ui_->Advance(2000);
  EXPECT_EQ(host_.lamps, (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(host_.texts, 1);
}

TEST_F(Host, TheReplayedStateStartsTheDevicesOnceHalfASecondLater) {
  Screen();
  CWnd view;
  int done = 0;
  struct Counter : CWnd {
    int* n = nullptr;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
      if (m == WM_STARTUP_DONE) ++*n;
      return CWnd::WindowProc(m, w, l);
    }
  } counter;
  counter.n = &done;
  ASSERT_TRUE(counter.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 1, 1, nullptr, 0));
  g_SystemConfig.g_hWndView = counter.m_hWnd;
  g_GrolbalControl.m_nLastPD = 0;
  ::SendMessage(screen_->m_hWnd, WM_LAST_STATE_LOADED, 0, 0);
  EXPECT_EQ(g_GrolbalControl.m_nLastPD, 0);  // PD units monitored: the power is theirs
  ui_->Advance(499);
  EXPECT_EQ(done, 0);
  ui_->Advance(1);
  ui_->Pump();
  EXPECT_EQ(done, 1);
  ui_->Advance(2000);
  EXPECT_EQ(done, 1);
  g_SystemConfig.m_Monitoring.bUse[0] = 0;
  ::SendMessage(screen_->m_hWnd, WM_LAST_STATE_LOADED, 0, 0);
  EXPECT_EQ(g_GrolbalControl.m_nLastPD, 1);
  g_SystemConfig.g_hWndView = nullptr;
  counter.DestroyWindow();
}

TEST_F(Host, APresetRunFollowsDirectPresetAndTheController) {
  Linked();
  Zones(2);
  Screen();
  _preset_info& preset = g_SystemConfig.m_Presets[4];
  preset = _preset_info{};
  preset.bZone[1] = 1;
  preset.wOutputSource[1] = 0x3;
  preset.wSource = 0x3;
  // Shown only, whatever the link.
  g_SystemConfig.m_bDirectPreset = 0;
  g_GrolbalControl.m_bLinkOK = 1;
  screen_->RunPreset(4);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(g_SystemConfig.m_Zones[1].bSelected, 1);
  EXPECT_EQ(g_SystemConfig.m_Zones[1].wSources, 0x3);
  EXPECT_EQ(screen_->m_wndGroup.m_nCurPreset, 4);
  // Sent, and the lamps follow the outputs.
  g_SystemConfig.m_bDirectPreset = 1;
  g_SystemConfig.m_OutputChannels[1].bKind[2] = 1;
  screen_->RunPreset(4);
  EXPECT_EQ(Queued(), (std::vector<int>{0x3D}));
  EXPECT_EQ(screen_->m_wndEvent.m_nLampState[1], 3);
  EXPECT_EQ(g_SystemConfig.m_OutputChannels[1].wState & 0x400, 0x400);
  EXPECT_EQ(screen_->m_wndEvent.m_nLampState[5], 0);  // not in use
  // Without an answering controller: the operator is told, nothing changes.
  g_GrolbalControl.m_bLinkOK = 0;
  screen_->RunPreset(4);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(boxes_, (std::vector<CString>{L"No controller"}));
  // A preset number beyond the table is refused.
  screen_->RunPreset(12);
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(Host, AStoredPresetTakesTheOnAirZonesTheSelectedGroupsAndANameWhenItHasNone) {
  Zones(3);
  Screen();
  auto& sc = g_SystemConfig;
  sc.m_Presets[0] = _preset_info{};
  sc.m_Presets[1] = _preset_info{};
  std::wcscpy(sc.m_Presets[1].szName, L"Morning");
  sc.m_Zones[2].bEventOn[9] = 1;
  screen_->m_wndGroup.m_bGroupSel[5] = 1;
  sc.m_OutputChannels[2].wState = 0x10;
  net_.m_nMixLevel[2][3] = 0x1A7;  // the low byte is kept
  screen_->StorePreset(0);
  screen_->StorePreset(1);
  EXPECT_EQ(CString(sc.m_Presets[0].szName), CString(L"Preset 1"));
  EXPECT_EQ(CString(sc.m_Presets[1].szName), CString(L"Morning"));
  EXPECT_EQ(sc.m_Presets[0].nZoneCnt, 1);
  EXPECT_EQ(sc.m_Presets[0].bZone[2], 1);
  EXPECT_EQ(sc.m_Presets[0].nGroupCnt, 1);
  EXPECT_EQ(sc.m_Presets[0].bGroup[5], 1);
  EXPECT_EQ(sc.m_Presets[0].wOutputSource[2], 0x10);
  EXPECT_EQ(sc.m_Presets[0].wSource, 0x10);
  EXPECT_EQ(sc.m_Presets[0].byMixing[2][3], 0xA7);
  EXPECT_EQ(sc.m_bPresetUsed[0], 1);
  EXPECT_GE(sc.m_nPresetCount, 2);
}

TEST_F(Host, ARemoteGroupSelectionTakesItsRightsFromTheClientsOwnSession) {
  // Accounts: the administrator, a manager and a user of output 3.
  CArray<_listmember> users;
  for (auto [id, role, output] : {std::tuple{L"Admin", 0, 0}, {L"lee", 1, 0}, {L"kim", 2, 3}, {L"park", 2, 0}}) {
    _listmember u{};
    std::wcscpy(u.id, id);
    u.role = role;
    u.output = output;
    std::wcscpy(u.pwd, L"x");
    users.Add(u);
  }
  ASSERT_TRUE(SaveLoginUsers(g_INIManager.GetFilePath(3), users, CString()));
  kprofile::FlushCache();
  for (int i = 0; i < 8; ++i) Zone(i, 0, i, i, i);
  Group(2, L"All", {0, 1, 2, 3, 4, 5, 6, 7});
  Screen();
  auto session = [&](int slot, const wchar_t* id) {
    _connect_info c{};
    c.nClient = slot;
    std::wcscpy(c.szUserID, id);
    g_SystemConfig.m_ConnectList.Add(c);
  };
  g_SystemConfig.m_ConnectList.RemoveAll();
  session(1, L"lee");
  session(3, L"KIM");  // logged in as "KIM": the account "kim" all the same, as the log-in matched it
  session(4, L"park");
  auto request = [&](int slot, int claimedUser, bool select) {
    ::PostMessage(screen_->m_hWnd, WM_NET_REMOTE_USER, select ? 1 : 0, (slot << 16) | (2 << 8) | claimedUser);
    ui_->Pump();
  };
  auto selected = [] {
    std::vector<int> out;
    for (int z = 0; z < 8; ++z)
      if (g_SystemConfig.m_Zones[z].bSelected) out.push_back(z);
    return out;
  };
  // kim (output 3) claims to be user 1 (the administrator): only output 3's zone is selected.
  request(3, 1, true);
  EXPECT_EQ(selected(), (std::vector<int>{2}));
  EXPECT_EQ(screen_->m_wndGroup.m_bGroupSel[2], 1);
  request(3, 1, false);
  EXPECT_TRUE(selected().empty());
  // A manager, and a user without an output, select all of the group's zones.
  request(1, 3, true);
  EXPECT_EQ(selected().size(), 8u);
  request(1, 3, false);
  request(4, 3, true);
  EXPECT_EQ(selected().size(), 8u);
  request(4, 3, false);
  // A slot without a session, and a group beyond the table, change nothing.
  request(6, 1, true);
  ::PostMessage(screen_->m_hWnd, WM_NET_REMOTE_USER, 1, (1 << 16) | (40 << 8) | 1);
  ui_->Pump();
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(screen_->m_wndGroup.m_bGroupSel[2], 0);
  g_SystemConfig.m_ConnectList.RemoveAll();
}

TEST_F(Host, RemoteUnitCommandsReachTheMonitorDialogOfTheirKindForUnitsThatExist) {
  Screen();
  struct Noting : CWnd {
    std::vector<std::pair<UINT, WPARAM>> got;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
      if (m >= WM_USER) got.emplace_back(m, w);
      return CWnd::WindowProc(m, w, l);
    }
  } pd, sc, afd;
  for (CWnd* w : {static_cast<CWnd*>(&pd), static_cast<CWnd*>(&sc), static_cast<CWnd*>(&afd)})
    ASSERT_TRUE(w->CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 1, 1, nullptr, 0));
  g_SystemConfig.g_hWndMonPD = pd.m_hWnd;
  g_SystemConfig.g_hWndMonSC = sc.m_hWnd;
  g_SystemConfig.g_hWndMonAFD = afd.m_hWnd;
  auto command = [&](BYTE kind, BYTE unit, BYTE sw, BYTE value) {
    ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_DEVICE_CMD, 0, kind | unit << 8 | sw << 16 | value << 24);
    ui_->Pump();
  };
  command(0, 5, 1, 1);
  command(0, 25, 1, 1);  // no such PD unit
  command(1, 0, 1, 1);   // PB units take none
  command(2, 3, 1, 1);
  command(2, 4, 2, 1);
  command(2, 12, 1, 1);  // no such SC unit
  command(3, 19, 1, 1);
  command(3, 2, 2, 1);   // not a command
  EXPECT_EQ(pd.got, (std::vector<std::pair<UINT, WPARAM>>{{WM_MON_PD_POWER_SWITCH, 5}}));
  EXPECT_EQ(sc.got, (std::vector<std::pair<UINT, WPARAM>>{{WM_MON_SC_CONFIRM, 3}, {WM_MON_SC_TEST, 4}}));
  EXPECT_EQ(afd.got, (std::vector<std::pair<UINT, WPARAM>>{{WM_MON_AFD_TEST, 19}}));
  g_SystemConfig.g_hWndMonPD = g_SystemConfig.g_hWndMonSC = g_SystemConfig.g_hWndMonAFD = nullptr;
  for (CWnd* w : {static_cast<CWnd*>(&pd), static_cast<CWnd*>(&sc), static_cast<CWnd*>(&afd)}) w->DestroyWindow();
}

// Two remote clients ask for a PD unit's power back to back; the link's receiver hands both
// requests over before the screen takes either. Each reaches the controller once, with its own
// unit.
TEST_F(Host, TwoUnitRequestsBackToBackFromTwoClientsEachReachTheControllerOnce) {
  Linked();
  RemoteClients();
  Screen();
  ASSERT_TRUE(::IsWindow(g_SystemConfig.g_hWndMonPD));
  g_GrolbalControl.m_bLinkOK = 1;
  g_GrolbalControl.m_nLinkLampState = 1;  // unit requests leave only while the lamp is lit
  // '.' of client `slot`: PD (kind 0) unit `unit`, power switch on.
  auto request = [](int slot, BYTE unit) {
    return std::vector<BYTE>{0x30, static_cast<BYTE>(slot), 0, 0, 0, 0, 0, 0x10, '.', 1, 0, 4, 0, unit, 1, 1};
  };
  constexpr std::size_t kUnitAt = klink::kHeaderSize + klink::kFramePayload + 4;
  for (int round = 0; round < 10; ++round) {
    const BYTE first = static_cast<BYTE>(round % 5), second = static_cast<BYTE>(10 + round % 7);
    std::thread receiver([&] {
      for (const auto& d : {request(1, first), request(2, second)}) net_.OnDatagram(d.data(), static_cast<int>(d.size()));
    });
    receiver.join();
    ui_->Pump();
    std::vector<int> units;
    for (const auto& d : Sent())
      if (d.size() > kUnitAt + 1 && d[klink::kHeaderSize + klink::kFrameCommand] == 0x90)
        units.push_back(d[kUnitAt] | d[kUnitAt + 1] << 8);
    EXPECT_EQ(units, (std::vector<int>{first + 1, second + 1})) << "round " << round;
  }
  g_GrolbalControl.m_nLinkLampState = 0;
  NoRemoteClients();
}

// Remote clients ask for presets while the operator runs presets: the link's receiver only hands
// the requests over, and the screen's thread runs each on the controller, so the preset panel's
// handshake always waits for the last preset frame queued.
TEST_F(Host, RemotePresetRequestsRunOnTheScreensThreadWhileTheOperatorRunsPresets) {
  Linked();
  RemoteClients();
  Screen();
  constexpr BYTE kPresetRun = 0x3D;
  // The preset frames in the send queue, by their sequence bytes, oldest first (the queue is
  // emptied).
  auto presetFrames = [&] {
    std::vector<int> seqs;
    std::vector<BYTE> buf(4096);
    int length = 0;
    BYTE type = 0;
    while (net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      if (length > 15 && buf[14] == kPresetRun) seqs.push_back(buf[15]);
    return seqs;
  };
  auto request = [](int slot, BYTE preset) {
    return std::vector<BYTE>{0x30, static_cast<BYTE>(slot), 0, 0, 0, 0, 0, 0x10, 'R', 1, 0, 1, preset};
  };
  constexpr int kRequests = 3, kRuns = 4;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    std::thread receiver([&] {
      for (int i = 0; i < kRequests; ++i) {
        const auto d = request(1 + i % 2, static_cast<BYTE>((round + i) % MAX_PRESET));
        net_.OnDatagram(d.data(), static_cast<int>(d.size()));
      }
    });
    for (int i = 0; i < kRuns; ++i) net_.SendPresetRun((round + i) % MAX_PRESET);  // the preset panel's runs
    receiver.join();
    // Before the screen takes the requests only its own runs are queued, the handshake on the last.
    std::vector<int> seqs = presetFrames();
    ASSERT_EQ(seqs.size(), static_cast<std::size_t>(kRuns));
    EXPECT_EQ(g_GrolbalControl.m_nPresetSeq, seqs.back());
    EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
    ui_->Pump();
    seqs = presetFrames();
    ASSERT_EQ(seqs.size(), static_cast<std::size_t>(kRequests));
    EXPECT_EQ(g_GrolbalControl.m_nPresetSeq, seqs.back());
    EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
  }
  NoRemoteClients();
}

TEST_F(Host, ARemoteEqValueReachesTheControllerInvertedAndValuesOutOfRangeAreRefused) {
  Linked();
  Screen();
  ::PostMessage(screen_->m_hWnd, WM_NET_REMOTE_EQ, (2 << 8) | 4, 10);
  ::PostMessage(screen_->m_hWnd, WM_NET_REMOTE_EQ, (2 << 8) | 4, 90);
  ui_->Pump();
  EXPECT_EQ(net_.m_nEqLevel[2][4].load(), 14);
  EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(Host, WithoutItsPicturesTheScreenDrawsThePlaceholderAndStaysUsable) {
  pictures_.reset();
  COnlyBmp* saved = g_ImgContainer.m_Bmp_Manager_area_press_bus_ex[0];
  COnlyBmp placeholder;
  placeholder.LoadDefaultBitmap();
  g_ImgContainer.m_Bmp_Manager_area_press_bus_ex[0] = &placeholder;
  Zones(2);
  Screen();
  ZoneState(0, 0);
  DrawAll();
  ClickCell(0);
  EXPECT_EQ(g_SystemConfig.m_Zones[0].bSelected, 1);
  ClickCell(0);
  EXPECT_EQ(g_SystemConfig.m_Zones[0].bSelected, 0);
  g_ImgContainer.m_Bmp_Manager_area_press_bus_ex[0] = saved;
}

}  // namespace
