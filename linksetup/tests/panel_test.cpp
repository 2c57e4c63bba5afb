// The device panels driven as the operator would, with the demo skin's pictures: each kind's
// keys as the module frames they write (golden bytes from the frame and key table definitions),
// the frames the traffic log records, and the face drawn from recorded status answers.
#include <map>

#include "data/skingen/SkinGen.h"
#include "linksetup/tests/kovex_fixture.h"

namespace {

using namespace kovtest;

constexpr BYTE kCdK1 = 0x10, kCdK2 = 0x11, kCdK3 = 0x13, kTuner = 0x0B;
constexpr int kDeckA = -1, kDeckB = -2;  // presses on the deck A/B buttons

// Module 1: channel 1 CD-K1, 2 CD-K2, 3 CD-K3, 4 CD-K4, 5 tuner, 6 deck, 7 user device and on
// Trell channel 8 a CD-K1. User commands 1 and 3 hold bytes, 2 none.
std::string PanelConfig() {
  return "Kov,0\r\nKov,\r\nKov1,CD-K1,CD-K2,CD-K3,CD-K4,TUNER,DECK,USER1,CD-K1,NONE,NONE,NONE,NONE,\r\n"
         "Kov2,\r\nKov3,\r\nKov4,\r\nComPort,COM5,BaudRate,9600\r\nPump,1,01,02\r\nPump,2,\r\nPump,3,a1,b2,c3,d4,e5\r\n";
}

// The header of a module frame from the tool: '[' 0, 0x0210, module 0, 0x82, the sequence, the
// length, 0x0210, register 0x0400, the header check.
Bytes Header(BYTE seq, int length) {
  Bytes f = {0x5B, 0x00, 0x10, 0x02, 0x00, 0x00, 0x82, seq, static_cast<BYTE>(length), 0x00, 0x10, 0x02, 0x00, 0x04};
  unsigned sum = 0;
  for (int i = 2; i < 14; ++i) sum += f[i];
  f.push_back(Neg(sum));
  return f;
}

// A key command frame: on a serial channel the five command bytes, on a Trell channel the
// device type and key code with the check and ']' at 19 and 20 and again at 22 and 23 (byte 21
// as the panel's buffer held it: 0 in a new panel).
Bytes KeyFrame(int channel, BYTE type, BYTE code, BYTE seq) {
  const BYTE cmd[5] = {0xFE, 0x03, type, code, static_cast<BYTE>(0xFE + 0x03 + type + code)};
  if (channel < 6) return ModuleFrame(0, channel, Bytes(cmd, cmd + 5), 0x82, seq);
  Bytes f = Header(seq, 4);
  f.insert(f.end(), {static_cast<BYTE>(channel), 0x00, type, code});
  const BYTE check = Neg(static_cast<unsigned>(channel) + type + code);
  f.insert(f.end(), {check, 0x5D, 0x00, check, 0x5D});
  return f;
}

// A user command frame: the length is the byte count alone; bytes after the data up to 21 as
// the buffer held them (0 in a new panel).
Bytes UserFrame(int channel, const Bytes& data, BYTE seq) {
  Bytes f = Header(seq, static_cast<int>(data.size()));
  f.insert(f.end(), {static_cast<BYTE>(channel), 0x00});
  f.insert(f.end(), data.begin(), data.end());
  unsigned sum = static_cast<unsigned>(channel);
  for (BYTE b : data) sum += b;
  f.resize(22, 0x00);
  f.insert(f.end(), {Neg(sum), 0x5D});
  return f;
}

class KovexPanel : public KovexDialog {
 protected:
  void SetUp() override {
    KovexDialog::SetUp();
    // The tool's folder of the demo skin.
    for (const std::wstring& name : skingen::KovexPictureNames()) {
      std::shared_ptr<kgdi::Surface> picture = skin_.PictureIn(L"image", name);
      ASSERT_TRUE(picture);
      ASSERT_TRUE(kgdi::WriteBmpFile(*picture, (dir_ / "image" / std::filesystem::path(name)).string()));
    }
    Open(PanelConfig());
  }
  CCDView* Panel(int channel) const { return dlg_->m_pPanel[0][channel]; }
  void ShowPageOf(int channel) {
    ui_->Click(At(channel < 6 ? 700 : 760, 45));
    ui_->Pump();
  }
  CPoint PointOf(int channel, int press) const {
    const CCDView* p = Panel(channel);
    const CRect& r = press == kDeckA || press == kDeckB ? p->DeckButtonRect(press == kDeckB) : p->ControlRect(press);
    return ktest::UiDriver::ToScreen(p->m_hWnd, r.CenterPoint());
  }
  void Press(int channel, int press) {
    ShowPageOf(channel);
    ui_->Click(PointOf(channel, press));
    ui_->Pump();
  }
  Bytes Written(std::size_t frames) { return pty_.ReadMaster(24 * frames, 2000); }
  bool NothingWritten() { return pty_.ReadMaster(1, 100).empty(); }
  // Whether the panel shows, at dest (panel coordinates), the picture's part from (sx, sy) of
  // its top-down surface.
  bool Shows(int channel, const CRect& dest, const wchar_t* picture, int sx, int sy) {
    ui_->Pump();
    std::shared_ptr<kgdi::Surface> cells = skin_.PictureIn(L"image", picture);
    CRect at = dest;
    at.OffsetRect(dlg_->m_rcPanel[channel % 6].TopLeft());
    for (int y = 0; y < dest.Height(); ++y)
      for (int x = 0; x < dest.Width(); ++x)
        if (kui::GetWindowSurface(H())->GetColor(at.left + x, at.top + y) != cells->GetColor(sx + x, sy + y))
          return false;
    return true;
  }

