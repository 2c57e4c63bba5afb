// The CD player panel: its buttons and keypad as the key frames of each model and medium (golden
// datagrams), the typed track, the players' answers and statuses to the shown state and the
// status words of the remote clients, what the panel draws, the lock and the player menu.
#include "console/devices/Manager_Control_CDP.h"
#include "common/testsupport/cd_player_cases.h"
#include "console/devices/tests/control_page_fixture.h"

namespace {

using namespace ctrltest;
using Cdp = CManager_Control_CDP;

COLORREF Shade(int base, int i) { return RGB(base, 16 * i + 8, 90); }

class CdPlayer : public ControlPageTest {
 protected:
  void SetUp() override {
    ControlPageTest::SetUp();
    g_GrolbalControl.m_bLocked = 0;
    for (auto& word : g_GrolbalControl.m_CdpState)
      for (auto& b : word) b = 0;
  }
  void TearDown() override {
    g_GrolbalControl.m_bLocked = 0;
    ControlPageTest::TearDown();
  }
  // The page on its device tab, every frame so far taken.
  Cdp& Panel() {
    Page();
    ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[3].CenterPoint());
    Sent();
    server_.Drain(30);
    return *Ctl().m_pCDP;
  }
  Cdp& Cd() { return *Ctl().m_pCDP; }
  void Button(int b) { ui_->Click(Cd().m_hWnd, Cd().m_rcTransport[b].CenterPoint()); }
  void Pad(int k) { ui_->Click(Cd().m_hWnd, Cd().m_rcKey[k].CenterPoint()); }
  // Digits typed on the keypad, then the key that plays the typed track.
  void TypeTrack(const char* digits) {
    for (const char* c = digits; *c; ++c) Pad(*c == '0' ? 9 : *c - '1');
    Pad(11);
  }
  void Select(int slot) { ui_->Click(Cd().m_hWnd, Cd().m_rcPlayer[slot].CenterPoint()); }
  void Answer(const Bytes& r) {
    ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_ANSWER, r.size(), reinterpret_cast<LPARAM>(r.data()));
  }
  void Status(BYTE port, BYTE media, BYTE state, BYTE low) {
    const Bytes r{port, media, state, low, 0, 0, 0, 0};
    ::SendMessage(Ctl().m_hWnd, WM_NET_SOURCE_STATUS, 8, reinterpret_cast<LPARAM>(r.data()));
  }
  COLORREF Pixel(const CWnd& w, CPoint client) {
    kui::PumpUntilIdle();
    const CPoint at = ktest::UiDriver::ToScreen(w.m_hWnd, client);
    return kui::GetWindowSurface(frame_->m_hWnd)->GetColor(at.x, at.y);
  }
  void Pictures() {
    CImgContainer& skin = g_ImgContainer;
    std::vector<COLORREF> digits, discs, plays, labels, media;
    for (int i = 0; i < 10; ++i) digits.push_back(Shade(10, i));
    for (int i = 0; i < 11; ++i) discs.push_back(Shade(40, i));
    for (int i = 0; i < 4; ++i) plays.push_back(Shade(70, i));
    for (int i = 0; i < 5; ++i) labels.push_back(Shade(100, i));
    for (int i = 0; i < 8; ++i) media.push_back(Shade(130, i));
    pictures_->SetCells(skin.m_Bmp_Control_CDP_Num, 6, 10, digits);
    pictures_->SetCells(skin.m_Bmp_Control_Deck_rolling, 57, 19, discs);
    pictures_->SetCells(skin.m_Bmp_Control_CDP_Play, 38, 30, plays);
    pictures_->SetCells(skin.m_Bmp_Control_Deck_lcd, 34, 8, labels);
    pictures_->SetCells(skin.m_Bmp_Control_disk_num, 36, 6, media);
  }
  // The three track digits the panel shows, read back from their colours.
  int ShownNumber() {
    int n = 0;
    for (int d = 0; d < 3; ++d) {
      const COLORREF c = Pixel(Cd(), Cd().m_rcDigit[d].CenterPoint());
      n = 10 * n + (GetGValue(c) - 8) / 16;
    }
    return n;
  }
  // The cell of a picture strip shown at the point: its index by the colour, -1 for another
  // picture.
  int Cell(CPoint at, int base) {
    const COLORREF c = Pixel(Cd(), at);
    return GetRValue(c) == base ? (GetGValue(c) - 8) / 16 : -1;
  }
  int Media() { return Cell(Cd().m_rcMedia.CenterPoint(), 130); }
  int Label() { return Cell(Cd().m_rcLabel.CenterPoint(), 100); }
  int Disc() { return Cell(Cd().m_rcDisc.TopLeft() + CPoint(2, 2), 40); }
  int PlayButton() { return Cell(Cd().m_rcTransport[Cdp::kPlayButton].CenterPoint(), 70); }
};

