// The control page of the operation screen: its tabs, the input pages, the level strips sending
// the remote level requests as a person moves the faders, and the faders following the console's
// levels, EQ values and presets.
#include "common/panels/VolumeSteps.h"
#include "common/panels/FaderParts.h"
#include "remoteclient/tests/operation_fixture.h"

namespace {

using namespace kclienttest;

constexpr BYTE kSetInput = 0x77, kSetOutput = 0x78, kSetEq = 0x79;
// The fader pictures: arrows of 6 pixels, a 14-pixel thumb on a 100-pixel track, so the thumb
// travels from 7 to 79.
constexpr int kThumbTopMin = 7, kTravel = 72;

Bytes Level(BYTE opcode, BYTE counter, BYTE a, BYTE b, BYTE c) { return Request(opcode, counter, {a, b, c}, 3); }

class ClientControlPage : public OperationScreen {
 protected:
  // The screen as the main view leaves it after a download: the input strip loaded and shown.
  void OpenPage() {
    Open();
    CManager_Control_Wnd& p = page();
    p.m_pInput->LoadLevels();
    p.m_pInput->ShowWindow(SW_SHOW);
    p.m_pInput->ShowFaders(TRUE);
    p.m_pOutput->LoadLevels();
    ui_->Pump();
  }
  CManager_Control_Wnd& page() { return screen_->m_wndControl; }
  CInput_Control& inputs() { return *page().m_pInput; }
  COutput_Control& outputs() { return *page().m_pOutput; }
  COutputEQ_Control& eq() { return *page().m_pEQ; }
  void ClickTab(int t) { Click(page(), CPoint(57 + 78 * t, 50)); }
  void ClickInputPage(int p) { Click(page(), CPoint(p == 0 ? 260 : 310, 23)); }
  void ClickEqOutput(int o) { Click(eq(), CPoint(14 + 40 * o + 19, 11 + 8)); }

