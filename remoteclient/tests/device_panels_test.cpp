// The four device panels of the control page's device tab as a person meets them: each key as the
// console's request on the local link for an administrator or a manager, nothing for a user or a
// guest, and the console's answers, texts, deck keys and list frames shown on the panels.
#include <atomic>
#include <cstring>
#include <thread>

#include "common/testsupport/cd_player_cases.h"
#include "remoteclient/tests/operation_fixture.h"

namespace {

using namespace kclienttest;

constexpr BYTE kDeviceKey = 0x81;
constexpr COLORREF kHeld = RGB(250, 0, 0), kReleased = RGB(0, 0, 250);

// Figure d of the figure pictures, and the frame f of the disc and tape picture (10: still).
COLORREF Figure(int d) { return RGB(10, 16 * d + 8, 90); }
COLORREF Frame(int f) { return RGB(200, 10 * f + 5, 0); }
// The figure or frame a pixel shows; -1 for anything else.
int FigureOf(COLORREF c) { return GetRValue(c) == 10 && GetBValue(c) == 90 ? (GetGValue(c) - 8) / 16 : -1; }
int FrameOf(COLORREF c) { return GetRValue(c) == 200 ? (GetGValue(c) - 5) / 10 : -1; }

// A device key request as the formats define it: kind, code, CD player, value low byte first.
Bytes DeviceKey(BYTE counter, BYTE kind, BYTE code, BYTE player = 0, int value = 0) {
  return Request(kDeviceKey, counter, {kind, code, player, static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)}, 5);
}
// A PC player key request: the code in byte [10] of an 11-byte request.
Bytes PcKey(BYTE counter, BYTE code) { return {0x30, 0, 0, 0, 0, 0, 0, 0x10, 0x4E, counter, code}; }

class DevicePanels : public OperationScreen {
 protected:
  void SetUp() override {
    OperationScreen::SetUp();
    std::memset(g_SystemControl.m_CDPStatus, 0, sizeof g_SystemControl.m_CDPStatus);
    const fs::path skin = dir_ / "Monitor_img";
    // Cells side by side, each of one colour.
    auto cells = [&](const char* name, int w, int h, int count, COLORREF (*colour)(int)) {
      kgdi::Surface s(w * count, h, 0);
      for (int c = 0; c < count; ++c)
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) s.Row(y)[w * c + x] = kgdi::ToPixel(colour(c));
      ASSERT_TRUE(kgdi::WriteBmpFile(s, (skin / name).string()));
    };
    // Keys: the held row where the panels cut it, the lower 13 rows of the picture (rows are
    // counted from the bottom of the file), the released row above it.
    auto keys = [&](const char* name, int w) {
      kgdi::Surface s(w, 26, 0);
      for (int y = 0; y < 26; ++y)
        for (int x = 0; x < w; ++x) s.Row(y)[x] = kgdi::ToPixel(y < 13 ? kReleased : kHeld);
      ASSERT_TRUE(kgdi::WriteBmpFile(s, (skin / name).string()));
    };
    cells("CDP_Num.bmp", 6, 10, 10, Figure);
    cells("tuner_num.bmp", 18, 15, 10, Figure);
    cells("Deck_rolling.bmp", 57, 19, 11, Frame);
    keys("Control_num.bmp", 620);
    keys("Deck_Control.bmp", 45);
    keys("pc_control.bmp", 105);
    g_ImgContainer.UnloadAll();
    g_ImgContainer.LoadAll();
  }

  // The operation screen after a download with four CD players (sources 0..3), the device tab
  // shown and the console's device states loaded as the main view loads them: unless a test
  // sets them, players stopped with 999 tracks.
  void OpenDevices(int role = 1) {
    BYTE* status = reinterpret_cast<BYTE*>(g_SystemControl.m_CDPStatus);
    for (int i = 0; i < 6; ++i)
      if (!(status[4 * i] | status[4 * i + 2] | status[4 * i + 3])) status[4 * i + 2] = 0xE7, status[4 * i + 3] = 0x03;
    Mirror(4, 2, role);
    Open();
    page().m_pCD->LoadStatus();
    page().m_pDeck->SetRunning(g_SystemControl.m_nDeckState);
    Click(page(), CPoint(57 + 78 * 3, 50));
    ASSERT_EQ(page().m_nTab, 3);
    ASSERT_TRUE(cd().IsWindowVisible());
  }
  CManager_Control_Wnd& page() { return screen_->m_wndControl; }
  CManager_Control_CDP& cd() { return *page().m_pCD; }
  CManager_Control_Deck& deck() { return *page().m_pDeck; }
  CManager_Control_Tuner& tuner() { return *page().m_pTuner; }
  CManager_Control_PC& pc() { return *page().m_pPC; }

  void Press(CWnd& panel, const CRect& r) {
    ui_->Press(ktest::UiDriver::ToScreen(panel.m_hWnd, r.CenterPoint()));
    ui_->Pump();
  }
  void Release(CWnd& panel, const CRect& r) {
    ui_->Release(ktest::UiDriver::ToScreen(panel.m_hWnd, r.CenterPoint()));
    ui_->Pump();
  }
  void Key(CWnd& panel, const CRect& r) { Click(panel, r.CenterPoint()); }
  void Type(std::initializer_list<int> keys) {
    for (int k : keys) Key(cd(), CManager_Control_CDP::PadRect(k));
  }
  // The number of figures shown in the cells (-1 when a cell shows no figure).
  static int Shown(CWnd& panel, const CRect* cells, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
      const int d = FigureOf(Pixel(panel, cells[i].CenterPoint().x, cells[i].CenterPoint().y));
      if (d < 0) return -1;
      n = 10 * n + d;
    }
    return n;
  }
  int CdShown() { return Shown(cd(), CManager_Control_CDP::kDigitRect, 3); }
  int TunerShown() { return Shown(tuner(), CManager_Control_Tuner::kDigitRect, 2); }
  int DiscShown() { return FrameOf(Pixel(cd(), 80, 20)); }
  int TapeShown() { return FrameOf(Pixel(deck(), 80, 20)); }
  // A CD player's answer relayed by the console.
  void Answer(BYTE player, const Bytes& answer) {
    Console(ConsoleFrame(0x48, Cat({0, 0, player, static_cast<BYTE>(answer.size())}, answer)));
  }
  // Pixels of a rectangle of the panel that are not black.
  static int Lit(CWnd& panel, const CRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Pixel(panel, x, y) != RGB(0, 0, 0);
    return n;
  }
};

