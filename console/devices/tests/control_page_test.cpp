// The control page as a host: its tabs and buttons, the setup tool, the player results, the
// levels from the controller and the presets, the kept levels in Device_Cfg and the lock.
#include "console/devices/tests/control_page_fixture.h"
#include "platform/sys/process.h"

namespace {

using namespace ctrltest;

using ControlPage = ControlPageTest;

// By the usual window rule a child counts as visible only while its parents are shown too, so
// asking one fader also tells whether its tab's control is up.
bool Visible(const CWnd& w) { return w.IsWindowVisible() != FALSE; }

// Tab 0 holds the input strips, 1 the outputs, 2 the EQ and 3 the device panels. The strips come
// in pages of eight, so fader 0 stands for the first page and fader 8 for the second.
TEST_F(ControlPage, TabsShowTheirControlOnReleaseAndThePageButtonsChooseTheStripsShown) {
  Page();
  EXPECT_TRUE(Visible(Strips().m_Fader[0]));
  EXPECT_FALSE(Visible(Strips().m_Fader[8]));
  EXPECT_FALSE(Visible(Outputs()));
  // Press on the output tab: the tab is current at once, the faders follow on the release.
  ui_->Press(ktest::UiDriver::ToScreen(Ctl().m_hWnd, Ctl().m_rcTab[1].CenterPoint()));
  EXPECT_EQ(Ctl().m_nCurrentTab, 1);
  EXPECT_TRUE(Visible(Strips()));
  ui_->Release(ktest::UiDriver::ToScreen(Ctl().m_hWnd, Ctl().m_rcTab[1].CenterPoint()));
  EXPECT_FALSE(Visible(Strips()));
  EXPECT_TRUE(Visible(Outputs().m_Fader[7]));
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[1].CenterPoint());  // the current tab: nothing
  // A click on the current tab must leave no change waiting, and -1 is the value for none.
  EXPECT_EQ(Ctl().m_nPendingTab, -1);
  // The link button works on tabs 0 and 1 only.
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[2].CenterPoint());
  EXPECT_TRUE(Visible(Eq().m_Fader[6]));
  EXPECT_FALSE(Visible(Outputs()));
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcLink.CenterPoint());
  EXPECT_EQ(Ctl().m_bLinked, 0);
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[3].CenterPoint());
  EXPECT_FALSE(Visible(Eq()));
  EXPECT_FALSE(Visible(Strips()));
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[0].CenterPoint());
  EXPECT_TRUE(Visible(Strips().m_Fader[3]));
  // "9-16" shows strips 8..15; the page survives a tab change.
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcPageButton[1].CenterPoint());
  EXPECT_EQ(Strips().m_nInputPage, 1);
  EXPECT_FALSE(Visible(Strips().m_Fader[3]));
  EXPECT_TRUE(Visible(Strips().m_Fader[10]));
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[1].CenterPoint());
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[0].CenterPoint());
  EXPECT_TRUE(Visible(Strips().m_Fader[15]));
  EXPECT_FALSE(Visible(Strips().m_Fader[0]));
  // While the console is locked the link button only shows the locked message.
  g_GrolbalControl.m_bLocked = 1;
  // Tab 0 is current again, where the link button works, so only the lock can keep m_bLinked at 0
  // here.
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcLink.CenterPoint());
  EXPECT_EQ(Ctl().m_bLinked, 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].Find(L"locked"), -1);
}

