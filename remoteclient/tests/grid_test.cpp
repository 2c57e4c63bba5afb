// The zone and group grid: pages, selection, ON and OFF with the requests they send, and the
// console's zone states drawn by the grid's drawing thread.
#include "remoteclient/tests/operation_fixture.h"

namespace {

using namespace kclienttest;

constexpr BYTE kZoneSelect = 0x70, kZoneFlags = 0x76, kGroupSelect = 0x75, kSourceSelect = 0x74, kSourceMask = 0x71;

Bytes ZoneFlags(BYTE counter, BYTE flag, std::initializer_list<int> zones) {
  return Request(kZoneFlags, counter, Cat(Cat({flag}, Words(zones)), {0}), 20);
}
Bytes ZoneSelect(BYTE counter, BYTE on, BYTE value, const Bytes& words, WORD sources) {
  return Request(kZoneSelect, counter, Cat(Cat({on, value}, words), {static_cast<BYTE>(sources), static_cast<BYTE>(sources >> 8)}), 24);
}

class Grid : public OperationScreen {
 protected:
  // Chooses one source on the source panel and forgets its request.
  void Choose(int source) {
    ClickSource(source);
    ASSERT_EQ(server_.Next(), Request(kSourceSelect, static_cast<BYTE>(net_.m_nRequestCount - 1),
                                      {0, static_cast<BYTE>(1 << source)}, 2));
  }
  void Drain() {
    while (!server_.Silent(30)) {
    }
  }
};

TEST_F(Grid, PagesShowTheZonesByTheirPositions) {
  Mirror(70);
  Open();
  const struct {
    int tab;
    int filled;  // cells 0..filled-1 show zones, the rest are empty
  } pages[] = {{1, 6}, {2, 0}, {0, 64}, {3, 0}};
  for (const auto& p : pages) {
    ClickTab(p.tab);
    EXPECT_EQ(grid().m_nPage, p.tab);
    EXPECT_EQ(screen_->m_nGridPage, p.tab);
    for (int cell = 0; cell < 64; ++cell)
      ASSERT_EQ(CellLook(cell), cell < p.filled ? kBus : kEmpty) << "page " << p.tab << " cell " << cell;
  }
  EXPECT_TRUE(server_.Silent(50));  // paging sends nothing
}

// The group list shows eight of the 32 groups: its bar's arrow and the wheel over the group
// buttons page it.
TEST_F(Grid, TheGroupListScrollsByItsBarAndTheWheel) {
  Mirror(6);
  Open();
  CImgScrollBar& bar = grid().m_ScrollBar;
  ASSERT_TRUE(bar.IsWindowVisible());
  CRect r;
  bar.GetClientRect(&r);
  Click(bar, CPoint(r.CenterPoint().x, r.bottom - 5));
  EXPECT_EQ(grid().m_nGroupPage, 1);
  const CPoint overGroups = ui_->ToScreen(grid().m_hWnd, CPoint(60, 100));
  ui_->Wheel(overGroups, -240);
  ui_->Pump();
  EXPECT_EQ(grid().m_nGroupPage, 3);
  ui_->Wheel(overGroups, 120);
  ui_->Pump();
  EXPECT_EQ(grid().m_nGroupPage, 2);
}

TEST_F(Grid, AUserOfRoleTwoSeesAndSelectsOnlyTheZonesOfItsOutput) {
  g_SystemConfig.m_nUserOutput = 1;
  Mirror(6, 2, 2);
  Open();
  for (int cell = 0; cell < 6; ++cell) EXPECT_EQ(CellLook(cell), cell % 2 ? kBus : kEmpty) << cell;
  ClickCell(0);  // another output's zone: nothing
  EXPECT_TRUE(server_.Silent(50));
  // Select all takes the permitted zones only, and a second press sends nothing.
  Click(grid(), CPoint(700, 27));
  EXPECT_EQ(server_.Next(), ZoneFlags(0, 1, {1, 3, 5}));
  Click(grid(), CPoint(700, 27));
  EXPECT_TRUE(server_.Silent(50));
  EXPECT_EQ(CellLook(1), kBusSelected);
  EXPECT_EQ(CellLook(0), kEmpty);
  // The panel's background clears every selection and says so, also when nothing is selected.
  for (BYTE counter : {1, 2}) {
    Click(grid(), CPoint(130, 20));
    EXPECT_EQ(server_.Next(), ZoneFlags(counter, 1, {}));
  }
  EXPECT_EQ(CellLook(1), kBus);
}

TEST_F(Grid, ZonesAndGroupsAreMarkedAndEveryMarkIsSent) {
  Mirror(8);
  Open();
  const CPoint group0(60, 70), group1(60, 126);
  Click(grid(), group0);
  EXPECT_EQ(server_.Next(), Request(kGroupSelect, 0, {1, 0, 2}, 3));
  Click(grid(), group1);
  EXPECT_EQ(server_.Next(), Request(kGroupSelect, 1, {1, 1, 2}, 3));
  for (int cell : {0, 1, 2}) EXPECT_EQ(CellLook(cell), kBusSelected) << cell;
  EXPECT_EQ(Pixel(grid(), 25, 50), kGroupDown);
  // Zone 1 belongs to both marked groups: it is unselected, and both groups lose their marks.
  ClickCell(1);
  EXPECT_EQ(server_.Next(), Request(kGroupSelect, 2, {0, 0, 2}, 3));
  EXPECT_EQ(server_.Next(), Request(kGroupSelect, 3, {0, 1, 2}, 3));
  EXPECT_EQ(server_.Next(), ZoneFlags(4, 0, {0, 2}));
  EXPECT_EQ(CellLook(1), kBus);
  EXPECT_EQ(Pixel(grid(), 25, 50), kGroupUp);
  // The console's grid selection marks a group and selects its zones.
  grid().m_bGroupSel[1] = 1;
  grid().SelectGroupZones(1, TRUE);
  ui_->Pump();
  EXPECT_EQ(CellLook(1), kBusSelected);
  // Guests look only; a locked console answers with its text.
  g_SystemConfig.m_nRole = ROLE_GUEST;
  ClickCell(5);
  EXPECT_EQ(g_SystemConfig.m_Zones[5].m_bSelected, 0);
  g_SystemConfig.m_nRole = 1;
  g_SystemControl.m_bSystemLock = 1;
  ClickCell(5);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"The console is locked."});
  EXPECT_EQ(g_SystemConfig.m_Zones[5].m_bSelected, 0);
  EXPECT_TRUE(server_.Silent(50));
}