using Cdp = CManager_Control_CDP;

// The players are the console's, slot by slot (the key requests carry the slot): the same cases
// as the console's CD panel.
TEST_F(DevicePanels, CdPlayersAreTheConsolesSlotBySlot) {
  OpenDevices();
  for (const cdpcases::Case& c : cdpcases::Cases()) {
    SCOPED_TRACE(c.name);
    for (int j = 0; j < 10; ++j) {
      _client_source& s = g_SystemConfig.m_Sources[j];
      s.m_bUsed = c.sources[static_cast<std::size_t>(j)].used ? 1 : 0;
      s.m_nValue = c.sources[static_cast<std::size_t>(j)].port;
      s.m_nType = c.sources[static_cast<std::size_t>(j)].type;
    }
    cd().LoadPlayers();
    for (int slot = 0; slot < CManager_Control_CDP::kPlayers; ++slot) {
      const bool player = slot < static_cast<int>(c.players.size());
      EXPECT_EQ(cd().m_nModel[slot],
                player ? c.sources[static_cast<std::size_t>(c.players[static_cast<std::size_t>(slot)])].type : 0)
          << slot;
    }
  }
}

TEST_F(DevicePanels, CdKeysAreDeviceKeyRequestsForAdministratorsAndManagers) {
  struct Case {
    const char* name;
    std::function<void()> act;
    BYTE code;
    BYTE player;
    int value;
  };
  const std::vector<Case> cases = {
      {"media", [this] { Key(cd(), Cdp::kKeyRect[0]); }, 0x88, 0, 0},
      {"stop", [this] { Key(cd(), Cdp::kKeyRect[1]); }, 0x83, 0, 0},
      {"play while stopped", [this] { Key(cd(), Cdp::kKeyRect[2]); }, 0x82, 0, 0},
      {"previous", [this] { Key(cd(), Cdp::kKeyRect[3]); }, 0x85, 0, 0},
      {"next", [this] { Key(cd(), Cdp::kKeyRect[4]); }, 0x86, 0, 0},
      {"repeat", [this] { Key(cd(), Cdp::kKeyRect[5]); }, 0x87, 0, 0},
      {"track 274 typed", [this] { Type({1, 6, 3, 11}); }, 0x89, 0, 274},
      {"player 5 of three, play",
       [this] {
         Key(cd(), Cdp::kPlayerRect[4]);
         Key(cd(), Cdp::kKeyRect[2]);
       },
       0x82, 4, 0},
      {"play while playing",
       [this] {
         Answer(0, {0x10, 0x11, 0x01, 0x01, 0, 7});
         Key(cd(), Cdp::kKeyRect[2]);
       },
       0x84, 0, 0},
  };
  for (int role : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", role " + std::to_string(role));
      ASSERT_NO_FATAL_FAILURE(OpenDevices(role));
      c.act();
      EXPECT_EQ(server_.Next(), DeviceKey(0, 1, c.code, c.player, c.value));
      EXPECT_TRUE(server_.Silent(20));
      TearDown();
      SetUp();
    }
  }
}