TEST_F(ControlPage, CaptionsComeFromTheSourcesAndThePageDrawsItsPicturesWhereItsWindowIs) {
  // Sources count from 0 in memory and from 1 in the file, so m_Sources[2] belongs to section
  // [SOURCE 3] and to strip 2. A source not in use falls back to its number, as strip 3 does with
  // "Input 4".
  g_SystemConfig.m_Sources[2].bUse = 1;
  std::wcscpy(g_SystemConfig.m_Sources[2].szName, L"Lobby CD");
  DeviceFile("[SOURCE 3]\nUse=1\n");
  pictures_->Set(g_ImgContainer.m_Bmp_Control_Control_bk, 320, 275, RGB(30, 60, 90));
  pictures_->Set(g_ImgContainer.m_Bmp_Control_btn_vol2[1], 78, 25, RGB(200, 100, 0));
  Page();
  EXPECT_EQ(Strips().m_strCaption[2], L"Lobby CD");
  EXPECT_EQ(Strips().m_strCaption[3], L"Input 4");
  EXPECT_EQ(Strips().m_strCaption[10], L"EP");
  EXPECT_EQ(Strips().m_strCaption[15], L"RM 4");
  // The name stays in szName. Clearing bUse alone must bring "Input 3" back once the message makes
  // the page read the sources again.
  g_SystemConfig.m_Sources[2].bUse = 0;
  ::SendMessage(screen_->m_hWnd, WM_SOURCE_CONFIG_CHANGED, 0, 0);
  EXPECT_EQ(Strips().m_strCaption[2], L"Input 3");

  // The screen's picture and the page's own redraw put the content at the same place: the
  // content's corner is page (14, 75), the screen's (28, 87).
  // On the device tab the background shows between the device panels' slots.
  ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[3].CenterPoint());
  kui::PumpUntilIdle();
  auto surface = kui::GetWindowSurface(frame_->m_hWnd);
  // The screen begins at row 87 of the frame, so the content's corner is at frame (28, 87 + 87) =
  // (28, 174). The sample lies 2 across and 66 down from it, at (30, 240), between the panels.
  EXPECT_EQ(surface->GetColor(28 + 2, 87 + 87 + 66), RGB(30, 60, 90));
  {
    // Painting the whole frame over removes the earlier picture, so the background colour found
    // below can only come from the redraw that follows.
    CClientDC dc(frame_.get());
    dc.FillSolidRect(0, 0, 1280, 768, optest::kBackground);
  }
  // The tab is set directly and not clicked, so no tab change draws anything and the picture rests
  // on the redraw alone.
  Ctl().m_nCurrentTab = 1;
  DrawAll();
  kui::PumpUntilIdle();
  EXPECT_EQ(surface->GetColor(28 + 2, 87 + 87 + 2), RGB(30, 60, 90));
  EXPECT_NE(surface->GetColor(28 + 2, 87 + 86), RGB(30, 60, 90));  // the row above the content
  // The current tab's pressed picture, at its rectangle.
  const CRect tab = Ctl().m_rcTab[1];
  // Tab rectangles are in page coordinates. The page's corner is at frame (14, 87 + 12), and 2
  // more each way lands inside the picture.
  EXPECT_EQ(surface->GetColor(14 + tab.left + 2, 87 + 12 + tab.top + 2), RGB(200, 100, 0));
}

TEST_F(ControlPage, PlayerResultsOfTheAudioServerShowTheirTexts) {
  Page();
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_RESULT, 34, 0);
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_RESULT, 7, 0);
  ::SendMessage(Ctl().m_hWnd, WM_NET_PLAYER_RESULT, 0x100 | 50, 0);
  // Three results give two boxes, so one of the codes must stay silent. The comparison is exact,
  // so an extra box or another order fails too.
  EXPECT_EQ(boxes_, (std::vector<CString>{L"Error CD Play!", L"Error MIC Start!"}));
}

TEST_F(ControlPage, TheSetupButtonStartsTheToolOnlyWhenReleasedOnItAndTellsWhenItCannot) {
  Page();
  ksys::RecordingLauncher launcher;
  // From here a click on the button is recorded as a request and starts no program, which lets the
  // test count the launches.
  ksys::SetLauncher(&launcher);
  const CPoint on = ktest::UiDriver::ToScreen(Ctl().m_hWnd, Ctl().m_rcSetup.CenterPoint());
  ui_->Press(on);
  EXPECT_EQ(Ctl().m_bSetupPressed, 1);
  // The point (150, 200) is off the button. The release there must still clear the pressed state,
  // or the button would stay down, but it must not start the tool.
  ui_->Release(ktest::UiDriver::ToScreen(Ctl().m_hWnd, CPoint(150, 200)));
  EXPECT_EQ(Ctl().m_bSetupPressed, 0);
  EXPECT_TRUE(launcher.Requests().empty());
  ui_->Click(on);
  ASSERT_EQ(launcher.Requests().size(), 1u);
  EXPECT_EQ(std::filesystem::path(launcher.Requests()[0].program).filename(), "Kovex");
  EXPECT_TRUE(boxes_.empty());
  // With this result the launch counts as failed, and the operator must get a message in place of
  // silence.
  launcher.SetResult(ksys::ProcessResult{false, 0, -1, 2});
  ui_->Click(on);
  EXPECT_EQ(boxes_, (std::vector<CString>{L"Cannot find Kov App."}));
  ksys::SetLauncher(nullptr);
}