TEST_F(Grid, OnShowsTheResultAtOnceSendsOneRequestAndWaitsForTheConsole) {
  Mirror(4);
  Open();
  Choose(1);
  ClickCell(0);
  ClickCell(1);
  Drain();
  net_.m_nRequestCount = 9;
  ClickOn();
  EXPECT_EQ(server_.Next(), ZoneSelect(9, 1, 0, Words({0, 1}), 0x0002));
  const CSystemConfig& sc = g_SystemConfig;
  for (int z : {0, 1}) {
    EXPECT_EQ(WORD{sc.m_Zones[z].m_wSources}, 0x0002) << z;
    EXPECT_EQ(sc.m_Zones[z].m_bState[9], 1) << z;
    EXPECT_EQ(sc.m_Outputs[z].m_wState, 0x0002) << z;
    EXPECT_EQ(Lamp(z), LampColour(10)) << z;
  }
  EXPECT_EQ(Pixel(grid(), 156 + 10, 43 + 10), kIcon);  // the source's icon on zone 0
  EXPECT_EQ(sc.m_bRemoteLock, 0);
  // A second ON before the console answered is dropped, on screen and on the link.
  ClickOn();
  EXPECT_TRUE(server_.Silent(50));
  EXPECT_TRUE(Messages().empty());
  // The console's zone states come in; the drawing thread allows the next request. The first
  // selection after an ON starts afresh: zone 2 alone.
  Console(ZoneStateFrame({{0x200, 0x200, 2}, {0x200, 0x200, 2}, {0x200, 0, 0}, {0x200, 0, 0}}));
  ASSERT_TRUE(ThreadRedraws(1));
  EXPECT_EQ(sc.m_bRemoteLock, 1);
  ClickCell(2);
  EXPECT_EQ(server_.Next(), ZoneFlags(10, 1, {}));  // the start afresh clears the old selection
  EXPECT_EQ(server_.Next(), ZoneFlags(11, 0, {2}));
  // OFF frees the selected zones that play and says which; zone 2 plays nothing.
  ClickCell(0);
  Drain();
  net_.m_nRequestCount = 20;
  ClickOff();
  EXPECT_EQ(server_.Next(), ZoneSelect(20, 0, 0, Words({0}), 0x0002));
  EXPECT_EQ(WORD{sc.m_Zones[0].m_wSources}, 0);
  EXPECT_EQ(sc.m_Outputs[0].m_wState, 0);  // none of its zones plays any more
  EXPECT_EQ(Lamp(0), LampColour(0));
  EXPECT_EQ(sc.m_Outputs[1].m_wState, 0x0002);
  EXPECT_EQ(Lamp(1), LampColour(10));
}

