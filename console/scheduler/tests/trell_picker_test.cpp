// The Trell source picker run from the schedule editor's source button as an operator uses it:
// the sources it offers, the tracks and presets page by page, the choice carried across pages
// and sources, and what the editor makes of it; the refusal without a source in use.
#include "console/scheduler/tests/entries_fixture.h"

namespace {

using namespace schedtest;
using Setup = CScheduler_Setup_Wnd;

class TrellPicker : public EntriesTest {
 protected:
  void SetUp() override {
    EntriesTest::SetUp();
    Install();
    Open();
    Boxes();
  }
  void Row(HWND h, CTrellForScheduler& dlg, int i) { ui_->Click(h, dlg.m_rcRow[i].CenterPoint()); }
  void Cell(HWND h, CTrellForScheduler& dlg, int k) { ui_->Click(h, dlg.m_rcCell[k].CenterPoint()); }
  // The item bar's arrows, as the operator pages through the tracks or presets.
  void PageDown(CTrellForScheduler& dlg) { BarClick(dlg, dlg.m_ItemBar.m_nTrackHeight - 5); }
  void PageUp(CTrellForScheduler& dlg) { BarClick(dlg, 5); }
  void BarClick(CTrellForScheduler& dlg, int y) {
    clock_.Advance(1000);
    ui_->Click(dlg.m_ItemBar.GetSafeHwnd(), CPoint(8, y));
    ui_->Pump();
  }
  void Ok(HWND h) { ui_->Click(h, CPoint(80, 340)); }
  void Cancel(HWND h) { ui_->Click(h, CPoint(270, 340)); }
  void Pick() {
    ClickButton(Setup::kFindFile);
    ui_->Pump();
  }
};

TEST_F(TrellPicker, OffersTheCdPlayersAndTheTunerInUseAndKeepsTheChoiceAcrossPagesAndSources) {
  Source(1, L"CD1", 0, 1);
  Source(2, L"CD2", 1, 0);  // no port: no slot, no tracks
  Source(3, L"Deck", 5, 3);  // not offered
  Source(4, L"Off", 3, 3);
  g_SystemConfig.m_Sources[3].bUse = 0;
  Source(5, L"CD3", 2, 2);
  Source(6, L"Radio", 4, 1);
  g_SystemConfig.m_nCdpTrackCount[0] = 25;
  g_SystemConfig.m_nCdpTrackCount[1] = 22;
  ClickKind(Setup::kKindTrell);
  Boxes();

  struct Offered {
    CString name;
    int type, slot;
    bool operator==(const Offered&) const = default;
  };
  std::vector<Offered> offered;
  std::vector<int> ranges;
  std::vector<int> chosen;
  picker_ = [&](CTrellForScheduler& dlg, HWND h) {
    for (const _Data_List& d : dlg.m_List) offered.push_back({d.szName, d.nType, d.nCdIndex});
    ranges.push_back(dlg.m_ItemBar.m_nMax);  // 25 tracks: pages 0..2
    Cell(h, dlg, 3);
    chosen.push_back(dlg.m_nSelItem);  // Track 4
    PageDown(dlg);
    Cell(h, dlg, 3);
    chosen.push_back(dlg.m_nSelItem);  // Track 15
    PageDown(dlg);
    EXPECT_EQ(dlg.m_nTrackPage, 2);
    Cell(h, dlg, 3);  // page 2 ends with Track 25 in cell 2
    Cell(h, dlg, 2);
    chosen.push_back(dlg.m_nSelItem);
    Cell(h, dlg, 3);
    chosen.push_back(dlg.m_nSelItem);
    // Still on page 2: CD3's 22 tracks also make three pages, its last one empty; CD2 and the
    // tuner without a "Max" offer nothing.
    for (int row : {2, 1, 3}) {
      Row(h, dlg, row);
      ranges.push_back(dlg.m_ItemBar.m_nMax);
      Cell(h, dlg, 0);
      chosen.push_back(dlg.m_nSelItem);
    }
    Row(h, dlg, 4);  // past the list
    EXPECT_EQ(dlg.m_nSelRow, 3);
    Row(h, dlg, 0);
    PageUp(dlg);
    Cell(h, dlg, 3);  // Track 15 again
    PageUp(dlg);
    EXPECT_EQ(dlg.m_nTrackPage, 0);
    Ok(h);
  };
  Pick();
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T116\nT117", L""}));
  EXPECT_EQ(offered, (std::vector<Offered>{{L"CD1", 0, 0}, {L"CD2", 1, 6}, {L"CD3", 2, 1}, {L"Radio", 4, 0}}));
  EXPECT_EQ(ranges, (std::vector<int>{2, 2, 0, 0}));
  EXPECT_EQ(chosen, (std::vector<int>{3, 14, 24, 24, 24, 24, 24}));
  EXPECT_EQ(SourceText(), L"CD1:Track 15");
  EXPECT_EQ(Editor().m_nType, SCHEDULE_TYPE_CD);
  EXPECT_EQ(Editor().m_nTrack, 15);

  // The choice goes with the source: Track 15 of CD3, then the tuner's row, is Preset 15.
  picker_ = [&](CTrellForScheduler& dlg, HWND h) {
    Row(h, dlg, 2);
    PageDown(dlg);
    Cell(h, dlg, 3);
    Row(h, dlg, 3);
    Ok(h);
  };
  Pick();
  EXPECT_EQ(SourceText(), L"Radio:Preset 15");
  EXPECT_EQ(Editor().m_nType, SCHEDULE_TYPE_TUNER);
  EXPECT_EQ(Editor().m_nTrack, 15);
  // CD3 is model 2: type 4.
  picker_ = [&](CTrellForScheduler& dlg, HWND h) {
    Row(h, dlg, 2);
    Cell(h, dlg, 4);
    Ok(h);
  };
  Pick();
  EXPECT_EQ(SourceText(), L"CD3:Track 5");
  EXPECT_EQ(Editor().m_nType, SCHEDULE_TYPE_CD + 2);
  EXPECT_EQ(Editor().m_nTrack, 5);
}

TEST_F(TrellPicker, TheTunersPresetsComeFromTunerCfgAndCancelChangesNothing) {
  Source(7, L"Radio", 4, 1);
  // Presets 1, 2 and 14 labelled ("Max" disagrees): the picker reaches every one of them.
  WriteIni("Tuner_Cfg", "[Preset]\nMax=3\nLast=2\n[1]\nName=A\n[2]\nName=B\n[14]\nName=N\n");
  ClickKind(Setup::kKindTrell);
  Boxes();
  int range = -1;
  picker_ = [&](CTrellForScheduler& dlg, HWND h) {
    range = dlg.m_ItemBar.m_nMax;
    PageDown(dlg);
    Cell(h, dlg, 2);
    Cell(h, dlg, 3);  // past preset 14
    EXPECT_EQ(dlg.m_nSelItem, 13);
    Ok(h);
  };
  Pick();
  EXPECT_EQ(range, 1);
  EXPECT_EQ(SourceText(), L"Radio:Preset 14");

  picker_ = [&](CTrellForScheduler& dlg, HWND h) {
    Cell(h, dlg, 0);
    Cancel(h);
  };
  Pick();
  EXPECT_EQ(SourceText(), L"Radio:Preset 14");
  EXPECT_EQ(Editor().m_nTrack, 14);
}

TEST_F(TrellPicker, WithoutASourceInUseText55AndNoPickerAndATtsEntryChoosesNothing) {
  Source(1, L"Deck", 5, 1);
  bool opened = false;
  picker_ = [&](CTrellForScheduler&, HWND) { opened = true; };
  ClickKind(Setup::kKindTrell);
  Boxes();
  Pick();
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T55"}));
  EXPECT_FALSE(opened);

  Source(2, L"CD1", 0, 1);
  Editor().m_nType = SCHEDULE_TYPE_TTS;
  Pick();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(opened);
  EXPECT_TRUE(SourceText().IsEmpty());
}

}  // namespace