TEST_F(ControlPage, LevelsFromTheControllerMoveEveryFaderAndAreSentOnlyWhenTakenFromTheFiles) {
  Page();
  // Controller channels are not in strip order: channels 0..5 belong to strips 10..15 and channels
  // 6..15 to strips 0..9. That is why strip 0 shows 40 and strip 10 shows 10.
  for (int c = 0; c < 16; ++c) net_.m_nInputLevel[c] = LevelCode(c < 6 ? 10 : 40);
  for (int o = 0; o < 8; ++o) net_.m_nOutputLevel[o] = LevelCode(30);
  for (int o = 0; o < 8; ++o)
    for (int b = 0; b < 7; ++b) net_.m_nEqLevel[o][b] = b;
  net_.m_nEqLevel[0][6] = 90;  // no EQ value: held to the range
  ::SendMessage(Ctl().m_hWnd, WM_NET_LEVELS, 0, 0);
  EXPECT_EQ(Strips().m_nLevel[0], 40);
  // A fader's position runs against its level, position = 50 - level, so level 40 stands at 10.
  EXPECT_EQ(Strips().m_Fader[9].m_nPos, 10);
  EXPECT_EQ(Strips().m_nLevel[10], 10);
  EXPECT_EQ(g_SystemConfig.m_nInputLevel[15].load(), 10);
  EXPECT_EQ(Outputs().m_nLevel[7], 30);
  EXPECT_EQ(g_SystemConfig.m_nOutputLevel[7].load(), 30);
  // EQ positions are turned round as well, position = 24 - level: band 2 with level 2 gives 22.
  // The 90 in band 6 would give -66 and is held to 0.
  EXPECT_EQ(Eq().m_nPosition[3][2], 22);
  EXPECT_EQ(Eq().m_Fader[1].m_nPos, 23);
  EXPECT_EQ(Eq().m_nPosition[0][6], 0);
  CString tip;
  Outputs().m_pToolTip[0]->GetText(tip, &Outputs().m_Fader[0]);
  EXPECT_EQ(tip, kdevices::LevelTipText(30));
  // Levels that came from the controller must not go back to it. This call also empties the queue
  // before the next part.
  EXPECT_TRUE(Sent().empty());

  // From the files: the input table, five pauses of 100 ms, the output table.
  const BYTE seq = Seq();
  const std::int64_t before = clock_.NowMs();
  ::SendMessage(Ctl().m_hWnd, WM_NET_LEVELS, 1, 0);
  EXPECT_EQ(clock_.NowMs() - before, 500);
  // The table goes out in channel order, so the six codes for level 10 come first although they
  // belong to the last strips.
  Bytes inputs(16, LevelCode(40));
  for (int c = 0; c < 6; ++c) inputs[static_cast<std::size_t>(c)] = LevelCode(10);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{Write(0x19, seq, inputs), Write(0x16, static_cast<BYTE>(seq + 1), Bytes(8, LevelCode(30)))}));
}

