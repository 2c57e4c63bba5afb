// The zone page: zones dragged to empty cells and onto other zones, renamed in place, saved as
// their "New Slot" and names (no table flag, no key request, the zone panel told); drops that
// change nothing (own cell, outside the grid, Ctrl held, capture lost); short clicks; names too
// wide; what counts as a change; and a damaged Zone_Cfg shown without loss.
#include "console/settings/Settings_Zone_Wnd.h"
#include "console/settings/tests/page_fixture.h"

namespace settest {
namespace {

// Cells run in rows of 16, 74 by 56 pixels apart: cell 37 is column 5 of row 2, with its centre at
// (452, 174).
CPoint Cell(int i) { return {46 + 74 * (i % 16) + 36, 35 + 56 * (i / 16) + 27}; }
// One pixel inside the cell's top left, where the colour tells how the cell is drawn.
CPoint Corner(int i) { return {46 + 74 * (i % 16) + 1, 35 + 56 * (i / 16) + 1}; }

class ZonePage : public PageTest {
 protected:
  CSettings_Zone_Wnd& Zones() { return static_cast<CSettings_Zone_Wnd&>(*screen_->Page(1)); }
  CSettings_Zone_Wnd& OpenZones() { return static_cast<CSettings_Zone_Wnd&>(OpenPage(1)); }
  // The first argument is a cell, not a zone: once moved, a zone must be dragged from its new
  // cell.
  void DragZone(int from, CPoint to, const std::function<void()>& during = {}) {
    PressHoldRelease(Zones(), Cell(from), 200, to, during);
  }
  // The zone in each cell, -1 for an empty one, for the first n cells.
  std::vector<int> Grid(int n = 8) {
    std::vector<int> zones;
    // Zone 0 is a real zone (section Zone 1), so the number cannot mark an empty cell; bUsed
    // decides that.
    for (int i = 0; i < n; ++i) zones.push_back(Zones().m_Cell[i].bUsed ? Zones().m_Cell[i].nZone : -1);
    return zones;
  }
  struct Stored {
    const wchar_t* section;
    const wchar_t* slot;
    const wchar_t* name;
  };
  // The place and name of each zone section in Zone_Cfg.
  void ExpectStored(std::initializer_list<Stored> zones) {
    for (const Stored& z : zones) {
      SCOPED_TRACE(kbase::WideToUtf8(z.section));
      EXPECT_EQ(Ini("Zone_Cfg", z.section, L"New Slot"), z.slot);
      EXPECT_EQ(Ini("Zone_Cfg", z.section, L"name"), z.name);
    }
  }
  // Double-clicks the cell and types over the old name. With enter false the edit box stays open
  // and the name pending, which lets a test save in mid-edit. A failed ASSERT_TRUE here ends this
  // helper, not the calling test.
  void Rename(int cell, const CString& name, bool enter = true) {
    ui_->Advance(1000);
    kui::ResetDoubleClick();
    ui_->DoubleClick(OnScreen(Zones(), Cell(cell)));
    ASSERT_TRUE(Zones().m_pNameEdit->IsWindowVisible());
    Zones().m_pNameEdit->SetWindowText(L"");
    ui_->Type(name);
    if (enter) ui_->Key(VK_RETURN);
    ui_->Pump();
  }
};

TEST_F(ZonePage, ZonesDraggedAndRenamedAreSavedAsTheirPlacesAndNames) {
  CSettings_Zone_Wnd& page = OpenZones();
  EXPECT_EQ(Grid(4), (std::vector<int>{0, 1, 2, -1}));
  DragZone(0, Cell(37), [&] {
    const kui::DragImageState drag = kui::GetDragImageState();
    EXPECT_TRUE(drag.dragging && drag.shown) << "the zone is picked up 200 ms after the press";
  });
  EXPECT_FALSE(kui::GetDragImageState().dragging);
  EXPECT_EQ(page.m_Cell[37].nZone, 0) << "moved to an empty cell";
  EXPECT_EQ(page.m_nSelCell, 0) << "the cell where the drag began stays selected";
  DragZone(1, Cell(2));
  EXPECT_EQ(Grid(4), (std::vector<int>{-1, 2, 1, -1})) << "dropped on a zone: the two swap";
  // The selection belongs to the cell. The press selected cell 1, so zone 2, swapped into it, is
  // drawn pressed, while zone 1 in cell 2 is drawn normal.
  EXPECT_EQ(PixelAt(page, Corner(1)), Pressed(1));
  EXPECT_EQ(PixelAt(page, Corner(2)), Normal(1));
  EXPECT_EQ(PixelAt(page, Corner(0)), kEmpty);
  Rename(1, L"Garden");
  EXPECT_FALSE(page.m_pNameEdit->IsWindowVisible());
  EXPECT_STREQ(page.m_Zones[2].szName, L"Garden");
  EXPECT_TRUE(page.IsChanged());

  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T102"});
  ExpectStored({{L"Zone 1", L"37", L"Hall"}, {L"Zone 2", L"2", L"Lobby"}, {L"Zone 3", L"1", L"Garden"}});
  EXPECT_EQ(Ini("Zone_Cfg", L"Zone 3", L"First Slot"), L"2") << "the first place stays";
  EXPECT_EQ(Ini("Zone_Cfg", L"ZONE", L"Total"), L"3");
  // The save also updates the name table in memory, here entry 2 * 16 + 4 = 36.
  EXPECT_STREQ(g_SystemConfig.m_ZoneNames[2 * 16 + 4], L"Garden");
  EXPECT_EQ(g_SystemConfig.m_Zones[0].nNewSlot, 37);
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(Sent().empty()) << "no key request";
  EXPECT_EQ(Notices(), std::vector<int>{0x13});
  EXPECT_EQ(groupPanel_.count, 1);
  EXPECT_TRUE(WasLogged(L"ZONE Information success save !!"));
  EXPECT_FALSE(page.IsChanged());
}

TEST_F(ZonePage, DropsThatChangeNothing) {
  CSettings_Zone_Wnd& page = OpenZones();
  struct Case {
    const char* what;
    CPoint to;
    std::function<void()> during;
  };
  // Cells 5 and 6 are empty, so without Ctrl or the lost capture those drops would move the zone.
  // The point (20, 600) misses the grid, which starts at x 46 and whose ten rows end at y 595.
  const Case cases[] = {
      {"own cell", Cell(1) + CPoint(10, 5), {}},
      {"outside the grid", CPoint(20, 600), {}},
      {"outside the page", CPoint(-30, -80), {}},
      {"Ctrl held", Cell(5),
       [&] {
         page.SetFocus();
         ui_->KeyDown(VK_CONTROL);
       }},
      {"capture lost", Cell(6), [&] { host_.SetCapture(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragZone(1, c.to, c.during);
    // Ctrl and the capture are given back after each case, or they would carry over into the next
    // drag.
    ui_->KeyUp(VK_CONTROL);
    ::ReleaseCapture();
    EXPECT_EQ(Grid(), (std::vector<int>{0, 1, 2, -1, -1, -1, -1, -1}));
    EXPECT_FALSE(kui::GetDragImageState().dragging);
    EXPECT_EQ(page.m_bDragging, 0);
    EXPECT_EQ(page.m_nPress, -1);
    EXPECT_FALSE(page.IsChanged());
  }
  EXPECT_EQ(page.m_bCtrl, 0);
}

TEST_F(ZonePage, AShortClickOnlySelectsAndAZoneWithoutOutputChannelIsNotPickedUp) {
  g_SystemConfig.m_Zones[2].nOut = -1;
  CSettings_Zone_Wnd& page = OpenZones();
  // 150 ms is short of the 200 needed, and the wait afterwards starts nothing: here an early
  // release cancels the pick-up, unlike on the source page.
  PressHoldRelease(page, Cell(1), 150, Cell(1));
  ui_->Advance(500);
  EXPECT_EQ(page.m_nSelCell, 1);
  EXPECT_FALSE(kui::GetDragImageState().dragging);
  PressHoldRelease(page, Cell(9), 0, Cell(9));  // an empty cell
  EXPECT_EQ(page.m_nSelCell, 1);

  // 300 ms would be long enough for a pick-up, so it is the missing output channel that prevents
  // it.
  PressHoldRelease(page, Cell(2), 300, Cell(7), [] { EXPECT_FALSE(kui::GetDragImageState().dragging); });
  EXPECT_EQ(page.m_nSelCell, 2) << "the press still selects";
  EXPECT_EQ(Grid(), (std::vector<int>{0, 1, 2, -1, -1, -1, -1, -1}));
  EXPECT_EQ(PixelAt(page, Corner(2)), kEmpty) << "no channel, no icon of its own";
}

TEST_F(ZonePage, NamesWiderThanTheCellAreRefusedAlsoWhenPendingAtTheSave) {
  CSettings_Zone_Wnd& page = OpenZones();
  const CString fits = L"Hall B", wide = L"WWWWWWWWWW";
  {
    CClientDC dc(&page);
    // Text widths depend on the font, so the test first makes sure its two names lie on either
    // side of the limit.
    ASSERT_LE(dc.GetTextExtent(fits).cx, CSettings_Zone_Wnd::kMaxNameWidth);
    ASSERT_GT(dc.GetTextExtent(wide).cx, CSettings_Zone_Wnd::kMaxNameWidth);
  }
  Rename(0, wide);
  ui_->Advance(100);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T123"});
  EXPECT_STREQ(page.m_Zones[0].szName, L"Hall");

  const std::string before = FileBytes("Zone_Cfg");
  // Without Enter, the save itself has to take over the pending name. The refusal comes before the
  // file is written, so T102 does not appear.
  Rename(0, wide, false);
  ClickSave();
  ui_->Advance(100);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T123"}) << "the save stops at the pending name";
  EXPECT_EQ(FileBytes("Zone_Cfg"), before);

  // A pending name that fits is taken over, saved, and the box closed.
  Rename(0, fits, false);
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T102"});
  EXPECT_EQ(Ini("Zone_Cfg", L"Zone 1", L"name"), fits);
  EXPECT_FALSE(page.m_pNameEdit->IsWindowVisible());
}

// A name typed past the field's length stops in the box: what the box shows is what is stored.
TEST_F(ZonePage, ANameTypedPastItsLengthStopsInTheBoxAsItIsStored) {
  CSettings_Zone_Wnd& page = OpenZones();
  // Fifteen characters are typed and ten stay. The text is read before Enter, which shows that the
  // box does the cutting, not the save.
  Rename(0, L"Upper hall east", false);
  CString shown;
  page.m_pNameEdit->GetWindowText(shown);
  EXPECT_EQ(shown, L"Upper hall");
  ui_->Key(VK_RETURN);
  ui_->Pump();
  ClickSave();
  EXPECT_EQ(Ini("Zone_Cfg", L"Zone 1", L"name"), shown);
  EXPECT_STREQ(g_SystemConfig.m_Zones[0].szName, shown);
}

TEST_F(ZonePage, MovingAndRenamingBackLeavesThePageUnchanged) {
  CSettings_Zone_Wnd& page = OpenZones();
  // IsChanged compares the working copy with the stored state, so an edit undone by hand counts as
  // none.
  DragZone(0, Cell(20));
  EXPECT_TRUE(page.IsChanged());
  DragZone(20, Cell(0));
  EXPECT_FALSE(page.IsChanged());
  Rename(1, L"Foyer");
  EXPECT_TRUE(page.IsChanged());
  // The name is still Foyer here; the switch alone makes IsChanged answer no, so it is set back
  // before the next checks.
  g_SystemConfig.m_bMessageSet = 0;
  EXPECT_FALSE(page.IsChanged()) << "no question without MESSAGE_SET";
  g_SystemConfig.m_bMessageSet = 1;
  Rename(1, L"Lobby");
  EXPECT_FALSE(page.IsChanged());

  DragZone(0, Cell(20));
  // Cancel leaves the page without saving, and coming back reloads it, so the zone is in cell 0
  // again.
  ui_->QueueAnswer(IDCANCEL);
  ClickTab(2);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T145"});
  ClickTab(1);
  EXPECT_EQ(Grid(1), std::vector<int>{0}) << "shown again: the stored places";
}

// Numbers outside their ranges are read within them by the model's loader (a place outside the
// grid as the section's own place, an unknown unit as none, a zone without an output channel as no
// zone); a place that is taken sends the zone to the first free cell; the save loses nothing else.
TEST_F(ZonePage, DamagedPlacesAndValuesAreShownInFreeCellsAndSavedWithoutLoss) {
  // Total is 5 but six sections follow. Zone 5 has no usable channel and drops out, so section
  // Zone 6 becomes the fifth zone, index 4.
  WriteIni("Zone_Cfg",
           "[ZONE]\nTotal=5\n"
           "[Zone 1]\nout=0\nLumo=0\nname=Hall\nindex=0\nNew Slot=3\n"
           "[Zone 2]\nout=1\nLumo=0\nname=Lobby\nindex=1\nNew Slot=200\n"
           "[Zone 3]\nout=2\nLumo=1\nname=Yard\nindex=2\nNew Slot=3\n"
           "[Zone 4]\nout=3\nLumo=200\nname=Paging\nindex=0\nNew Slot=0\n"
           "[Zone 5]\nout=9\nLumo=1\nname=Odd\nindex=3\nNew Slot=4\n"
           "[Zone 6]\nout=4\nLumo=2147483647\nname=Far\nindex=2\n");
  g_SystemConfig.LoadZones();
  EXPECT_EQ(g_SystemConfig.m_nZoneCount, 5);
  EXPECT_TRUE(DebugLogged(L"[Zone 2] New Slot=200 outside 0..159, read as 1"));
  EXPECT_TRUE(DebugLogged(L"[Zone 5] out=9 outside -1..7, read as -1"));
  EXPECT_TRUE(DebugLogged(L"[Zone 6] Lumo=2147483647 names no unit, read as 200"));
  CSettings_Zone_Wnd& page = OpenZones();
  // Hall holds cell 3, so Yard must move. It gets cell 2, not 0, because Paging receives its own
  // cell 0 before Yard is given a free one. Far has no New Slot and takes its section's place, 5.
  EXPECT_EQ(Grid(6), (std::vector<int>{3, 1, 2, 0, -1, 4})) << "zone 3 in the first free cell";
  EXPECT_TRUE(DebugLogged(L"Zone 3: New Slot 3"));
  EXPECT_TRUE(DebugLogged(L"Zone 4: unit 200 output 0 has no entry in the name table"));

  ui_->Advance(1000);
  ui_->DoubleClick(OnScreen(page, Cell(0)));
  EXPECT_FALSE(page.m_pNameEdit->IsWindowVisible()) << "Lumo 200: the name cannot be edited";

  // Paging has output 0 but no unit. Were the missing unit taken as 0, the save would put Paging's
  // name over Hall's in this entry.
  const CString unitZero = g_SystemConfig.m_ZoneNames[0];
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T102"});
  // Sections are numbered by position, so Far moves from Zone 6 to Zone 5. The places written are
  // those shown: Lobby's 200 becomes 1 and Yard's 3 becomes 2.
  ExpectStored({{L"Zone 1", L"3", L"Hall"}, {L"Zone 2", L"1", L"Lobby"}, {L"Zone 3", L"2", L"Yard"},
                {L"Zone 4", L"0", L"Paging"}, {L"Zone 5", L"5", L"Far"}});
  EXPECT_EQ(Ini("Zone_Cfg", L"Zone 4", L"Lumo"), L"200");
  EXPECT_EQ(Ini("Zone_Cfg", L"Zone 5", L"Lumo"), L"200");
  EXPECT_EQ(CString(g_SystemConfig.m_ZoneNames[0]), unitZero) << "unit 1 output 1 is Hall's, not Paging's";
  EXPECT_FALSE(page.IsChanged());
}

TEST_F(ZonePage, ASaveWhileAChannelIsBusyWritesNothingAndTellsNoPanel) {
  OpenZones();
  DragZone(0, Cell(40));
  // One channel with a non-zero state is enough to refuse the whole save.
  g_SystemConfig.m_OutputChannels[2].wState = 1;
  const std::string before = FileBytes("Zone_Cfg");
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T9"});
  EXPECT_EQ(FileBytes("Zone_Cfg"), before);
  EXPECT_EQ(groupPanel_.count, 0);
  EXPECT_EQ(Zones().m_Cell[40].nZone, 0) << "the move stays in the working copy";
}

}  // namespace
}  // namespace settest