TEST_F(Grid, ARefusedRequestIsCorrectedByTheNextZoneState) {
  Mirror(2);
  Open();
  Choose(0);
  ClickCell(0);
  Drain();
  ClickOn();
  ASSERT_FALSE(server_.Next().empty());
  EXPECT_EQ(Pixel(grid(), 156 + 10, 43 + 10), kIcon);
  // The console refused: zone 0 plays nothing. The picture follows after the drawing thread's
  // wait, and the next request may go.
  Console(ZoneStateFrame({{0x200, 0, 0}, {0x200, 0, 0}}));
  EXPECT_EQ(Pixel(grid(), 156 + 10, 43 + 10), kIcon);
  ASSERT_TRUE(ThreadRedraws(1));
  EXPECT_EQ(Pixel(grid(), 156 + 10, 43 + 10), kBusSelected);
  ClickOn();
  EXPECT_FALSE(server_.Next().empty());
}

// REMOTE_OUTPUT_STATE: output o's ten event flags, its override and its state word (big-endian);
// the other outputs idle.
Bytes OutputStateFrame(int o, std::initializer_list<int> events, WORD state) {
  Bytes d = {0, 104};
  for (int i = 0; i < 8; ++i) {
    Bytes rec(13, 0);
    if (i == o) {
      for (int k : events) rec[static_cast<std::size_t>(k)] = 1;
      rec[11] = static_cast<BYTE>(state >> 8);
      rec[12] = static_cast<BYTE>(state);
    }
    d = Cat(d, rec);
  }
  return ConsoleFrame(0x40, d);
}

// The demo's morning: the Kitchen (zone 3) plays the PC source, put on the air from this client;
// then the schedule's entry goes on the air in the Lobby (zone 0) on the same output, whose TIMER
// event the console reports on that output. The console still shows the PC's mark on the
// Kitchen, whose broadcast goes on: so does the client.
TEST_F(Grid, AScheduleEntryOnTheSameOutputLeavesTheMarksOfAZoneThatPlays) {
  Mirror(4, 1);
  Open();
  constexpr int kPc = 4;
  constexpr WORD kPcBit = 1 << kPc, kTimerBit = 0x800;
  const CPoint kitchenIcon(156 + 91 * 3 + 10, 43 + 10);
  Choose(kPc);
  ClickCell(3);
  Drain();
  ClickOn();
  ASSERT_FALSE(server_.Next().empty());
  // The console's answer to the request: output 0 and the Kitchen play the PC.
  Console(OutputStateFrame(0, {9}, kPcBit));
  Console(ZoneStateFrame({{0x200, 0, 0}, {0x200, 0, 0}, {0x200, 0, 0}, {0x200, 0x200, kPcBit}}));
  ASSERT_TRUE(ThreadRedraws(1));
  ASSERT_EQ(Pixel(grid(), kitchenIcon.x, kitchenIcon.y), kIcon);
  // The entry's start: the console's output push, then its zone push.
  Console(OutputStateFrame(0, {4, 9}, kTimerBit | kPcBit));
  Console(ZoneStateFrame({{0x210, 0x010, kTimerBit}, {0x200, 0, 0}, {0x200, 0, 0}, {0x200, 0x200, kPcBit}}));
  ASSERT_TRUE(ThreadRedraws(2));
  EXPECT_EQ(Pixel(grid(), kitchenIcon.x, kitchenIcon.y), kIcon);
  // The zones of that output that do not play show the bus alone, as before.
  EXPECT_EQ(Pixel(grid(), 156 + 91 * 2 + 10, 43 + 10), kBus);
}