  // The thumb's top for a position of a fader of range max.
  static int ThumbTop(int position, int max) {
    return position == 0 ? kThumbTopMin : kThumbTopMin + static_cast<int>(kTravel / (static_cast<double>(max) / position));
  }
  // Drags a fader's thumb by dy pixels.
  void DragThumb(CImgScrollBar& fader, int dy) {
    const CPoint from = ktest::UiDriver::ToScreen(fader.m_hWnd, CPoint(6, fader.m_rcThumb.top + 5));
    ui_->Drag(from, CPoint(from.x, from.y + dy));
    ui_->Pump();
  }
  CString Tip(CLevelStrip& strip, int i) {
    CString text;
    strip.m_pTip[i]->GetText(text, &strip.m_Fader[i]);
    return text;
  }
  // Input levels of the mirror in the console's order (EP, Timer, RM 1..4, sources 1..10).
  static void InputLevel(int input, int level) {
    g_SystemConfig.m_InputLevel[input < 10 ? input + 6 : input - 10] = static_cast<BYTE>(IndexToLevelCode(level));
  }
};

TEST_F(ClientControlPage, ADragSendsTheLevelReachedWithinASecondAndATrackStepAtOnce) {
  Mirror(4);
  InputLevel(0, 30);
  OpenPage();
  CImgScrollBar& fader = inputs().m_Fader[0];
  ASSERT_EQ(fader.m_nPos, 20);
  EXPECT_EQ(Tip(inputs(), 0), kdevices::LevelTipText(30));
  // From position 20 to 30: nothing at once, the level 20 after the strip's second.
  DragThumb(fader, ThumbTop(30, 50) - ThumbTop(20, 50) + 1);
  EXPECT_EQ(fader.m_nPos, 30);
  EXPECT_EQ(inputs().m_nLevel[0], 20);
  EXPECT_EQ(Tip(inputs(), 0), kdevices::LevelTipText(20));
  EXPECT_TRUE(server_.Silent(50));
  ui_->Advance(999);
  EXPECT_TRUE(server_.Silent(50));
  ui_->Advance(1);
  EXPECT_EQ(server_.Next(), Level(kSetInput, 0, 0, 0, 20));
  // A click on the track below the thumb: one step, sent at once.
  Click(fader, CPoint(6, fader.m_rcThumb.bottom + 6));
  EXPECT_EQ(fader.m_nPos, 31);
  EXPECT_EQ(server_.Next(), Level(kSetInput, 1, 0, 0, 19));
  // The arrow at the bottom: the fader's end, mute.
  Click(fader, CPoint(6, 97));
  EXPECT_EQ(server_.Next(), Level(kSetInput, 2, 0, 0, 0));
  ui_->Advance(2000);
  EXPECT_TRUE(server_.Silent(50));
}

TEST_F(ClientControlPage, TheEpInputNeverGoesBelowLevelTwoFromTheClient) {
  struct Case {
    int input;
    int position;  // where the fader stays
    BYTE level;    // what is sent
  };
  for (const Case& c : {Case{10, 46, 4}, Case{11, 48, 2}, Case{0, 48, 2}}) {
    SCOPED_TRACE(c.input);
    Mirror(4);
    InputLevel(c.input, 30);
    OpenPage();
    ClickInputPage(c.input / 8);
    ASSERT_TRUE(inputs().m_Fader[c.input].IsWindowVisible());
    DragThumb(inputs().m_Fader[c.input], ThumbTop(48, 50) - ThumbTop(20, 50) + 1);
    EXPECT_EQ(inputs().m_Fader[c.input].m_nPos, c.position);
    ui_->Advance(1000);
    EXPECT_EQ(server_.Next(), Level(kSetInput, 0, static_cast<BYTE>(c.input), 0, c.level));
    TearDown();
    SetUp();
  }
}

TEST_F(ClientControlPage, TabsShowTheirStripAndSendTheirRequests) {
  Mirror(4);
  g_SystemConfig.m_OutputLevel[3] = static_cast<BYTE>(IndexToLevelCode(20));
  OpenPage();
  // The second input page: faders 8..15, the first page's hidden; its captions EP, Timer, RM.
  ClickInputPage(1);
  EXPECT_EQ(inputs().m_nPage, 1);
  EXPECT_TRUE(inputs().m_Fader[10].IsWindowVisible());
  EXPECT_FALSE(inputs().m_Fader[2].IsWindowVisible());
  EXPECT_EQ(inputs().m_strCaption[10], CString(L"EP"));
  EXPECT_EQ(inputs().m_strCaption[0], CString(L"CD 1"));
  // The tab shown again changes nothing; output levels: its strip alone shows.
  ClickTab(0);
  EXPECT_EQ(page().m_nTab, 0);
  EXPECT_EQ(page().m_nTabPressed, -1);
  ClickTab(1);
  EXPECT_EQ(page().m_nTab, 1);
  EXPECT_TRUE(outputs().IsWindowVisible());
  EXPECT_TRUE(outputs().m_Fader[7].IsWindowVisible());
  EXPECT_FALSE(inputs().IsWindowVisible());
  // The page buttons of the input strips are no buttons on another tab.
  ClickInputPage(0);
  EXPECT_EQ(inputs().m_nPage, 1);
  Click(outputs().m_Fader[3], CPoint(6, 3));  // the top arrow: 0 dB
  EXPECT_EQ(server_.Next(), Level(kSetOutput, 0, 3, 0, 50));
  // Output EQ of output 7, band 6: every position a drag reports is sent as 24 minus it, unless
  // it is the value held.
  ClickTab(2);
  EXPECT_TRUE(eq().m_Fader[6].IsWindowVisible());
  EXPECT_FALSE(outputs().IsWindowVisible());
  ClickEqOutput(7);
  EXPECT_EQ(eq().m_nOutput, 7);
  ASSERT_EQ(eq().m_Fader[6].m_nPos, 12);
  for (int position : {13, 14, 14, 16}) eq().PostMessage(WM_CLIENT_IMGSCROLL_TRACK, position, 5888 + 6);
  ui_->Pump();
  EXPECT_EQ(server_.Next(), Level(kSetEq, 1, 7, 6, 11));
  EXPECT_EQ(server_.Next(), Level(kSetEq, 2, 7, 6, 10));
  EXPECT_EQ(server_.Next(), Level(kSetEq, 3, 7, 6, 8));
  EXPECT_TRUE(server_.Silent(50));
  // A real step on the track of band 0.
  Click(eq().m_Fader[0], CPoint(6, eq().m_Fader[0].m_rcThumb.top - 4));
  EXPECT_EQ(server_.Next(), Level(kSetEq, 4, 7, 0, 13));
  // Devices: no strip.
  ClickTab(3);
  EXPECT_FALSE(eq().IsWindowVisible());
  EXPECT_FALSE(inputs().IsWindowVisible());
}

TEST_F(ClientControlPage, FadersFollowTheConsolesLevelsEqValuesAndPresetsWithoutSending) {
  Mirror(4);
  OpenPage();
  // Kind 1 with 255 moves the ten source faders only; kind 2 with 255 every output fader.
  Console(ConsoleFrame(0x42, {0, 3, 1, 255, 40}));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inputs().m_Fader[i].m_nPos, i < 10 ? 10 : 50 - inputs().m_nLevel[i]) << i;
  EXPECT_EQ(Tip(inputs(), 9), kdevices::LevelTipText(40));
  Console(ConsoleFrame(0x42, {0, 3, 1, 12, 7}));
  EXPECT_EQ(inputs().m_Fader[12].m_nPos, 43);
  Console(ConsoleFrame(0x42, {0, 3, 2, 255, 0}));
  for (int o = 0; o < 8; ++o) EXPECT_EQ(outputs().m_Fader[o].m_nPos, 50) << o;
  EXPECT_EQ(Tip(outputs(), 5), CString(L"Mute"));
  Console(ConsoleFrame(0x42, {0, 3, 2, 8, 20}));  // no such output
  EXPECT_EQ(outputs().m_nLevel[7], 0);
  // REMOTE_LEVELS: indexes in the console's order, through the mirror's codes.
  Bytes levels(30 + 8 - 10, 0);
  levels[0] = 0, levels[1] = 16;
  for (int i = 6; i < 16; ++i) levels[static_cast<std::size_t>(i - 4)] = static_cast<BYTE>(30 + i);  // [6 + i]
  for (int i = 0; i < 6; ++i) levels[static_cast<std::size_t>(12 + i)] = static_cast<BYTE>(10 + i);   // [22 + i]
  levels[18] = 0, levels[19] = 8;
  for (int o = 0; o < 8; ++o) levels[static_cast<std::size_t>(20 + o)] = static_cast<BYTE>(50 - o);
  Console(ConsoleFrame(0x47, levels));
  EXPECT_EQ(inputs().m_nLevel[0], 36);   // source 1: entry 6
  EXPECT_EQ(inputs().m_nLevel[10], 10);  // EP: entry 0
  EXPECT_EQ(inputs().m_nLevel[15], 15);
  EXPECT_EQ(outputs().m_Fader[2].m_nPos, 2);
  // An EQ value of an output not shown moves no fader; the output's tab shows it.
  Console(ConsoleFrame(0x43, {0, 3, 3, 1, 20}));
  EXPECT_EQ(eq().m_Fader[1].m_nPos, 12);
  ClickTab(2);
  ClickEqOutput(3);
  EXPECT_EQ(eq().m_Fader[1].m_nPos, 4);
  ClickEqOutput(0);
  for (int b = 0; b < 7; ++b) EXPECT_EQ(eq().m_Fader[b].m_nPos, 12) << b;
  // A preset whose codes and EQ bytes are all 0.
  g_SystemConfig.m_Presets[4] = {};
  Console(ConsoleFrame(0x45, {0, 2, 1, 4}));
  const int zero = 50 - LevelCodeToIndex(0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inputs().m_Fader[i].m_nPos, zero) << i;
  for (int o = 0; o < 8; ++o) EXPECT_EQ(outputs().m_Fader[o].m_nPos, zero) << o;
  for (int b = 0; b < 7; ++b) EXPECT_EQ(eq().m_Fader[b].m_nPos, 24) << b;
  EXPECT_EQ(eq().m_nEQ[5][3], 0);
  EXPECT_EQ(Tip(inputs(), 3), kdevices::LevelTipText(LevelCodeToIndex(0)));
  ui_->Advance(2000);
  EXPECT_TRUE(server_.Silent(50));
}

