// The tuner panel with its preset dialog and Tuner_Cfg, and the cassette deck panel: keys to
// golden frames, the texts shown and told to the remote clients, presets edited, saved and
// reloaded, refusals, a damaged file, and the deck's states and keys.
#include "console/devices/DlgTunerPreset.h"
#include "console/devices/Manager_Control_Deck.h"
#include "console/devices/Manager_Control_Tuner.h"
#include "console/devices/TunerCfg.h"
#include "console/devices/tests/control_page_fixture.h"
#include "platform/profile/profile.h"

namespace {

using namespace ctrltest;
using Deck = CManager_Control_Deck;
using Dlg = CDlgTunerPreset;

constexpr BYTE kTunerPort = 0x20;

// The text of a notice's UTF-16LE field: a 16-bit big-endian byte count at `at`, the text after.
CString Utf16At(const Bytes& n, std::size_t& at) {
  const std::size_t bytes = static_cast<std::size_t>(n[at] << 8 | n[at + 1]);
  CString s;
  for (std::size_t i = 0; i + 1 < bytes; i += 2) s += static_cast<wchar_t>(n[at + 2 + i] | n[at + 3 + i] << 8);
  at += 2 + bytes;
  return s;
}

class DevicePanels : public ControlPageTest {
 protected:
  void SetUp() override {
    ControlPageTest::SetUp();
    g_GrolbalControl.m_bLocked = 0;
    g_GrolbalControl.m_byDeckState = 0;
    consoletest::WriteIni(app_, "Language.QXF",
                          "[ENG]\n3=The console is locked.\n4=Log in first.\n7=No more room\n17=Type a frequency\n"
                          "18=Type a name\n19=Same frequency\n20=Same name\n137=Modify\n");
    kprofile::FlushCache();
  }
  void TearDown() override {
    g_GrolbalControl.m_bLocked = 0;
    ControlPageTest::TearDown();
  }
  void Tab3() {
    ui_->Click(Ctl().m_hWnd, Ctl().m_rcTab[3].CenterPoint());
    Sent();
    server_.Drain(30);
  }
  void TunerFile(const std::string& text) {
    consoletest::WriteIni(app_, "Tuner_Cfg.QXF", text);
    kprofile::FlushCache();
  }
  CManager_Control_Tuner& Tuner() { return *Ctl().m_pTuner; }
  Deck& DeckPanel() { return *Ctl().m_pDeck; }
  void TunerKey(int k) { ui_->Click(Tuner().m_hWnd, Tuner().m_rcKey[k].CenterPoint()); }
  void Preset(const char* digits) {
    for (const char* c = digits; *c; ++c) TunerKey(*c == '0' ? 9 : *c - '1');
  }
  void DeckButton(int b) { ui_->Click(DeckPanel().m_hWnd, DeckPanel().m_rcButton[b].CenterPoint()); }
  // The tuner texts the clients were told ('I': preset, FM, frequency, name: the client shows the
  // first large and the second below it, as the console shows them).
  struct TunerText {
    int preset, fm;
    CString name, freq;
    bool operator==(const TunerText&) const = default;
  };
  std::vector<TunerText> TunerTexts() {
    std::vector<TunerText> out;
    for (const Bytes& n : Notices()) {
      if (n[0] != 'I') continue;
      std::size_t at = 3;
      TunerText t{n[1], n[2], {}, {}};
      t.freq = Utf16At(n, at);
      t.name = Utf16At(n, at);
      out.push_back(t);
    }
    return out;
  }
  // The deck keys queued (command 0x26: port, 0xF2, key character) and the clients' deck states.
  std::vector<std::pair<BYTE, BYTE>> DeckKeys() {
    std::vector<std::pair<BYTE, BYTE>> out;
    for (const Bytes& d : Sent()) {
      EXPECT_EQ(d[14], 0x26);
      EXPECT_EQ(d[17], 0xF2);
      out.emplace_back(d[16], d[18]);
    }
    return out;
  }
  std::vector<int> DeckStates() {
    std::vector<int> out;
    for (const Bytes& n : Notices())
      if (n[0] == 'K') out.push_back(n[1]);
    return out;
  }
  // Runs the preset dialog from the tuner panel's button; `drive` works the open dialog.
  void WithDialog(const std::function<void(Dlg&, HWND)>& drive) {
    ui_->OnModal([&](const kui::ModalInfo& info) {
      if (auto* dlg = dynamic_cast<Dlg*>(info.dialog)) {
        drive(*dlg, info.hwnd);
        ui_->Click(::GetDlgItem(info.hwnd, IDCANCEL));
        return ktest::UiDriver::kLetRun;
      }
      boxes_.push_back(info.text);
      return IDOK;
    });
    ui_->Click(Tuner().m_hWnd, Tuner().m_rcDialogButton.CenterPoint());
  }
  void Row(Dlg& dlg, int row) {
    CRect r;
    dlg.m_List.GetItemRect(row, &r, LVIR_BOUNDS);
    ui_->Click(dlg.m_List.m_hWnd, r.CenterPoint());
  }
  void Fields(HWND dlg, const wchar_t* freq, const wchar_t* name, int band) {
    ::SetDlgItemText(dlg, Dlg::IDC_FREQ, freq);
    ::SetDlgItemText(dlg, Dlg::IDC_NAME, name);
    ui_->Click(::GetDlgItem(dlg, band ? Dlg::IDC_FM : Dlg::IDC_AM));
  }
  void Press(HWND dlg, int id) { ui_->Click(::GetDlgItem(dlg, id)); }
  static CString Read(const wchar_t* section, const wchar_t* key) {
    wchar_t buf[64] = {};
    ::GetPrivateProfileStringW(section, key, L"-", buf, 64, ktuner::FilePath());
    return buf;
  }
};

TEST_F(DevicePanels, TunerTypesPresetsAndSendsTheirNumbersAndTexts) {
  Source(3, 4, 3, L"Tuner");
  TunerFile(
      "[Preset]\nLast=73\nMax=3\n[7]\nBand=FM\nFreq=98.1\nName=Fenwold FM\n[25]\nBand=fm\nFreq=1053\nName=Talk\n"
      "[12]\nBand=AM\nFreq=00.0\nName=Empty\n");
  Page();
  Tab3();
  EXPECT_EQ(Tuner().m_nPreset, 73);  // "Last" is taken as it is
  EXPECT_EQ(Tuner().m_byPort, kTunerPort);
  // What the panel shows is kept for the clients that log in later (FM 87.5 by default).
  {
    CSingleLock lock(&net_.m_csLock, TRUE);
    EXPECT_TRUE(net_.m_TunerText.known);
    EXPECT_EQ(net_.m_TunerText.value, 73);
    EXPECT_EQ(net_.m_TunerText.flag, 1);
    EXPECT_EQ(net_.m_TunerText.text1, L"87.5");
  }
  // Typing: 5, 7 gives 40; a third digit starts a new number.
  Preset("57");
  EXPECT_EQ(Tuner().m_nPreset, 40);
  Preset("123");
  EXPECT_EQ(Tuner().m_nPreset, 3);
  TunerKey(10);
  Preset("7");
  TunerKey(11);
  EXPECT_EQ(Sent(), Keys(static_cast<BYTE>(Seq() - 1), {{kTunerPort, 0x0B, 0x17}}));
  EXPECT_EQ(TunerTexts(), (std::vector<TunerText>{{7, 1, L"Fenwold FM", L"98.1"}}));
  EXPECT_EQ(Tuner().m_strName, L"Fenwold FM");
  // Two digits go out 100 ms apart; band "fm" is not exactly "FM": AM.
  Preset("25");
  const BYTE seq = Seq();
  const std::int64_t before = clock_.NowMs();
  TunerKey(11);
  EXPECT_EQ(clock_.NowMs() - before, 100);
  EXPECT_EQ(Sent(), Keys(seq, {{kTunerPort, 0x0B, 0x12}, {kTunerPort, 0x0B, 0x15}}));
  EXPECT_EQ(Tuner().m_bFM, 0);
  // A preset without "Freq" shows and sends 87.5; frequency "00.0" is sent nowhere.
  Preset("30");
  TunerKey(11);
  EXPECT_EQ(Tuner().m_strFreq, L"87.5");
  EXPECT_EQ(Tuner().m_strName, L"No Name");
  Preset("12");
  TunerKey(11);
  EXPECT_EQ(Tuner().m_strFreq, L"00.0");
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_EQ(TunerTexts(), (std::vector<TunerText>{{25, 0, L"Talk", L"1053"}, {30, 1, L"No Name", L"87.5"}}));
  // The console keeps the preset it ends with.
  screen_.reset();
  kprofile::FlushCache();
  EXPECT_EQ(Read(L"Preset", L"Last"), L"12");
  EXPECT_EQ(Read(L"7", L"Name"), L"Fenwold FM");
}

TEST_F(DevicePanels, TunerWithoutASourceTellsTheClientsButSendsNoKeyAndTheLockHoldsIt) {
  TunerFile("[5]\nFreq=91.9\nName=Jazz\n");
  Page();
  Tab3();
  EXPECT_EQ(Tuner().m_byPort, 0xFF);
  Preset("5");
  TunerKey(11);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(TunerTexts(), (std::vector<TunerText>{{5, 1, L"Jazz", L"91.9"}}));
  // A tuner source configured later gives the port; removed again, the port is gone.
  Source(0, 4, 2, L"Tuner");
  ::SendMessage(screen_->m_hWnd, WM_SOURCE_CONFIG_CHANGED, 0, 0);
  EXPECT_EQ(Tuner().m_byPort, 0x10);
  g_SystemConfig.m_Sources[0].bUse = 0;
  ::SendMessage(screen_->m_hWnd, WM_SOURCE_CONFIG_CHANGED, 0, 0);
  EXPECT_EQ(Tuner().m_byPort, 0xFF);
  g_GrolbalControl.m_bLocked = 1;
  TunerKey(2);
  EXPECT_EQ(Tuner().m_nPreset, 5);
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(DevicePanels, PresetDialogEditsTunerCfgAndRefusesDuplicatesAndEmptyFields) {
  TunerFile("[Preset]\nLast=4\nMax=3\n[1]\nBand=FM\nFreq=89.1\nName=One\n[2]\nBand=AM\nFreq=603\nName=Two\n"
            "[3]\nBand=FM\nFreq=95.5\nName=Three\n");
  Page();
  Tab3();
  WithDialog([&](Dlg& dlg, HWND h) {
    ASSERT_EQ(dlg.m_List.GetItemCount(), 3);
    EXPECT_EQ(dlg.m_List.GetItemText(1, 2), L"603");
    // Nothing chosen yet: modify and delete do nothing.
    Press(h, IDOK);
    Press(h, Dlg::IDC_DELETE);
    EXPECT_EQ(dlg.m_nCount, 3);
    // Refusals, in their order.
    Fields(h, L"", L"New", 1);
    Press(h, Dlg::IDC_ADD);
    Fields(h, L"91.0", L"", 1);
    Press(h, Dlg::IDC_ADD);
    Fields(h, L"89.1", L"New", 1);  // 89.1 is on FM already
    Press(h, Dlg::IDC_ADD);
    Fields(h, L"91.0", L"One", 1);
    Press(h, Dlg::IDC_ADD);
    EXPECT_EQ(dlg.m_nCount, 3);
    // The same frequency on the other band is another station; a percent sign stays as typed.
    Fields(h, L"89.1", L"100% Hits", 0);
    Press(h, Dlg::IDC_ADD);
    EXPECT_EQ(dlg.m_nCount, 4);
    EXPECT_EQ(dlg.m_List.GetItemText(3, 3), L"100% Hits");
    // Modify entry 2: it keeps its number and changes its own section only.
    Row(dlg, 1);
    EXPECT_EQ(dlg.m_nSelected, 1);
    CString shown;
    dlg.m_editFreq.GetWindowText(shown);
    EXPECT_EQ(shown, L"603");
    EXPECT_EQ(dlg.m_radioAM.GetCheck(), BST_CHECKED);
    Fields(h, L"1080", L"Two", 0);
    Press(h, IDOK);
    kprofile::FlushCache();
    EXPECT_EQ(Read(L"2", L"Freq"), L"1080");
    // Delete entry 2 of 4: the file is written anew and the later entries move down.
    Press(h, Dlg::IDC_DELETE);
  });
  EXPECT_EQ(boxes_, (std::vector<CString>{L"Type a frequency", L"Type a name", L"Same frequency", L"Same name"}));
  kprofile::FlushCache();
  EXPECT_EQ(Read(L"Preset", L"Max"), L"3");
  EXPECT_EQ(Read(L"Preset", L"Last"), L"4");
  EXPECT_EQ(Read(L"2", L"Name"), L"Three");
  EXPECT_EQ(Read(L"3", L"Name"), L"100% Hits");
  EXPECT_EQ(Read(L"3", L"Band"), L"AM");
  EXPECT_EQ(Read(L"4", L"Name"), L"-");
  // Opened again, the dialog lists what was saved.
  WithDialog([&](Dlg& dlg, HWND) {
    ASSERT_EQ(dlg.m_List.GetItemCount(), 3);
    EXPECT_EQ(dlg.m_List.GetItemText(1, 3), L"Three");
    EXPECT_EQ(dlg.m_List.GetItemText(2, 1), L"AM");
  });
  // The panel shows the texts of its preset as loaded until the next preset change.
  EXPECT_EQ(Tuner().m_strName, L"No Name");
}

// Tuner_Cfg cannot be replaced (a folder stands at its path): modify, add and delete each show
// the failure and leave the list as it was.
TEST_F(DevicePanels, PresetDialogChangesNothingWhenTunerCfgCannotBeWritten) {
  TunerFile("[Preset]\nLast=1\nMax=2\n[1]\nBand=FM\nFreq=89.1\nName=One\n[2]\nBand=AM\nFreq=603\nName=Two\n");
  Page();
  Tab3();
  WithDialog([&](Dlg& dlg, HWND h) {
    ktest::FolderInPlace blocked(app_ / "INI" / "Tuner_Cfg.QXF");
    auto unchanged = [&] {
      ASSERT_EQ(dlg.m_nCount, 2);
      ASSERT_EQ(dlg.m_List.GetItemCount(), 2);
      EXPECT_EQ(CString(dlg.m_Presets[0].szName), L"One");
      EXPECT_EQ(CString(dlg.m_Presets[1].szName), L"Two");
      EXPECT_EQ(dlg.m_List.GetItemText(0, 3), L"One");
      EXPECT_EQ(dlg.m_List.GetItemText(1, 3), L"Two");
    };
    Fields(h, L"91.0", L"New", 1);
    Press(h, Dlg::IDC_ADD);
    unchanged();
    Row(dlg, 0);
    Fields(h, L"88.8", L"Renamed", 1);
    Press(h, IDOK);
    unchanged();
    Row(dlg, 1);
    Press(h, Dlg::IDC_DELETE);
    unchanged();
  });
  ASSERT_EQ(boxes_.size(), 3u);
  for (const CString& box : boxes_) EXPECT_NE(box.Find(L"Tuner_Cfg"), -1) << box.GetString();
  kprofile::FlushCache();
  EXPECT_EQ(Read(L"1", L"Name"), L"One");
  EXPECT_EQ(Read(L"Preset", L"Max"), L"2");
}

// A damaged "Max" (negative, zero, missing, below or beyond the entries), a gap in the numbers,
// lines without '=', texts too long: the entries are the sections the file holds, and an add
// writes them all back, numbered anew, beside the new one; nothing is made up.
TEST_F(DevicePanels, ADamagedTunerCfgListsTheEntriesItHoldsAndAnAddKeepsThemAll) {
  Page();
  Tab3();
  for (const char* max : {"Max=-1\n", "Max=0\n", "", "Max=1\n", "Max=500\n"}) {
    SCOPED_TRACE(max);
    boxes_.clear();
    TunerFile(std::string("[Preset]\nLast=2\n") + max +
              "garbage line\n[1]\nBand=FM\nFreq=101.15\nName=A name far too long for the list\n"
              "[3]\nBand=AM\nFreq=999\n=\nName=Three\n");
    EXPECT_EQ(ktuner::ReadCount(), 3);  // presets 1..3 reach every entry
    WithDialog([&](Dlg& dlg, HWND h) {
      ASSERT_EQ(dlg.m_nCount, 2);
      ASSERT_EQ(dlg.m_List.GetItemCount(), 2);
      EXPECT_EQ(dlg.m_List.GetItemText(0, 2), L"101.15");  // the list shows the value as read
      EXPECT_EQ(CString(dlg.m_Presets[0].szFreq), L"101.1");
      EXPECT_EQ(dlg.m_List.GetItemText(1, 0), L"3");
      EXPECT_EQ(dlg.m_List.GetItemText(1, 3), L"Three");
      // A change of the entry numbered 3 changes its own section.
      Row(dlg, 1);
      Fields(h, L"1000", L"Three", 0);
      Press(h, IDOK);
      kprofile::FlushCache();
      EXPECT_EQ(Read(L"3", L"Freq"), L"1000");
      EXPECT_EQ(Read(L"2", L"Name"), L"-");
      Fields(h, L"90.0", L"New", 1);
      Press(h, Dlg::IDC_ADD);
      EXPECT_EQ(dlg.m_nCount, 3);
      EXPECT_EQ(dlg.m_List.GetItemText(1, 0), L"2");
      EXPECT_EQ(dlg.m_Presets[1].nNumber, 2);
    });
    EXPECT_TRUE(boxes_.empty());
    kprofile::FlushCache();
    EXPECT_EQ(Read(L"Preset", L"Max"), L"3");
    EXPECT_EQ(Read(L"Preset", L"Last"), L"2");
    EXPECT_EQ(Read(L"1", L"Freq"), L"101.1");
    EXPECT_EQ(Read(L"2", L"Name"), L"Three");
    EXPECT_EQ(Read(L"2", L"Freq"), L"1000");
    EXPECT_EQ(Read(L"3", L"Name"), L"New");
    EXPECT_EQ(Read(L"4", L"Name"), L"-");
    // Opened again, the dialog lists what was written.
    WithDialog([&](Dlg& dlg, HWND) {
      ASSERT_EQ(dlg.m_nCount, 3);
      EXPECT_EQ(dlg.m_List.GetItemText(2, 3), L"New");
    });
  }
}

// The hundredth add is refused; the 99 entries stay.
// A section numbered far past the dialog's room (a hand-edited file) does not stretch the presets
// a remote key or the scheduler's list may name.
TEST_F(DevicePanels, ATunerCfgSectionNumberedPastTheDialogsRoomKeepsTheCountWithinIt) {
  Page();
  TunerFile("[Preset]\nMax=2\n[1]\nName=One\n[2000000000]\nName=Far\n");
  EXPECT_EQ(ktuner::ReadCount(), ktuner::kMaxEntries);
}

TEST_F(DevicePanels, ThePresetDialogHoldsNinetyNineEntries) {
  std::string text = "[Preset]\nLast=1\nMax=99\n";
  for (int n = 1; n <= 99; ++n)
    text += "[" + std::to_string(n) + "]\nBand=FM\nFreq=" + std::to_string(n) + "\nName=S" + std::to_string(n) + "\n";
  TunerFile(text);
  Page();
  Tab3();
  WithDialog([&](Dlg& dlg, HWND h) {
    ASSERT_EQ(dlg.m_nCount, 99);
    Fields(h, L"0.5", L"Full", 1);
    Press(h, Dlg::IDC_ADD);
    EXPECT_EQ(dlg.m_nCount, 99);
  });
  EXPECT_EQ(boxes_, std::vector<CString>{L"No more room"});
  kprofile::FlushCache();
  EXPECT_EQ(Read(L"99", L"Name"), L"S99");
  EXPECT_EQ(Read(L"100", L"Name"), L"-");
}

TEST_F(DevicePanels, DeckKeysStatesAndTape) {
  std::vector<COLORREF> tape, labels;
  for (int i = 0; i < 11; ++i) tape.push_back(RGB(40, 16 * i + 8, 90));
  for (int i = 0; i < 5; ++i) labels.push_back(RGB(100, 16 * i + 8, 90));
  pictures_->SetCells(g_ImgContainer.m_Bmp_Control_Deck_rolling, 57, 19, tape);
  pictures_->SetCells(g_ImgContainer.m_Bmp_Control_Deck_lcd, 34, 8, labels);
  Page();
  Tab3();
  Deck& deck = DeckPanel();
  auto cell = [&](CPoint at) {
    kui::PumpUntilIdle();
    const CPoint p = ktest::UiDriver::ToScreen(deck.m_hWnd, at);
    return (GetGValue(kui::GetWindowSurface(frame_->m_hWnd)->GetColor(p.x, p.y)) - 8) / 16;
  };
  const CPoint tapeAt = deck.m_rcTape.TopLeft() + CPoint(2, 2), labelAt = deck.m_rcLabel.CenterPoint();
  // Rewind while stopped: the rewind label, the tape stands still.
  DeckButton(Deck::kRewind);
  EXPECT_EQ(cell(labelAt), 0);
  ui_->Advance(2000);
  EXPECT_EQ(cell(tapeAt), 10);
  // Play after a stop: the tape turns forward from the first second; play again sends nothing
  // but reports playing.
  DeckButton(Deck::kStop);
  DeckButton(Deck::kPlay);
  ui_->Advance(1000);
  EXPECT_EQ(cell(labelAt), 2);
  EXPECT_EQ(deck.m_nTape, 0);
  DeckButton(Deck::kPlay);
  EXPECT_EQ(g_GrolbalControl.m_byDeckState, 1);
  // Rewind after play turns the tape backwards; fast forward turns it on again.
  ui_->Advance(1000);
  DeckButton(Deck::kRewind);
  ui_->Advance(2000);
  EXPECT_EQ(deck.m_nTape, 9);
  EXPECT_EQ(g_GrolbalControl.m_byDeckState, 3);
  DeckButton(Deck::kForward);
  ui_->Advance(1000);
  EXPECT_EQ(deck.m_nTape, 0);
  EXPECT_EQ(g_GrolbalControl.m_byDeckState, 4);
  DeckButton(Deck::kStop);
  EXPECT_EQ(cell(tapeAt), 10);
  EXPECT_EQ(cell(labelAt), 3);
  ui_->Advance(2000);
  EXPECT_EQ(deck.m_nTape, -1);
  ui_->Click(deck.m_hWnd, CPoint(20, 20));  // outside the buttons
  EXPECT_EQ(DeckKeys(),
            (std::vector<std::pair<BYTE, BYTE>>{{0, '2'}, {0, '6'}, {0, '5'}, {0, '2'}, {0, '4'}, {0, '6'}}));
  EXPECT_EQ(DeckStates(), (std::vector<int>{3, 0, 1, 1, 3, 2, 0}));
  EXPECT_EQ(g_GrolbalControl.m_byDeckState, 0);
}

}  // namespace
