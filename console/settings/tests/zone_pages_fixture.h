#pragma once
// What the tests of the zone and group editors of the settings screen share (the EP/timer/civil,
// fire input and remote-microphone macro pages and the normal macro editor): the settings
// screen's fixture with their files and texts, a larger installation of zones and groups, and the
// controller's side of the table exchange: the controller simulator's model takes the frames the
// link queued and its answers (table keys, acknowledgements) go back through the link's parser.
#include <cstring>
#include <map>

#include "console/link/tests/link_fixture.h"
#include "console/settings/Dlg_NormalSetup.h"
#include "console/settings/Settings_EPTimer_Wnd.h"
#include "console/settings/Settings_Fire_Wnd.h"
#include "console/settings/Settings_RMMacro_Wnd.h"
#include "console/settings/SettingsZones.h"
#include "console/settings/tests/settings_fixture.h"
#include "sim/controller/controller.h"

namespace settest {

// CRC-16 with polynomial 0x1021 from 0, bit by bit: the table key as the wire format defines it.
inline WORD Crc(const Bytes& b) {
  unsigned crc = 0;
  for (BYTE byte : b) {
    crc ^= static_cast<unsigned>(byte) << 8;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  return static_cast<WORD>(crc);
}
// Ten little-endian output masks from {unit, mask} pairs.
inline Bytes Masks(std::initializer_list<std::pair<int, WORD>> units) {
  Bytes b(20, 0);
  for (auto [u, m] : units) {
    b[2 * u] = static_cast<BYTE>(m & 0xFF);
    b[2 * u + 1] = static_cast<BYTE>(m >> 8);
  }
  return b;
}
// A table payload as it travels: the table bytes, then their key low byte first.
inline Bytes Keyed(const Bytes& table, std::size_t keyFrom = 0) {
  Bytes b = table;
  const WORD key = Crc(Bytes(table.begin() + static_cast<std::ptrdiff_t>(keyFrom), table.end()));
  b.push_back(static_cast<BYTE>(key & 0xFF));
  b.push_back(static_cast<BYTE>(key >> 8));
  return b;
}

class ZonePagesTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    for (int id : {8, 9, 10, 11, 17, 20, 21}) g_INIManager.SetFilePath(id, IniPath(CINIManager::GetFileName(id)));
    std::string language = "[ENG]\n";
    for (int n : {8, 9, 10, 11, 92, 93, 94, 100, 119, 120, 121, 122, 145})
      language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    auto& sc = g_SystemConfig;
    // Zones 1..3 of the fixture's Zone_Cfg (Hall, Lobby on unit 1; Yard on unit 3 output 5), and
    // two groups: North (Hall, Lobby) and South (Yard); group 3 is not in use.
    SetGroup(0, L"North", {0, 1});
    SetGroup(2, L"South", {2});
    sc.m_Groups[3] = _group_info{};
    sc.m_EPMicGroup = sc.m_TimerGroup = sc.m_CivilGroup = _eptimer_group{};
    sc.ResetFireInputs();
    std::memset(sc.m_FireGroupMatrix, 0, sizeof(sc.m_FireGroupMatrix));
    for (auto& m : sc.m_NormalMacros) m = _normal_macro{};
    std::memset(sc.m_RMMacros, 0, sizeof(sc.m_RMMacros));
    for (int n = 0; n < MAX_RM; ++n) sc.m_bRMUse[n] = sc.m_bBGMUse[n] = 0;
    sc.m_bRMUse[0] = 1;
    sc.BuildRMRouting();
    sc.m_bScenarioUse = 0;
    for (auto& p : sc.m_Presets) p = _preset_info{};
  }
  void TearDown() override {
    for (auto& g : g_SystemConfig.m_Groups) g.arZones.RemoveAll();
    for (int id : {8, 9, 10, 11, 17, 20, 21}) g_INIManager.SetFilePath(id, CString());
    SettingsTest::TearDown();
  }

  static void SetGroup(int g, const wchar_t* name, std::initializer_list<int> zones) {
    _group_info& group = g_SystemConfig.m_Groups[g];
    group.bUse = 1;
    std::wcsncpy(group.szName, name, 32);
    group.arZones.RemoveAll();
    for (int z : zones) group.arZones.Add(z);
  }

  template <class Page>
  Page& OpenPage(int tab) {
    Open();
    ClickTab(tab);
    return *static_cast<Page*>(screen_->Page(tab));
  }

  // The controller's side: every frame the link queued reaches the simulator's model; its answers
  // come back through the link's parser, until nothing is left to send. Returns the table frames
  // that reached the controller (and the key requests), by command.
  std::multimap<int, Bytes> Exchange() {
    std::multimap<int, Bytes> tables;
    for (int round = 0; round < 20; ++round) {
      std::vector<Bytes> frames;
      Bytes buf(CQue::kMaxLength);
      int length = 0;
      BYTE type = 0;
      while (net_->m_pQueue && net_->m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type)) {
        const std::size_t n = static_cast<std::size_t>(buf[12] | (buf[13] << 8)) + 8;
        frames.emplace_back(buf.begin() + 8, buf.begin() + 8 + static_cast<std::ptrdiff_t>(n));
      }
      if (frames.empty()) break;
      for (const Bytes& f : frames) {
        zornsim::CtrlFrame frame;
        EXPECT_TRUE(zornsim::DecodeCtrlFrame(f.data(), f.size(), frame)) << "command " << int(f[6]);
        tables.emplace(frame.code, frame.payload);
        for (const zornsim::Bytes& answer : controller_.OnFrame(frame)) {
          const Bytes d = klinktest::SerialData(Bytes(answer.begin(), answer.end()));
          net_->OnDatagram(d.data(), static_cast<int>(d.size()));
        }
      }
      ui_->Pump();
    }
    return tables;
  }
  // The key the controller now holds for the table of that word of its key list.
  WORD ControllerKey(int word) const { return controller_.model().tableKey[static_cast<std::size_t>(word)]; }

  zornsim::Controller controller_;
};

}  // namespace settest