  skingen::SkinGenerator skin_;
};

TEST_F(KovexPanel, EachKindsKeysWriteTheirFramesAndTheLogKeepsTheKeyedOnes) {
  struct Case {
    const char* name;
    int channel;
    std::vector<int> presses;
    std::vector<std::pair<BYTE, BYTE>> keys;  // device type and key code of each frame written
    bool logged;  // the disc kind, random and track entry frames
  };
  const Case cases[] = {
      {"CD-K1 play, stop", 0, {CCDView::kPlay, CCDView::kStop}, {{kCdK1, 0x20}, {kCdK1, 0x21}}, false},
      {"CD-K1 random", 0, {CCDView::kRandom}, {{kCdK1, 0x28}}, true},
      {"CD-K1 buttons 13 and 15 send their key, then key 23", 0, {13, 15},
       {{kCdK1, 0x26}, {kCdK1, 0x2E}, {kCdK1, 0x25}, {kCdK1, 0x2E}}, false},
      {"CD-K1 numerals 1 2 3 4 keep 234", 0, {0, 1, 2, 3, 11}, {{kCdK1, 0x12}, {kCdK1, 0x13}, {kCdK1, 0x14}}, true},
      {"CD-K1 track 105", 0, {0, 9, 4, 11}, {{kCdK1, 0x11}, {kCdK1, 0x10}, {kCdK1, 0x15}}, true},
      {"CD-K1 track 7 sends one numeral", 0, {6, 11}, {{kCdK1, 0x17}}, true},
      {"CD-K1 a new number's 0 is 10", 0, {9, 11}, {{kCdK1, 0x11}, {kCdK1, 0x10}}, true},
      {"CD-K2 disc kind button: keys 32, 33, 31", 1, {16, 16, 16}, {{kCdK2, 0x07}, {kCdK2, 0x08}, {kCdK2, 0x03}}, true},
      {"CD-K2 repeat", 1, {CCDView::kRepeat}, {{kCdK2, 0x29}}, false},
      {"CD-K3 disc kind button: key 47", 2, {16}, {{kCdK3, 0x4A}}, true},
      {"CD-K4 button 13 without key 23, typed as a CD-K2", 3, {13}, {{kCdK2, 0x30}}, false},
      {"CD-K4 disc kind to 2", 3, {16, 16}, {{kCdK2, 0x07}, {kCdK2, 0x08}}, true},
      {"CD-K4 disc buttons 1 and 6 on disc kind 2", 3, {CCDView::kDisc1, CCDView::kDisc1 + 5},
       {{kCdK2, 0xF1}, {kCdK2, 0xF6}}, false},
      {"tuner channel 1 0", 4, {0, 9, 11}, {{kTuner, 0x11}, {kTuner, 0x10}}, false},
      {"tuner 0 alone is 10, clear makes 0", 4, {9, 10, 11}, {{kTuner, 0x10}}, false},
      {"deck B play, play again, stop", 5, {kDeckB, CCDView::kPlay, CCDView::kPlay, CCDView::kStop},
       {{0xF3, 0x35}, {0xF3, 0xFF}, {0xF3, 0x36}}, false},
      {"deck A again", 5, {kDeckA, CCDView::kStop}, {{0xF2, 0x36}}, false},
      {"Trell channel: the short form", 7, {CCDView::kRandom}, {{kCdK1, 0x28}}, true},
  };
  std::map<int, BYTE> seq;  // each panel counts its own frames
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int logStart = Log().GetLength();
    for (int p : c.presses) Press(c.channel, p);
    const Bytes written = Written(c.keys.size());
    Bytes expected;
    for (const auto& [type, code] : c.keys) {
      const Bytes frame = KeyFrame(c.channel, type, code, seq[c.channel]++);
      expected.insert(expected.end(), frame.begin(), frame.end());
      const CString text = kov::FrameText(frame.data(), c.channel < 6 ? 24 : 21);
      EXPECT_EQ(Log().Find(text + L"\r\n", logStart) != -1, c.logged) << Log().GetString();
    }
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(NothingWritten());
  }
  EXPECT_EQ(Panel(0)->m_nTrack, 10);
  EXPECT_EQ(Panel(4)->m_nTunerChannel, 0);
  EXPECT_EQ(Panel(3)->m_nDiscKind, 2);
  EXPECT_EQ(dlg_->m_Channel[0][3].discKind, 2);  // kept in the channel's record
  EXPECT_EQ(dlg_->m_Channel[0][1].discKind, 0);  // around again
  EXPECT_TRUE(Panel(0)->m_bRandom);
}