TEST_F(Grid, ABurstOfConsoleStatesCostsOneRedraw) {
  Mirror(4);
  Open();
  Console(ZoneStateFrame({{0x200, 0x200, 0x1}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ui_->Advance(100);
  Console(ZoneStateFrame({{0x200, 0x200, 0x3}}));
  Console(ConsoleFrame(0x44, Bytes(14, 0)));  // the Brak states redraw the page too
  ASSERT_TRUE(ThreadRedraws(1));
  // Two icons on zone 0, drawn once.
  EXPECT_EQ(Pixel(grid(), 156 + 7 + 22 + 5, 43 + 12), kIcon);
  ui_->Advance(1000);
  EXPECT_EQ(grid().m_nThreadRedraws, 1);
  // The next burst is the next redraw.
  Console(ZoneStateFrame({{0x200, 0x200, 0}}));
  ASSERT_TRUE(ThreadRedraws(2));
  EXPECT_EQ(Pixel(grid(), 156 + 10, 43 + 10), kBus);
}

TEST_F(Grid, OffWithSelectAllFreesEveryZoneByTheRole) {
  for (int role : {1, 2}) {
    SCOPED_TRACE(role);
    g_SystemConfig.m_nUserOutput = 1;
    g_SystemConfig.m_nRole = role;
    if (!screen_) {
      Mirror(4, 2, role);
      Open();
      Choose(0);
    } else {
      grid().RebuildAndDraw();
    }
    Click(grid(), CPoint(700, 27));  // select all
    Drain();
    net_.m_nRequestCount = 5;
    ClickOn();
    // Role 2 plays only the zones of its output.
    EXPECT_EQ(server_.Next(), role == 2 ? ZoneSelect(5, 1, 0, Words({1, 3}), 1) : ZoneSelect(5, 1, 0, Words({0, 1, 2, 3}), 1));
    g_SystemConfig.m_bRemoteLock = 1;  // the console's REMOTE_LOCK
    ClickOff();
    EXPECT_EQ(server_.Next(), role == 2 ? ZoneSelect(6, 0, 0, Words({1, 3}), 0) : ZoneSelect(6, 0, 1, Bytes(20, 0xFF), 0));
    for (int z = 0; z < 4; ++z) EXPECT_EQ(WORD{g_SystemConfig.m_Zones[z].m_wSources}, 0) << z;
    g_SystemConfig.m_bRemoteLock = 1;
    Click(grid(), CPoint(130, 20));  // clear, for the next round
    Drain();
  }
}

TEST_F(Grid, OnKeepsTheConsolesRulesForFullOutputsAndPriorities) {
  Mirror(2, 1);  // zones 0 and 1 on output 0
  Open();
  CSystemConfig& sc = g_SystemConfig;
  // Four sources on the output already: a fifth is refused unless it is among them.
  sc.m_Outputs[0].m_wState = 0x000F;
  screen_->m_wSelSources = 0x0010;
  ClickCell(0);
  Drain();
  ClickOn();
  EXPECT_TRUE(server_.Silent(50));  // no zone took it: nothing sent, the next request may go
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"An output carries four sources."});
  EXPECT_EQ(sc.m_bRemoteLock, 1);
  screen_->m_wSelSources = 0x0002;
  ClickOn();
  EXPECT_EQ(server_.Next(), ZoneSelect(1, 1, 0, Words({0}), 0x0002));
  EXPECT_EQ(WORD{sc.m_Zones[0].m_wSources}, 0x000F);
  // By priority (no output information): a source of lower priority leaves the output as it is.
  sc.m_bRemoteLock = 1;
  sc.m_bOutputInfoFlag = 0;
  sc.m_Sources[0].m_nOrder[0] = 1;
  sc.m_Sources[1].m_nOrder[0] = 3;
  sc.m_Outputs[0].m_wState = 0;
  screen_->m_nOutputPriority[0] = 0;
  screen_->m_wSelSources = 0x0001;
  ClickCell(1);
  ClickOn();
  EXPECT_EQ(WORD{sc.m_Zones[1].m_wSources}, 0x0001);
  EXPECT_EQ(screen_->m_nOutputPriority[0], 1);
  Drain();
  sc.m_bRemoteLock = 1;
  screen_->m_wSelSources = 0x0002;
  ClickOn();
  EXPECT_EQ(WORD{sc.m_Zones[1].m_wSources}, 0x0001);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{L"A source of higher priority plays."});
}

