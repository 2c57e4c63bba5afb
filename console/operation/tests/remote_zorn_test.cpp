// Remote clients end to end on the real clock: the console's link and operation screen in this
// process, the real Orvex in server mode with the controller simulator on its serial port, and a
// second real Orvex in client mode on the next loopback address playing the remote PC, which this
// test drives over its local link as the remote client would. Log-in, the user record, the whole
// configuration download, requests reaching the operation screen and the controller's line, and
// the console's state pushes reaching the client.
#include "console/operation/tests/zorn_operation_fixture.h"

namespace {

using namespace optest;
using orvextest::RemoteRequest;

class RemoteZorn : public RemoteOperationTest {
 protected:
  // The zone state record of zone z in a REMOTE_ZONE_STATE push: its third word, the sources.
  static WORD ZoneSources(const Bytes& push, int z) {
    const std::size_t at = 12 + 6 * static_cast<std::size_t>(z) + 4;
    return at + 1 < push.size() ? static_cast<WORD>(push[at] | push[at + 1] << 8) : 0;
  }
};

TEST_F(RemoteZorn, LogInDownloadAZoneRequestOnTheLineAndThePushes) {
  WriteAccounts({{L"Admin", ROLE_ADMIN, L"pw2"}, {L"oper", ROLE_MANAGER, L"pw2"}});
  Zones(40);
  g_SystemConfig.m_Monitoring.bUse[0] = 0;
  g_SystemConfig.m_bScenarioUse = 0;
  g_GrolbalControl.m_nLastPD = 0;
  g_GrolbalControl.m_bZoneCmdReady = 1;
  g_GrolbalControl.m_nZoneCmdSeq = -1;
  Screen();
  net_.m_hWndManager = screen_->m_hWnd;
  ZoneState(0, 0);  // unit 0 reported: its zones shown, none on the air
  ASSERT_NO_FATAL_FAILURE(StartLine(kOrvex));
  ASSERT_NO_FATAL_FAILURE(StartRemotePc());

  // "oper" / "pw2" through the remote PC's audio server; the console learns of the client and
  // sends it its user record (user 2, role 1, the ID as typed).
  auto record = LogIn("oper", "pw2");
  ASSERT_TRUE(record);
  const BYTE slot = (*record)[1];
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(Bytes(record->begin() + 12, record->end()), (Bytes{1, 0, 0, 2, 0, 8, 'o', 0, 'p', 0, 'e', 0, 'r', 0}));

  // The download chain, one request per answer, as the remote client asks it.
  struct Step {
    BYTE op;
    int frames;
  } chain[] = {{0x60, 1}, {'a', 3}, {'b', 1}, {'c', 3}, {'d', 1}, {'e', 1}, {'f', 1}, {'g', 1}, {'h', 1}, {'i', 1},
               {'m', 1},  {'k', 1}, {'l', 1}, {'S', 1}, {'T', 1}, {'U', 6}, {'V', 5}, {'_', 1}, {'o', 1}};
  for (const Step& s : chain) {
    remote_.Send({0x30, slot, 0, 0, 0, 0, 0, 0, s.op});
    for (int f = 0; f < s.frames; ++f)
      EXPECT_TRUE(remote_.Next(0x30, s.op).has_value()) << "step " << int(s.op) << " frame " << f;
  }
  // After the end of the download: the output and zone states to all.
  EXPECT_TRUE(remote_.Next(0x30, 0x40).has_value());
  auto zones = remote_.Next(0x30, 0x41);
  ASSERT_TRUE(zones);
  EXPECT_EQ(zones->size(), 6u * 40 + 12);

  // Zone flags (zones 1 and 2) select those zones on the operation screen: their cells show
  // their outputs' selected pictures.
  Bytes flags(21, 0);
  flags[1] = 0x06;
  remote_.Send(RemoteRequest(slot, 'v', flags));
  EXPECT_TRUE(Eventually([&] { return CellColour(1) == PressColour(1) && CellColour(2) == PressColour(2); }, 8000));
  EXPECT_EQ(CellColour(3), OnAirColour(3));
  EXPECT_EQ(g_SystemConfig.m_Zones[1].bSelected + g_SystemConfig.m_Zones[2].bSelected, 2);

  // A zone request (on, zones 2 and 3 of unit 0, source 1) reaches the controller's line as a
  // zone command: on, unit 0 outputs 2 and 3, no other unit.
  Bytes select(24, 0);
  select[0] = 1;
  select[2] = 0x0C;
  select[22] = 0x01;
  remote_.Send(RemoteRequest(slot, 'p', select));
  ASSERT_TRUE(Eventually([&] { return !OnLine(0x05).empty(); }, 8000));
  const Bytes command = OnLine(0x05).front();
  ASSERT_GE(command.size(), 21u);
  EXPECT_EQ(command[0], 0x00);
  EXPECT_EQ(command[1] | command[2] << 8, 0x000C);
  for (int u = 1; u < 10; ++u) EXPECT_EQ(command[1 + 2 * u] | command[2 + 2 * u] << 8, 0) << "unit " << u;
  // The controller's zone states come back and the client hears of the zones on the air.
  bool heard = false;
  for (auto push = remote_.Next(0x30, 0x41); push && !heard; push = remote_.Next(0x30, 0x41))
    heard = ZoneSources(*push, 2) == 0x1 && ZoneSources(*push, 3) == 0x1;
  EXPECT_TRUE(heard);
  EXPECT_EQ(g_SystemConfig.m_Zones[2].wSources, 0x1);

  // The console's own pushes reach the client.
  net_.SendSystemLockToClients(TRUE);
  auto lock = remote_.Next(0x30, 0x12);
  ASSERT_TRUE(lock);
  EXPECT_EQ((*lock)[12], 1);
  net_.SendLockToClients();
  EXPECT_TRUE(remote_.Next(0x30, 0x4C).has_value());
}

}  // namespace