constexpr BYTE P1 = 0x00, P2 = 0x10, P3 = 0x20;

// The players and their slots come from the one list the remote clients number them by too.
TEST_F(CdPlayer, PlayerSlotsFollowTheSharedListOfCdSources) {
  Panel();
  for (const cdpcases::Case& c : cdpcases::Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kdev::CdPlayerSources(c.sources), c.players);
    for (int j = 0; j < 10; ++j) {
      _source_info& s = g_SystemConfig.m_Sources[j];
      s.bUse = c.sources[static_cast<std::size_t>(j)].used ? 1 : 0;
      s.nPort = c.sources[static_cast<std::size_t>(j)].port;
      s.nType = c.sources[static_cast<std::size_t>(j)].type;
    }
    Cd().FillPlayers();
    for (int slot = 0; slot < Cdp::kSlots; ++slot) {
      const Cdp::_cdp_player& p = Cd().m_Player[slot];
      if (slot < static_cast<int>(c.players.size())) {
        const kdev::CdSourceFacts& s = c.sources[static_cast<std::size_t>(c.players[static_cast<std::size_t>(slot)])];
        EXPECT_EQ(p.byPort, 0x10 * (s.port - 1)) << slot;
        EXPECT_EQ(p.nModel, s.type) << slot;
      } else {
        EXPECT_EQ(p.byPort, 0xFF) << slot;
      }
    }
  }
}

TEST_F(CdPlayer, TransportKeysAreTheKeysOfEachModelAndMedium) {
  struct Case {
    int model;
    BYTE mediaByte;  // of the status that tells the panel its medium
    BYTE cls, play, pause, stop, repeat;
    bool keyAfterStop;  // CD-K4: key 0x0F 100 ms after the stop key
  };
  const Case cases[] = {
      {0, 0x00, 0x10, 0x20, 0x22, 0x21, 0x29, false},  // CD-K1 on CD
      {2, 0x00, 0x13, 0x40, 0x42, 0x41, 0x49, false},  // CD-K3 on CD
      {1, 0x08, 0x11, 0xC0, 0xC2, 0xC1, 0xC9, false},  // CD-K2 on USB
      {3, 0x10, 0x11, 0xE0, 0xE2, 0xE1, 0xEA, true},   // CD-K4 on DRP
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Source(0, c.model, 2, L"CD 1");
    Panel();
    Status(P2, c.mediaByte, 0x00, 12);  // stopped, 12 tracks
    Sent();
    const BYTE seq = Seq();
    Button(Cdp::kPlayButton);
    EXPECT_EQ(Cd().m_Player[0].nState, Cdp::kPlaying);
    Button(Cdp::kPlayButton);
    EXPECT_EQ(Cd().m_Player[0].nState, Cdp::kPaused);
    const std::int64_t before = clock_.NowMs();
    Button(Cdp::kStopButton);
    EXPECT_EQ(clock_.NowMs() - before, c.keyAfterStop ? 100 : 0);
    Button(Cdp::kRepeatButton);
    std::vector<Bytes> want = Keys(seq, {{P2, c.cls, c.play}, {P2, c.cls, c.pause}, {P2, c.cls, c.stop}});
    BYTE next = static_cast<BYTE>(seq + 3);
    if (c.keyAfterStop) want.push_back(KeyFrame(next++, P2, 0x11, 0x0F));
    want.push_back(KeyFrame(next, P2, c.cls, c.repeat));
    EXPECT_EQ(Sent(), want);
    screen_.reset();
  }
}