TEST_F(DevicePanels, NoKeyOfAnyPanelWorksForAUserOrAGuest) {
  for (int role : {2, 3}) {
    SCOPED_TRACE(role);
    ASSERT_NO_FATAL_FAILURE(OpenDevices(role));
    std::vector<std::pair<CWnd*, CRect>> keys;
    for (const CRect& r : Cdp::kKeyRect) keys.emplace_back(&cd(), r);
    for (int k = 0; k < 12; ++k) keys.emplace_back(&cd(), Cdp::PadRect(k));
    for (int k = 0; k < 12; ++k) keys.emplace_back(&tuner(), CManager_Control_Tuner::PadRect(k));
    for (const CRect& r : CManager_Control_Deck::kKeyRect) keys.emplace_back(&deck(), r);
    for (const CRect& r : CManager_Control_PC::kKeyRect) keys.emplace_back(&pc(), r);
    for (auto& [panel, r] : keys) {
      const COLORREF before = Pixel(*panel, r.left + 2, r.top + 2);
      Press(*panel, r);
      EXPECT_EQ(Pixel(*panel, r.left + 2, r.top + 2), before) << "drawn held at " << r.left << "," << r.top;
      Release(*panel, r);
    }
    EXPECT_TRUE(server_.Silent(50));
    EXPECT_EQ(cd().m_nTrack[0], 0);
    EXPECT_EQ(tuner().m_nPreset, 0);
    // The players may still be switched.
    Key(cd(), Cdp::kPlayerRect[2]);
    EXPECT_EQ(cd().m_nPlayer, 2);
    TearDown();
    SetUp();
  }
}

TEST_F(DevicePanels, TheCdKeypadTypesUpToThreeFiguresWithinTheTrackCount) {
  ASSERT_NO_FATAL_FAILURE(OpenDevices());
  // A key is held while pressed and released with the button.
  Press(cd(), Cdp::PadRect(0));
  EXPECT_EQ(Pixel(cd(), Cdp::PadRect(0).left + 2, Cdp::PadRect(0).top + 2), kHeld);
  Release(cd(), Cdp::PadRect(0));
  EXPECT_EQ(Pixel(cd(), Cdp::PadRect(0).left + 2, Cdp::PadRect(0).top + 2), kReleased);
  EXPECT_EQ(CdShown(), 1);
  // With the count of 999 the panel starts with: 1, 12, 123, then a new number.
  Type({1, 2, 3});
  EXPECT_EQ(CdShown(), 4);
  EXPECT_EQ(cd().m_nTrack[0], 4);
  // Clear, then enter sends nothing.
  Type({10, 11});
  EXPECT_TRUE(server_.Silent(50));
  // A disc of 12 tracks: 9, then 99 is held to 12 and the entry starts over, then 9.
  Answer(0, {0x10, 0x11, 0x01, 0x00, 0, 12});
  ASSERT_EQ(cd().m_nTrackCount[0], 12);
  Type({8});
  EXPECT_EQ(CdShown(), 9);
  Type({8});
  EXPECT_EQ(CdShown(), 12);
  Type({8});
  EXPECT_EQ(CdShown(), 9);
}