TEST_F(KovexPanel, UserKeysSendTheEditorsCommandsAsTheyStand) {
  Press(6, 0);   // command 1
  Press(6, 1);   // command 2: empty
  Press(6, 2);   // command 3
  Press(6, 10);  // clear and enter send nothing
  Press(6, 11);
  Bytes expected = UserFrame(6, {0x01, 0x02}, 0);
  const Bytes five = UserFrame(6, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5}, 1);
  expected.insert(expected.end(), five.begin(), five.end());
  EXPECT_EQ(Written(2), expected);
  EXPECT_TRUE(NothingWritten());
  // A command longer than the editor shows (only Config.csv can hold one) is not sent.
  dlg_->m_UserCmd[3] = {1, 2, 3, 4, 5, 6};
  Press(6, 3);
  EXPECT_TRUE(NothingWritten());
}

TEST_F(KovexPanel, KeysShowPressedAndAReleaseOutsideChangesNothing) {
  CCDView* cd = Panel(0);
  const CRect key = cd->ControlRect(4);  // numeral 5: column 5
  ui_->Press(PointOf(0, 4));
  EXPECT_TRUE(Shows(0, key, L"Control_num.bmp", 15 * 5, 13));  // the pressed row
  ui_->Release(PointOf(0, 5));
  EXPECT_TRUE(Shows(0, key, L"Control_num.bmp", 15 * 5, 0));
  EXPECT_EQ(cd->m_nTrack, 0);
  EXPECT_TRUE(cd->m_bNewEntry);
  EXPECT_TRUE(NothingWritten());
  // The same on the random lamp: nothing sent, the lamp stays off.
  ui_->Press(PointOf(0, CCDView::kRandom));
  ui_->Release(PointOf(0, CCDView::kPlay));
  EXPECT_FALSE(cd->m_bRandom);
  EXPECT_TRUE(Shows(0, cd->ControlRect(CCDView::kRandom), L"Random.bmp", 0, 0));
  EXPECT_TRUE(NothingWritten());
  // The repeat button cycles 0, 1, 2, 0 on a CD-K2 and 0..4 on a CD-K3, which shows looks
  // 0, 3, 4, 1, 2.
  for (int expected : {1, 2, 0}) {
    Press(1, CCDView::kRepeat);
    EXPECT_EQ(Panel(1)->m_nRepeatMode, expected);
    EXPECT_TRUE(Shows(1, Panel(1)->ControlRect(CCDView::kRepeat), L"Repeat_Image.bmp", 152 * expected, 0));
  }
  const int looks[5] = {0, 3, 4, 1, 2};
  for (int mode : {1, 2, 3, 4, 0}) {
    Press(2, CCDView::kRepeat);
    EXPECT_EQ(Panel(2)->m_nRepeatMode, mode);
    EXPECT_TRUE(Shows(2, Panel(2)->ControlRect(CCDView::kRepeat), L"Repeat_Image.bmp", 152 * looks[mode], 0));
  }
  Written(8);
  // The disc kind button of a CD-K1 does nothing.
  Press(0, 16);
  EXPECT_TRUE(NothingWritten());
}