TEST_F(CdPlayer, TracksGoOutAsDigitKeysOrAsTheStepKeysOfACdK4) {
  Source(0, 0, 1, L"CD 1");   // CD-K1
  Source(1, 7, 1, L"PC");     // not a CD player: no slot
  Source(2, 3, 3, L"CD 2");   // CD-K4
  Cdp& cd = Panel();
  ASSERT_EQ(cd.m_Player[1].byPort, P3);
  Status(P1, 0x00, 0x03, 0xE7);  // 999 tracks
  BYTE seq = Seq();
  TypeTrack("105");
  TypeTrack("7");
  EXPECT_EQ(Sent(), Keys(seq, {{P1, 0x10, 0x11}, {P1, 0x10, 0x10}, {P1, 0x10, 0x15}, {P1, 0x10, 0x17}}));
  // A fourth digit starts a new number; typing beyond the track count gives the count.
  for (int k : {0, 1, 2, 3}) Pad(k);
  EXPECT_EQ(cd.m_Player[0].nTrack, 4);
  Status(P1, 0x00, 0x00, 12);
  Pad(10);  // clear
  Pad(8);
  Pad(8);
  EXPECT_EQ(cd.m_Player[0].nTrack, 12);
  Pad(8);
  EXPECT_EQ(cd.m_Player[0].nTrack, 9);
  // Previous from track 1 goes to the last track, next from the last to track 1.
  Pad(10);
  Pad(0);
  Sent();
  seq = Seq();
  Button(Cdp::kPreviousButton);
  EXPECT_EQ(cd.m_Player[0].nState, Cdp::kStepBack);
  Button(Cdp::kNextButton);
  EXPECT_EQ(Sent(), Keys(seq, {{P1, 0x10, 0x11}, {P1, 0x10, 0x12}, {P1, 0x10, 0x11}}));

  // The CD-K4 steps with its own keys, on CD and on USB.
  Select(1);
  Status(P3, 0x00, 0x00, 5);
  seq = Seq();
  Button(Cdp::kPreviousButton);
  Button(Cdp::kNextButton);
  Status(P3, 0x08, 0x00, 5);
  Button(Cdp::kPreviousButton);
  EXPECT_EQ(Sent(), Keys(seq, {{P3, 0x11, 0x30}, {P3, 0x11, 0x2F}, {P3, 0x11, 0xD0}}));
}

TEST_F(CdPlayer, MediaButtonAndDrpChannelAndTheSilentCases) {
  Source(0, 0, 1, L"CD 1");  // CD-K1
  Source(1, 1, 2, L"CD 2");  // CD-K2
  Source(2, 3, 4, L"CD 3");  // CD-K4
  Pictures();
  Cdp& cd = Panel();
  // Play with no tracks does nothing; media select on a CD-K1 is logged and sends nothing.
  Button(Cdp::kPlayButton);
  Button(Cdp::kMediaButton);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(cd.m_Player[0].nState, Cdp::kStopped);
  // A CD-K2 on CD goes to USB: key 0x07 of its CD class, and the USB label shows.
  Select(1);
  EXPECT_EQ(Media(), 0);
  BYTE seq = Seq();
  Button(Cdp::kMediaButton);
  EXPECT_EQ(cd.m_Player[1].nMedia, 6);
  EXPECT_EQ(Media(), 6);
  Button(Cdp::kMediaButton);
  Button(Cdp::kMediaButton);
  EXPECT_EQ(cd.m_Player[1].nMedia, 0);
  EXPECT_EQ(Sent(), Keys(seq, {{P2, 0x11, 0x07}, {P2, 0x11, 0x08}, {P2, 0x11, 0x03}}));
  // The DRP channel of a CD-K4 on DRP: the first click selects channel 2, the sixth channel 1.
  Select(2);
  Status(0x30, 0x10, 0x00, 3);
  seq = Seq();
  for (int i = 0; i < 6; ++i) ui_->Click(cd.m_hWnd, cd.m_rcDrpButton.CenterPoint());
  std::vector<Bytes> sent = Sent();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[0], KeyFrame(seq, 0x30, 0x11, 0xF2));
  EXPECT_EQ(sent[5], KeyFrame(static_cast<BYTE>(seq + 5), 0x30, 0x11, 0xF1));
  // The button that sends key 0x01, and a player of the last slot sends to its port.
  ui_->Click(cd.m_hWnd, cd.m_rcKey01.CenterPoint());
  EXPECT_EQ(Sent(), Keys(static_cast<BYTE>(seq + 6), {{0x30, 0x11, 0x01}}));
  // An empty slot cannot be chosen.
  Select(4);
  EXPECT_EQ(cd.m_nSelected, 2);
}