TEST_F(DevicePanels, TheConsolesCdStatusAndAnswersShowOnThePanel) {
  // The download's status: player 0 plays track 7 of a DRP medium, player 1 holds 300 tracks.
  BYTE* status = reinterpret_cast<BYTE*>(g_SystemControl.m_CDPStatus);
  const BYTE records[8] = {1, 7, 7, 0, 0, 0, 0x2C, 0x01};
  std::copy(std::begin(records), std::end(records), status);
  ASSERT_NO_FATAL_FAILURE(OpenDevices());
  EXPECT_EQ(cd().m_nState[0], 1);
  EXPECT_EQ(cd().m_nMediaKind[0], 7);
  EXPECT_EQ(CdShown(), 7);
  EXPECT_EQ(DiscShown(), 10);
  ui_->Advance(1000);
  EXPECT_EQ(DiscShown(), 0);  // turning while it plays
  Key(cd(), Cdp::kPlayerRect[1]);
  EXPECT_EQ(CdShown(), 300);
  EXPECT_EQ(cd().m_nState[1], 0);

  struct Case {
    const char* name;
    Bytes answer;
    int state, media, repeat, track, count;
  };
  const Case cases[] = {
      {"CD playing track 5, repeat mode 1", {0x10, 0x11, 0x01, 0x05, 0, 5}, 1, 0, 1, 5, 999},
      {"CD stopped, 258 tracks, mode 12 keeps repeat 2", {0x10, 0x11, 0x01, 0x08, 1, 2}, 0, 0, 2, 0, 258},
      {"class 0x10 paused on track 3", {0x10, 0x10, 0x01, 0x03, 0, 3}, 2, 0, 0, 3, 999},
      {"USB without track numbers", {0x10, 0x11, 0x11, 0, 0, 0, 0x01, 0, 9}, 1, 6, 0, 0, 0},
      {"USB with track numbers", {0x10, 0x11, 0x11, 0, 0, 0, 0x81, 0, 9}, 1, 6, 0, 9, 999},
      {"DRP", {0x10, 0x11, 0x15, 0, 0, 0, 0, 0, 0, 0x03, 0, 4}, 2, 7, 0, 4, 999},
      {"class 0x13, status 0x0D", {0x10, 0x13, 0x01, 0x0D, 0, 6, 2}, 1, 1, 1, 6, 999},
      {"class 0x3B, status 0x11: repeat 2", {0x10, 0x3B, 0x01, 0x11, 0, 6, 1}, 1, 0, 2, 6, 999},
      {"class 0x13, status 0x04: repeat 3", {0x10, 0x13, 0x01, 0x04, 0, 6, 1}, 0, 0, 3, 0, 6},
      {"an answer of another code changes nothing", {0x10, 0x11, 0x02, 0x01, 0, 5}, 0, 0, 0, 0, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Key(cd(), Cdp::kPlayerRect[2]);
    cd().m_nRepeat[2] = c.name[1] == 'D' && c.name[3] == 's' ? 2 : 0;  // "CD stopped": a mode to keep
    Answer(2, c.answer);
    EXPECT_EQ(cd().m_nState[2], c.state);
    EXPECT_EQ(cd().m_nMediaKind[2], c.media);
    EXPECT_EQ(cd().m_nRepeat[2], c.repeat);
    EXPECT_EQ(cd().m_nTrack[2], c.track);
    EXPECT_EQ(cd().m_nTrackCount[2], c.count);
    EXPECT_EQ(CdShown(), c.state != 0 ? c.track : c.count);
    // Back to the start for the next answer.
    cd().m_nState[2] = cd().m_nMediaKind[2] = cd().m_nRepeat[2] = cd().m_nTrack[2] = 0;
    cd().m_nTrackCount[2] = 999;
  }

  // A player not shown plays: its disc turns without showing; shown, it shows the frame reached.
  Key(cd(), Cdp::kPlayerRect[1]);
  Answer(3, {0x10, 0x11, 0x01, 0x01, 0, 2});
  ui_->Advance(3000);
  EXPECT_EQ(cd().m_nRoll[3], 2);
  EXPECT_EQ(DiscShown(), 10);
  Key(cd(), Cdp::kPlayerRect[3]);
  EXPECT_EQ(DiscShown(), 2);
  // Stopped: the still disc at once, and it stays.
  Answer(3, {0x10, 0x11, 0x01, 0x00, 0, 20});
  EXPECT_EQ(DiscShown(), 10);
  ui_->Advance(2000);
  EXPECT_EQ(DiscShown(), 10);
  EXPECT_EQ(CdShown(), 20);
  // A player outside 0..5 is ignored.
  Answer(6, {0x10, 0x11, 0x01, 0x01, 0, 2});
  EXPECT_EQ(CdShown(), 20);
}

TEST_F(DevicePanels, DeckKeysAndTheConsolesDeckKeys) {
  for (int role : {0, 1}) {
    SCOPED_TRACE(role);
    ASSERT_NO_FATAL_FAILURE(OpenDevices(role));
    const BYTE expected[] = {0x85, 0x83, 0x86, 0x82};
    for (int k = 0; k < 4; ++k) {
      Press(deck(), CManager_Control_Deck::kKeyRect[k]);
      if (k < 3) {
        EXPECT_EQ(Pixel(deck(), CManager_Control_Deck::kKeyRect[k].left + 2, 50), kHeld);
      }
      Release(deck(), CManager_Control_Deck::kKeyRect[k]);
      EXPECT_EQ(server_.Next(), DeviceKey(static_cast<BYTE>(k), 3, expected[k]));
    }
    // The panel's state waits for the console: key 3 still sends play.
    EXPECT_EQ(deck().m_nState, 0);
    Console(ConsoleFrame(0x4B, {0, 0, 1}));
    Key(deck(), CManager_Control_Deck::kKeyRect[3]);
    EXPECT_EQ(server_.Next(), DeviceKey(4, 3, 0x84));
    TearDown();
    SetUp();
  }
}

TEST_F(DevicePanels, TheTapeTurnsAsTheConsolesDeckKeysSay) {
  g_SystemControl.m_nDeckState = 0;
  ASSERT_NO_FATAL_FAILURE(OpenDevices());
  auto deckKey = [&](BYTE k) { Console(ConsoleFrame(0x4B, {0, 0, k})); };
  // Fast forward while still: the state only, the tape stays still.
  deckKey(2);
  EXPECT_EQ(deck().m_nState, 2);
  ui_->Advance(2000);
  EXPECT_EQ(TapeShown(), 10);
  // Play: started without a redraw; the first tick draws frame 0, then 1, 2.
  deckKey(1);
  EXPECT_EQ(deck().m_nState, 1);
  EXPECT_EQ(TapeShown(), 10);
  ui_->Advance(1000);
  EXPECT_EQ(TapeShown(), 0);
  ui_->Advance(2000);
  EXPECT_EQ(TapeShown(), 2);
  // Rewind while turning: backward from the frame reached, 9 after 0.
  deckKey(3);
  EXPECT_EQ(deck().m_nState, 3);
  ui_->Advance(1000);
  EXPECT_EQ(TapeShown(), 1);
  ui_->Advance(2000);
  EXPECT_EQ(TapeShown(), 9);
  // Stop: the still tape at once, and it stays still; play again turns forward.
  deckKey(0);
  EXPECT_EQ(TapeShown(), 10);
  ui_->Advance(2000);
  EXPECT_EQ(TapeShown(), 10);
  deckKey(1);
  ui_->Advance(1000);
  EXPECT_EQ(TapeShown(), 0);
  // Unknown keys change nothing; the deck state of a later download sets the state again.
  deckKey(7);
  EXPECT_EQ(deck().m_nState, 1);
  deck().SetRunning(0);
  ui_->Advance(2000);
  EXPECT_EQ(TapeShown(), 0);
  EXPECT_EQ(deck().m_nState, 0);
  deck().SetRunning(5);
  EXPECT_EQ(deck().m_nState, 0);
}

TEST_F(DevicePanels, TheTunerSendsThePresetTypedAndShowsTheConsolesTexts) {
  for (int role : {0, 1}) {
    SCOPED_TRACE(role);
    ASSERT_NO_FATAL_FAILURE(OpenDevices(role));
    auto type = [&](std::initializer_list<int> keys) {
      for (int k : keys) Key(tuner(), CManager_Control_Tuner::PadRect(k));
    };
    // 4, 5: 45 is held at 40, and enter sends it.
    type({3});
    EXPECT_EQ(TunerShown(), 4);
    type({4});
    EXPECT_EQ(TunerShown(), 40);
    type({11});
    EXPECT_EQ(server_.Next(), DeviceKey(0, 2, 0x89, 0, 40));
    // 1, 2, 3: the third key starts a new number; 0 is key 9.
    type({0, 1});
    EXPECT_EQ(TunerShown(), 12);
    type({2});
    EXPECT_EQ(TunerShown(), 3);
    type({9, 11});
    EXPECT_EQ(server_.Next(), DeviceKey(1, 2, 0x89, 0, 30));
    // Clear, then enter: nothing.
    type({10, 11});
    EXPECT_EQ(TunerShown(), 0);
    EXPECT_TRUE(server_.Silent(50));

    // The console's texts: preset, band, two texts.
    auto text = [](const std::wstring& t) {
      Bytes b = {static_cast<BYTE>(2 * t.size() >> 8), static_cast<BYTE>(2 * t.size())};
      for (wchar_t c : t) b = Cat(b, {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)});
      return b;
    };
    Console(ConsoleFrame(0x49, Cat(Cat({0, 0, 17, 0}, text(L"98.1")), text(L"Lark Moor"))));
    EXPECT_EQ(TunerShown(), 17);
    EXPECT_EQ(tuner().m_bFM, 0);
    EXPECT_EQ(tuner().m_strText1, CString(L"98.1"));
    EXPECT_EQ(tuner().m_strText2, CString(L"Lark Moor"));
    EXPECT_GT(Lit(tuner(), CManager_Control_Tuner::kText1Rect), 0);
    // A text filling its whole field, FM, and a preset of 100 that leaves the figures.
    Console(ConsoleFrame(0x49, Cat(Cat({0, 0, 100, 2}, text(L"0123456789")), text(L"x"))));
    EXPECT_EQ(tuner().m_bFM, 1);
    EXPECT_EQ(tuner().m_strText1, CString(L"0123456789"));
    EXPECT_EQ(TunerShown(), 17);
    // Typing starts afresh after a frame.
    type({4});
    EXPECT_EQ(TunerShown(), 5);
    TearDown();
    SetUp();
  }
}