TEST_F(ClientControlPage, ALockOrARoleAboveOneKeepsTheFadersStill) {
  Mirror(4, 2, ROLE_USER);
  InputLevel(0, 30);
  OpenPage();
  Click(inputs().m_Fader[0], CPoint(6, 97));
  EXPECT_EQ(inputs().m_Fader[0].m_nPos, 20);
  EXPECT_TRUE(server_.Silent(50));
  // The console's values still move them.
  Console(ConsoleFrame(0x42, {0, 3, 1, 0, 45}));
  EXPECT_EQ(inputs().m_Fader[0].m_nPos, 5);
  EXPECT_EQ(Tip(inputs(), 0), CString(L"-2.50db"));
  Console(ConsoleFrame(0x42, {0, 3, 1, 0, 50}));
  EXPECT_EQ(Tip(inputs(), 0), CString(L"0db"));
  // The screen outlives the session: the next user's levels free the faders for a role that may
  // move them, unless the console is locked.
  struct Case {
    int role;
    BYTE locked;
    BOOL enabled;
  };
  for (const Case& c : {Case{ROLE_USER, 0, FALSE}, Case{1, 1, FALSE}, Case{0, 0, TRUE}, Case{ROLE_GUEST, 0, FALSE}}) {
    g_SystemConfig.m_nRole = c.role;
    g_SystemControl.m_bSystemLock = c.locked;
    Console(ConsoleFrame(0x47, Bytes(28, 0)));
    EXPECT_EQ(inputs().m_Fader[2].m_bInputEnabled, c.enabled) << c.role;
    EXPECT_EQ(outputs().m_Fader[2].m_bInputEnabled, c.enabled) << c.role;
  }
  g_SystemControl.m_bSystemLock = 0;
}

}  // namespace