TEST_F(ControlPage, APresetShowsItsLevelsWithoutSendingAndSwitchingItOffBringsTheKeptLevelsBack) {
  Page();
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_INPUT_LEVEL, 0, 20);
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_OUTPUT_LEVEL, 4, 45);
  // The two remote levels queued frames of their own. They are taken out here so that the later
  // check for an empty queue speaks of the preset alone.
  Sent();
  _preset_info& preset = g_SystemConfig.m_Presets[3];
  std::fill(std::begin(preset.byInput), std::end(preset.byInput), LevelCode(50));
  std::fill(std::begin(preset.byOutput), std::end(preset.byOutput), LevelCode(6));
  for (auto& row : preset.byMixing) std::fill(std::begin(row), std::end(row), BYTE{7});
  for (auto& row : preset.byEq) std::fill(std::begin(row), std::end(row), BYTE{4});
  Ctl().LoadPresetVolumes(3);
  EXPECT_EQ(Strips().m_nLevel[0], 50);
  EXPECT_EQ(Strips().m_Fader[0].m_nPos, 0);
  EXPECT_EQ(Outputs().m_nLevel[4], 6);
  EXPECT_EQ(Eq().m_Fader[0].m_nPos, 20);
  EXPECT_EQ(net_.m_nMixLevel[2][9].load(), 7);
  EXPECT_EQ(g_SystemConfig.m_nInputLevel[0].load(), 20);  // the kept levels stay
  EXPECT_EQ(g_SystemConfig.m_nOutputLevel[4].load(), 45);
  EXPECT_TRUE(Sent().empty());
  Ctl().LoadPresetVolumes(12);  // no such preset
  EXPECT_EQ(Strips().m_nLevel[0], 50);

  const BYTE seq = Seq();
  ::SendMessage(screen_->m_hWnd, WM_NET_PRESET_STATE, 255, 0);  // the presets are off
  EXPECT_EQ(Strips().m_nLevel[0], 20);
  EXPECT_EQ(Outputs().m_nLevel[4], 45);
  EXPECT_EQ(Eq().m_Fader[0].m_nPos, 12);
  // The mixing levels are not put back as a whole: entry [2][9] goes to the off code, while [2][3]
  // keeps the 7 that the preset put there.
  EXPECT_EQ(net_.m_nMixLevel[2][9].load(), LEVEL_CODE_OFF);
  EXPECT_EQ(net_.m_nMixLevel[2][3].load(), 7);
  Bytes inputs(16, LevelCode(0));
  // Strip 0 is channel 6, so its kept level 20 stands at index 6. The other strips were set to
  // level 0 by the fixture and send that level's code.
  inputs[6] = LevelCode(20);
  Bytes outputs(8, LevelCode(0));
  outputs[4] = LevelCode(45);
  const auto sent = Sent();
  // The two tables must come first and in this order; further frames may follow them. The check
  // also guards the two indexes used next.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], Write(0x19, seq, inputs));
  EXPECT_EQ(sent[1], Write(0x16, static_cast<BYTE>(seq + 1), outputs));
  bool levels = false;
  // The notice is its opcode, 16 input levels, 2 bytes and 8 output levels, 27 bytes in all.
  // Outputs start at byte 19, so output 4 is byte 23. Levels travel here as 0..50 in strip order,
  // not as device codes, and the size is tested before byte 23 is read.
  for (const Bytes& n : Notices()) levels = levels || (n[0] == 'G' && n.size() == 1 + 16 + 2 + 8 && n[1] == 20 && n[23] == 45);
  EXPECT_TRUE(levels);
}