TEST_F(DevicePanels, PcPlayerKeysAndTheConsolesListFrames) {
  for (int role : {0, 1}) {
    SCOPED_TRACE(role);
    ASSERT_NO_FATAL_FAILURE(OpenDevices(role));
    // Keys 0 and 6 only show themselves; the others send their player codes.
    const int expected[CManager_Control_PC::kKeys] = {-1, 4, 1, 2, 3, 5, -1};
    BYTE counter = 0;
    for (int k = 0; k < CManager_Control_PC::kKeys; ++k) {
      const CRect& r = CManager_Control_PC::kKeyRect[k];
      Press(pc(), r);
      EXPECT_EQ(Pixel(pc(), r.left + 2, r.top + 2), kHeld);
      Release(pc(), r);
      EXPECT_EQ(Pixel(pc(), r.left + 2, r.top + 2), kReleased);
      if (expected[k] < 0) {
        EXPECT_TRUE(server_.Silent(20)) << k;
      } else {
        EXPECT_EQ(server_.Next(), PcKey(counter++, static_cast<BYTE>(expected[k]))) << k;
      }
      if (k == 2) {
        EXPECT_EQ(pc().m_nState, 1);  // at once, before the console answers
      }
    }

    // A list frame: elapsed, total, state, title (big-endian counts).
    auto list = [&](int elapsed, int total, BYTE state, const std::wstring& title) {
      Bytes d = {0, 0, static_cast<BYTE>(elapsed >> 8), static_cast<BYTE>(elapsed), static_cast<BYTE>(total >> 8),
                 static_cast<BYTE>(total), state, static_cast<BYTE>(title.size() >> 8), static_cast<BYTE>(title.size())};
      for (wchar_t c : title) d = Cat(d, {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)});
      Console(ConsoleFrame(0x4A, d));
    };
    // Stopped (key 4 above, 00:00 shown): the first frame sets state and title but shows no time.
    ASSERT_EQ(pc().m_nState, 0);
    const int zeroes = Lit(pc(), CManager_Control_PC::kElapsedRect);
    const std::wstring title = L"A title of more than thirty characters long";
    list(3, 3725, 1, title);
    EXPECT_EQ(pc().m_nState, 1);
    EXPECT_EQ(pc().m_strTitle, CString(title.c_str()));
    EXPECT_EQ(pc().m_nPosSec, 0);
    EXPECT_EQ(Lit(pc(), CManager_Control_PC::kElapsedRect), zeroes);
    EXPECT_GT(Lit(pc(), CManager_Control_PC::kTitleRect), 0);
    // The next shows them: 62:05 of 3725 s, minutes not reduced to hours.
    list(4, 3725, 1, title);
    EXPECT_EQ(pc().m_nLenMin, 62);
    EXPECT_EQ(pc().m_nLenSec, 5);
    EXPECT_EQ(pc().m_nLenHour, 1);
    EXPECT_EQ(pc().m_nPosSec, 4);
    EXPECT_NE(Lit(pc(), CManager_Control_PC::kElapsedRect), zeroes);
    EXPECT_GT(Lit(pc(), CManager_Control_PC::kTotalRect), 0);
    // The long title scrolls from 5 s on, 5 pixels each 300 ms.
    ui_->Advance(600);
    EXPECT_EQ(pc().m_nScroll, 0);
    list(5, 3725, 1, title);
    ui_->Advance(900);
    EXPECT_EQ(pc().m_nScroll, 15);
    // Stop: the times back to 0 and the title still.
    Key(pc(), CManager_Control_PC::kKeyRect[4]);
    EXPECT_EQ(server_.Next(), PcKey(counter++, 3));
    EXPECT_EQ(pc().m_nState, 0);
    EXPECT_EQ(pc().m_nPosSec, 0);
    EXPECT_EQ(pc().m_nLenMin, 0);
    ui_->Advance(900);
    EXPECT_EQ(pc().m_nScroll, 0);
    // A title of 30 characters never scrolls.
    list(6, 100, 1, std::wstring(30, L'x'));
    list(7, 100, 1, std::wstring(30, L'x'));
    ui_->Advance(900);
    EXPECT_EQ(pc().m_nScroll, 0);
    TearDown();
    SetUp();
  }
}