TEST_F(Grid, BrakUnitsPlayOnTheirOutputsAndAreReportedInTheMask) {
  Mirror(2);
  CSystemConfig& sc = g_SystemConfig;
  sc.m_Brak[0].m_nOutput1 = 2;
  sc.m_Brak[0].m_nOutput2 = 3;
  sc.m_Brak[1].m_nOutput1 = sc.m_Brak[1].m_nOutput2 = 250;
  Open();
  ClickTab(3);
  EXPECT_EQ(CellLook(0), kBus);
  EXPECT_EQ(CellLook(1), kEmpty);
  ClickCell(0);
  ClickCell(1);  // a record without outputs: selected, reported, changing no output
  EXPECT_EQ(CellLook(0), kBusSelected);
  EXPECT_TRUE(server_.Silent(50));
  screen_->m_wSelSources = 0x0006;
  ClickOn();
  EXPECT_EQ(server_.Next(), Request(kSourceMask, 0, {1, 0, 3, 0, 6}, 5));
  EXPECT_EQ(sc.m_Outputs[2].m_wState, 0x0002);
  EXPECT_EQ(sc.m_Outputs[3].m_wState, 0x0004);
  EXPECT_EQ(Lamp(2), LampColour(10));
  // The console's source state makes the Brak lamps; OFF stops them and reports them stopped.
  Console(ConsoleFrame(0x44, {0, 0, 1, 0, 6, 1, 0, 6, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Lamp(3), LampColour(11));
  ClickOff();
  EXPECT_EQ(server_.Next(), Request(kSourceMask, 1, {0, 0, 3, 0, 6}, 5));  // the records being stopped
  EXPECT_EQ(sc.m_Outputs[2].m_wState, 0);
  EXPECT_EQ(sc.m_Brak[0].m_bActive, 0);
  EXPECT_EQ(Lamp(2), LampColour(0));
  // OFF with nothing active still says so.
  ClickOff();
  EXPECT_EQ(server_.Next(), Request(kSourceMask, 2, {0, 0, 0, 0, 6}, 5));
}

TEST_F(Grid, OnAndOffWithoutTheLinkShowTheirTextOnly) {
  Mirror(2);
  Open();
  Choose(0);
  ClickCell(0);
  Drain();
  g_SystemControl.m_nLinkLamp = 0;
  ClickOn();
  ClickOff();
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"No link.", L"No link."}));
  EXPECT_TRUE(server_.Silent(50));
  EXPECT_EQ(WORD{g_SystemConfig.m_Zones[0].m_wSources}, 0);
}

// The drawing thread redraws the page while the operator changes pages: both take the page
// under the grid's lock.
TEST_F(Grid, PagesChangeWhileTheDrawingThreadRedraws) {
  Mirror(4);
  Open();
  for (int i = 0; i < 40; ++i) {
    grid().RequestRedraw();
    ui_->Advance(250);  // the thread gathers its burst and draws, on its own thread
    Click(grid(), grid().m_rcTab[i % 4].CenterPoint());
  }
  EXPECT_EQ(grid().m_nPage, 3);
}

// The screen goes while the drawing thread, its burst gathered, waits for the grid's lock (held by
// another thread, as a download step holds it): once the stop has returned, whether the thread
// ended in time or was left to end alone, it never draws on the grid again.
TEST_F(Grid, TheScreenGoesWhileTheDrawingThreadWaitsForTheGrid) {
  Mirror(4);
  Open();
  std::atomic<bool> held{false}, stopped{false};
  std::thread holder([&] {
    std::lock_guard lk(g_csGrid);
    held = true;
    // Held until the stop has returned; a stop that takes the lock itself gets it after a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!stopped && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!held) std::this_thread::yield();
  grid().RequestRedraw();
  // The burst's 200 ms pass; the thread leaves its waits and goes for the lock.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int moved = 0; (moved < 250 || ksys::WaitingCount() > 0) && std::chrono::steady_clock::now() < giveUp;) {
    if (ksys::WaitingCount() > 0) {
      clock_.Advance(10);
      moved += 10;
    } else {
      std::this_thread::yield();
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // it reaches the lock
  // The stop's wait for the thread runs on the clock, which moves while anyone waits.
  std::atomic<bool> stopping{true};
  std::thread mover([&] {
    for (int moved = 0; stopping && moved < 1500;) {
      if (ksys::WaitingCount() > 0) {
        clock_.Advance(10);
        moved += 10;
      } else {
        std::this_thread::yield();
      }
    }
  });
  const bool ended = grid().StopDrawThread();
  const int drawn = grid().m_nThreadRedraws;
  stopped = true;
  stopping = false;
  mover.join();
  holder.join();
  screen_->DestroyWindow();
  // A thread left running has the lock now: whatever it does, it does without the grid.
  if (!ended) PumpUntil([&] { return grid().m_nThreadRedraws != drawn; }, 300);
  EXPECT_EQ(grid().m_nThreadRedraws, drawn);
  screen_.reset();
}

}  // namespace