TEST_F(KovexPanel, TheDeckRollsWhilePlayingAndItsLetterCarriesOn) {
  CCDView* deck = Panel(5);
  EXPECT_TRUE(Shows(5, deck->DeckButtonRect(false), L"Deck_Channel.bmp", 80, 0));  // A chosen
  Press(5, CCDView::kPlay);
  EXPECT_EQ(deck->m_nPlayState, CCDView::kPlaying);
  EXPECT_EQ(deck->m_nRollFrame, 9);
  ui_->Advance(699);
  EXPECT_EQ(deck->m_nRollFrame, 9);
  ui_->Advance(1);
  EXPECT_EQ(deck->m_nRollFrame, 0);
  ui_->Advance(700 * 9);
  EXPECT_EQ(deck->m_nRollFrame, 9);
  EXPECT_TRUE(Shows(5, deck->ControlRect(CCDView::kPlay), L"Deck_Play_btn0.bmp", 0, 0));
  EXPECT_TRUE(Shows(5, CRect(85, 20, 119, 29), L"Deck_lcd.bmp", 0, 0));  // PLAY
  // Play again pauses: the animation stands, the timer runs on.
  Press(5, CCDView::kPlay);
  EXPECT_EQ(deck->m_nPlayState, CCDView::kPaused);
  ui_->Advance(1400);
  EXPECT_EQ(deck->m_nRollFrame, 9);
  EXPECT_TRUE(Shows(5, deck->ControlRect(CCDView::kPlay), L"Deck_Play_btn0.bmp", 53 * 3, 0));
  // Stop: the still cell.
  Press(5, CCDView::kStop);
  EXPECT_EQ(deck->m_nPlayState, CCDView::kStopped);
  EXPECT_TRUE(Shows(5, CRect(85, 20, 119, 29), L"Deck_lcd.bmp", 34, 0));  // STOP
  // Buttons 13 and 15 set the two wind states.
  Press(5, 13);
  EXPECT_EQ(deck->m_nPlayState, 4);
  Press(5, 15);
  EXPECT_EQ(deck->m_nPlayState, 3);
  EXPECT_TRUE(Shows(5, CRect(85, 20, 119, 29), L"Deck_lcd.bmp", 34 * 3, 0));
  // Deck B: its button chosen, and every later command carries 0xF3.
  Press(5, kDeckB);
  EXPECT_TRUE(Shows(5, deck->DeckButtonRect(true), L"Deck_Channel.bmp", 120, 0));
  EXPECT_TRUE(Shows(5, deck->DeckButtonRect(false), L"Deck_Channel.bmp", 0, 0));
  Written(7);
  Press(5, CCDView::kStop);
  EXPECT_EQ(Written(1), KeyFrame(5, 0xF3, 0x36, 7));
}