// The link's receiver stores the tuner's texts and the PC player's title while the panels read
// them on the interface thread: the panels only ever show one frame's texts together.
TEST_F(DevicePanels, TheReceiverStoresTunerTextsAndTheTitleWhileThePanelsReadThem) {
  ASSERT_NO_FATAL_FAILURE(OpenDevices());
  auto text = [](const std::wstring& t) {
    Bytes b = {static_cast<BYTE>(2 * t.size() >> 8), static_cast<BYTE>(2 * t.size())};
    for (wchar_t c : t) b = Cat(b, {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)});
    return b;
  };
  auto title = [](const std::wstring& t) {
    Bytes d = {0, 0, 0, 3, 0, 9, 1, static_cast<BYTE>(t.size() >> 8), static_cast<BYTE>(t.size())};
    for (wchar_t c : t) d = Cat(d, {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8)});
    return ConsoleFrame(0x4A, d);
  };
  const Bytes frames[4] = {ConsoleFrame(0x49, Cat(Cat({0, 0, 17, 0}, text(L"98.1")), text(L"Lark Moor"))),
                           ConsoleFrame(0x49, Cat(Cat({0, 0, 4, 1}, text(L"1017")), text(L"Marrow Bay"))),
                           title(L"First title"), title(L"A second, longer title")};
  std::atomic<bool> done{false};
  std::thread receiver([&] {
    for (int i = 0; i < 2000; ++i) net_.ParseRemoteFrame(frames[i % 4].data(), static_cast<int>(frames[i % 4].size()));
    done = true;
  });
  while (!done) {
    ui_->Pump();
    const CString one = tuner().m_strText1, two = tuner().m_strText2;
    EXPECT_TRUE((one == L"98.1" && two == L"Lark Moor") || (one == L"1017" && two == L"Marrow Bay") || one.IsEmpty())
        << one.GetString() << " / " << two.GetString();
  }
  receiver.join();
  Console(frames[1]);
  Console(frames[2]);
  EXPECT_EQ(tuner().m_strText2, CString(L"Marrow Bay"));
  EXPECT_EQ(pc().m_strTitle, CString(L"First title"));
}

TEST_F(DevicePanels, TheDeviceTabShowsEveryPanelAndTheOtherTabsNone) {
  for (int s = 0; s < 16; ++s) g_SystemConfig.m_Sources[s] = _client_source{};
  ASSERT_NO_FATAL_FAILURE(OpenDevices());
  for (CWnd* panel : {static_cast<CWnd*>(&cd()), static_cast<CWnd*>(&tuner()), static_cast<CWnd*>(&deck()),
                      static_cast<CWnd*>(&pc())})
    EXPECT_TRUE(panel->IsWindowVisible());
  Click(page(), CPoint(57, 50));
  ASSERT_EQ(page().m_nTab, 0);
  for (CWnd* panel : {static_cast<CWnd*>(&cd()), static_cast<CWnd*>(&tuner()), static_cast<CWnd*>(&deck()),
                      static_cast<CWnd*>(&pc())})
    EXPECT_FALSE(panel->IsWindowVisible());
}

}  // namespace