TEST_F(ControlPage, KeptLevelsAreReadHeldToTheirRangesAndWrittenBackAtExit) {
  // The file must exist before the page is made, as the levels are read then. [SOURCE n] counts
  // from 1, outputs and EQ sections from 0. Values out of range are held to the nearest end: 80
  // and 51 become 50, -4 becomes 0 and EQ 99 becomes 24.
  DeviceFile(
      "[SOURCE 1]\nVolume=30\n[SOURCE 11]\nVolume=80\n[SOURCE 16]\nVolume=-4\n"
      "[Output Volume]\n0=45\n7=51\n[EQ 0]\n0=3\n6=99\n");
  Page();
  EXPECT_EQ(Strips().m_nLevel[0], 30);
  EXPECT_EQ(Strips().m_nLevel[10], 50);
  EXPECT_EQ(Strips().m_nLevel[15], 0);
  EXPECT_EQ(Strips().m_Fader[0].m_nPos, 20);
  EXPECT_EQ(Outputs().m_nLevel[0], 45);
  EXPECT_EQ(Outputs().m_nLevel[7], 50);
  EXPECT_EQ(Eq().m_nPosition[0][0], 3);
  EXPECT_EQ(Eq().m_nPosition[0][6], 24);
  EXPECT_EQ(Eq().m_nPosition[3][4], 12);  // no section for output 4: flat
  // The link gets the level and not the position: 24 - 3 = 21.
  EXPECT_EQ(net_.m_nEqLevel[0][0].load(), 21);
  EXPECT_EQ(g_SystemConfig.m_nInputLevel[10].load(), 50);
  bool logged = false;
  {
    // The log's lock is held while its lines are read. The line sought carries the 80 as the file
    // had it, not the 50 it was held to.
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    for (int i = 0; i < g_EventLog.m_arDebugText.GetSize(); ++i)
      logged = logged || g_EventLog.m_arDebugText[i].Find(L"[SOURCE 11] Volume = 80") != -1;
  }
  EXPECT_TRUE(logged);

  DragTo(Strips().m_Fader[1], 10);
  ::SendMessage(screen_->m_hWnd, WM_NET_REMOTE_EQ, (6 << 8) | 2, 5);
  // Destroying the screen writes the levels out. The flush comes after it so that the reads below
  // see what was written.
  screen_.reset();
  kprofile::FlushCache();
  EXPECT_EQ(ReadKeptInputLevel(1), 40);
  EXPECT_EQ(ReadKeptInputLevel(10), 50);
  EXPECT_EQ(ReadKeptOutputLevel(7), 50);
  EXPECT_EQ(ReadKeptEqPosition(6, 2), 5);
  EXPECT_EQ(ReadKeptEqPosition(0, 6), 24);
}

TEST_F(ControlPage, LockedFadersIgnoreTheMouseUntilTheConsoleIsUnlocked) {
  Page();
  g_GrolbalControl.m_bLocked = 1;
  // Setting the flag is not enough: each control enables or disables its faders only when told to
  // apply the lock state.
  Strips().ApplyLockState();
  Outputs().ApplyLockState();
  Eq().ApplyLockState();
  DragTo(Strips().m_Fader[2], 10);
  EXPECT_EQ(Strips().m_nLevel[2], 0);
  EXPECT_FALSE(Eq().m_Fader[0].IsWindowEnabled());
  EXPECT_FALSE(Outputs().m_Fader[7].IsWindowEnabled());
  g_GrolbalControl.m_bLocked = 0;
  Strips().ApplyLockState();
  // The same drag as before now gives 50 - 10 = 40, which shows that the lock and not the mouse
  // path stopped the first one.
  DragTo(Strips().m_Fader[2], 10);
  EXPECT_EQ(Strips().m_nLevel[2], 40);
}

TEST_F(ControlPage, TheStartUpKeysEndTheStartUpAtOnceAndLevelTipsReadAsTheOperatorExpects) {
  Page();
  // A small window in the main view's place counts the messages that end the start-up, so a second
  // one would be noticed.
  struct Counter : CWnd {
    int done = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
      if (m == WM_STARTUP_DONE) ++done;
      return CWnd::WindowProc(m, w, l);
    }
  } view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, L"view", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  g_SystemConfig.g_hWndView = view.m_hWnd;
  ::PostMessage(Ctl().m_hWnd, WM_DEVICE_INIT_KEYS, 0, 0);
  // The request was posted, so nothing happens until the queue is pumped. No source is set up as a
  // CD player, so no keys delay the end.
  ui_->Pump();
  EXPECT_EQ(view.done, 1);
  // The handle is taken back before the window is destroyed, so that nothing is sent to a window
  // that is gone.
  g_SystemConfig.g_hWndView = nullptr;
  view.DestroyWindow();

  struct Tip {
    int level;
    const wchar_t* text;
  };
  // The steps are not even: one step below the top is half a decibel, while level 1 is already at
  // -80. Level 0 has a word and no number.
  for (const Tip& t : {Tip{50, L"0db"}, Tip{0, L"Mute"}, Tip{49, L"-0.50db"}, Tip{25, L"-15.00db"}, Tip{1, L"-80.00db"}})
    EXPECT_EQ(kdevices::LevelTipText(t.level), t.text) << t.level;
}

}  // namespace