TEST_F(KovexPanel, StatusAnswersShowOnTheFace) {
  auto answer = [&](int channel, const Bytes& a) {
    for (std::size_t at = 0; at < a.size(); at += 5)
      Deliver(ModuleFrame(0, channel, Bytes(a.begin() + at, a.begin() + std::min(a.size(), at + 5))));
  };
  CCDView* cd = Panel(0);
  // CD-K1 playing track 123 with power, random and repeat mode 1.
  answer(0, {0xFE, 0x05, 0x10, 0x01, 0x15, 0x00, 0x7B});
  EXPECT_EQ(cd->m_nPlayState, CCDView::kPlaying);
  EXPECT_EQ(cd->m_nTrack, 123);
  EXPECT_EQ(cd->m_nRepeatMode, 1);
  EXPECT_TRUE(cd->m_bRandom);
  EXPECT_TRUE(cd->m_bPower);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Shows(0, CRect(115 + 8 * i, 40, 121 + 8 * i, 50), L"CDP_Num.bmp", 6 * (i + 1), 0)) << i;
  EXPECT_TRUE(Shows(0, cd->ControlRect(CCDView::kRandom), L"Random.bmp", 35, 0));
  EXPECT_TRUE(Shows(0, cd->ControlRect(CCDView::kPower), L"btn_Power.bmp", 35, 0));
  EXPECT_TRUE(Shows(0, cd->ControlRect(CCDView::kRepeat), L"Repeat_Image.bmp", 152, 0));
  ui_->Advance(700);
  EXPECT_EQ(cd->m_nRollFrame, 0);
  ui_->Advance(700);
  EXPECT_EQ(cd->m_nRollFrame, 1);
  // Paused: the state display shows it and the animation stands.
  answer(0, {0xFE, 0x05, 0x10, 0x01, 0x17, 0x00, 0x7B});
  EXPECT_EQ(cd->m_nPlayState, CCDView::kPaused);
  EXPECT_TRUE(Shows(0, CRect(85, 20, 119, 29), L"Deck_lcd.bmp", 68, 0));
  ui_->Advance(1400);
  EXPECT_EQ(cd->m_nRollFrame, 1);
  // Stopped at track 5, power off: the animation at frame 0, stopped.
  answer(0, {0xFE, 0x05, 0x10, 0x00, 0x00, 0x00, 0x05});
  EXPECT_EQ(cd->m_nPlayState, CCDView::kStopped);
  EXPECT_EQ(cd->m_nTrack, 5);
  EXPECT_EQ(cd->m_nRollFrame, 0);
  EXPECT_FALSE(cd->m_bPower);
  EXPECT_TRUE(Shows(0, CRect(85, 20, 119, 29), L"Deck_lcd.bmp", 34, 0));
  ui_->Advance(2100);
  EXPECT_EQ(cd->m_nRollFrame, 0);
  // CD-K3 on its third disc: disc button 3 lit, disc number 2.
  answer(2, {0xFE, 0x06, 0x13, 0x00, 0x00, 0x00, 0x01, 0x03});
  EXPECT_EQ(Panel(2)->m_nDisc, 2);
  EXPECT_TRUE(Shows(2, Panel(2)->ControlRect(CCDView::kDisc1 + 2), L"Control_num.bmp", 45, 13));
  EXPECT_TRUE(Shows(2, Panel(2)->ControlRect(CCDView::kDisc1), L"Control_num.bmp", 15, 0));
  EXPECT_TRUE(Shows(2, CRect(65, 36, 101, 42), L"disk_num.bmp", 72, 0));
  // CD-K4 with a changer's answer (kind 5): disc kind 2, disc 5 chosen.
  answer(3, {0xFE, 0x0C, 0x11, 0x14, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x09, 0x05});
  EXPECT_EQ(Panel(3)->m_nDiscKind, 2);
  EXPECT_EQ(Panel(3)->m_nSelectedDisc, 1);  // s[14] = a[13] & 3
  EXPECT_EQ(Panel(3)->m_nTrack, 9);
}

}  // namespace