TEST_F(CdPlayer, AnswersSetTheShownStateAndTheClientsStatusWords) {
  Source(0, 1, 1, L"CD 1");
  Cdp& cd = Panel();
  struct Case {
    const char* what;
    Bytes record;
    int state, media, count, track, repeat;
    bool statusWord;  // m_CdpState takes the answer
  };
  const Case cases[] = {
      {"CD stopped, 257 tracks, repeat 1", {P1, 0x11, 0x01, 0x04, 1, 1}, 0, 0, 257, 0, 1, true},
      {"CD playing track 9, repeat left", {P1, 0x11, 0x01, 0x0D, 0, 9}, 1, 0, 257, 9, 1, true},
      {"USB paused track 3", {P1, 0x11, 0x11, 0, 0, 0, 0x83, 0, 3}, 2, 6, 257, 3, 0, true},
      {"USB without a number", {P1, 0x11, 0x11, 0, 0, 0, 0x01, 0, 3}, 1, 6, 0, 0, 0, true},
      {"DRP playing track 300", {P1, 0x11, 0x15, 0, 0, 0, 0, 0, 0, 0x09, 1, 44}, 1, 7, 0, 300, 2, true},
      {"five-state answer on USB, repeat 4", {P1, 0x13, 0x01, 0x08, 0, 20, 7}, 0, 6, 20, 300, 4, true},
      {"class 0x3B: the panel only", {P1, 0x3B, 0x01, 0x1D, 0, 5, 1}, 1, 0, 20, 5, 2, false},
      // A medium byte of 0 gives no known medium; the panel still draws without reading
      // outside its pictures.
      {"five-state answer with medium byte 0", {P1, 0x13, 0x01, 0x00, 0, 20, 0}, 0, -1, 20, 5, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = g_GrolbalControl.m_CdpState[0][2].load();
    Answer(c.record);
    const Cdp::_cdp_player& p = cd.m_Player[0];
    EXPECT_EQ(p.nState, c.state);
    EXPECT_EQ(p.nMedia, c.media);
    EXPECT_EQ(p.nTrackCount, c.count);
    EXPECT_EQ(p.nTrack, c.track);
    EXPECT_EQ(p.nRepeat, c.repeat);
    const int number = c.state == 0 ? c.count : c.track;
    if (c.statusWord) {
      EXPECT_EQ(g_GrolbalControl.m_CdpState[0][0], c.state);
      EXPECT_EQ(g_GrolbalControl.m_CdpState[0][1], static_cast<BYTE>(c.media));
      EXPECT_EQ(g_GrolbalControl.m_CdpState[0][2] | g_GrolbalControl.m_CdpState[0][3] << 8, number);
    } else {
      EXPECT_EQ(g_GrolbalControl.m_CdpState[0][2], before);
    }
  }
  EXPECT_EQ(g_SystemConfig.m_nCdpTrackCount[0], 20);

  // An answer shorter than its class and sub-code read, or of another sub-code, changes nothing.
  const Cdp::_cdp_player kept = cd.m_Player[0];
  Answer({P1, 0x11, 0x15, 0, 0, 0, 0, 0, 0, 0x09, 1});
  Answer({P1, 0x11, 0x11, 0, 0, 0, 0x83, 0});
  Answer({P1, 0x13, 0x01, 0x01, 0, 7});
  Answer({P1, 0x11, 0x02, 0x01, 0, 7});
  EXPECT_EQ(cd.m_Player[0].nTrack, kept.nTrack);
  EXPECT_EQ(cd.m_Player[0].nState, kept.nState);
  EXPECT_EQ(cd.m_Player[0].nMedia, kept.nMedia);

  // A status record: media byte 0x18 is DRP, 8 is USB; the state's low bits carry bits 8..9.
  Status(P1, 0x18, 0x14, 0x02);
  EXPECT_EQ(cd.m_Player[0].nMedia, 7);
  EXPECT_EQ(cd.m_Player[0].nState, Cdp::kPlaying);
  EXPECT_EQ(cd.m_Player[0].nTrack, 2);
  Status(P1, 0x08, 0x02, 0x02);
  EXPECT_EQ(cd.m_Player[0].nMedia, 6);
  EXPECT_EQ(cd.m_Player[0].nTrackCount, 0x202);
}

TEST_F(CdPlayer, ThePanelShowsTheAnsweredStateAndTurnsTheDiscWhilePlaying) {
  Source(0, 0, 1, L"CD 1");
  Source(1, 0, 2, L"CD 2");
  Pictures();
  Panel();
  Status(P1, 0x00, 0x00, 42);
  EXPECT_EQ(ShownNumber(), 42);
  EXPECT_EQ(Label(), 3);  // stopped
  EXPECT_EQ(Disc(), 10);  // the still disc
  Status(P1, 0x00, 0x04, 7);
  EXPECT_EQ(ShownNumber(), 7);
  EXPECT_EQ(PlayButton(), 0);
  // The disc and its label follow at the animation's first tick.
  ui_->Advance(1000);
  EXPECT_EQ(Label(), 2);  // playing
  EXPECT_EQ(Disc(), 0);
  ui_->Advance(2000);
  EXPECT_EQ(Disc(), 2);
  Status(P1, 0x00, 0x08, 7);
  EXPECT_EQ(Label(), 4);  // paused: the disc stands where it was
  EXPECT_EQ(PlayButton(), 2);
  ui_->Advance(2000);
  EXPECT_EQ(Disc(), 2);
  // The other player's answers change its own slot only; choosing it shows its state.
  Status(P2, 0x08, 0x00, 5);
  EXPECT_EQ(ShownNumber(), 7);
  Select(1);
  EXPECT_EQ(ShownNumber(), 5);
  EXPECT_EQ(Media(), 6);
  // Typed digits show at once, even on a stopped player.
  Pad(2);
  EXPECT_EQ(ShownNumber(), 3);

  // The page's own picture of the tab holds the same panel.
  ::InvalidateRect(screen_->m_hWnd, nullptr, TRUE);
  EXPECT_EQ(Media(), 6);
}

TEST_F(CdPlayer, LockedConsoleOnlyShowsTheMessageAndTheMenuNamesThePlayer) {
  Source(0, 7, 1, L"PC");
  Source(1, 2, 1, L"Hall CD");
  Cdp& cd = Panel();
  Status(P1, 0x00, 0x00, 9);
  g_GrolbalControl.m_bLocked = 1;
  Button(Cdp::kPlayButton);
  Pad(0);
  EXPECT_TRUE(Sent().empty());
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[1].Find(L"locked"), -1);
  g_GrolbalControl.m_bLocked = 0;
  ui_->Click(cd.m_hWnd, cd.m_rcPlayer[0].CenterPoint(), VK_RBUTTON);
  ASSERT_EQ(menus_.size(), 1u);
  ASSERT_EQ(menus_[0].items.size(), 1u);
  EXPECT_EQ(menus_[0].items[0].text, L"Hall CD");
  ui_->Click(cd.m_hWnd, cd.m_rcPlayer[3].CenterPoint(), VK_RBUTTON);
  EXPECT_EQ(menus_.size(), 1u);
}

}  // namespace
