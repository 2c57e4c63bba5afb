// The group page: groups named and filled on the zone grid and saved in zone order without
// doubles (no table flag, no key request, nobody told); a blank name refused; a named group
// without zones stored as not in use; deleting after the question; the all and none buttons
// wherever the mouse is released; the list pages; what counts as a change.
#include "console/settings/Settings_Group_Wnd.h"
#include "console/settings/tests/page_fixture.h"

namespace settest {
namespace {

// Centre region of cell i on the zone page now shown, ten cells to a row: i = 12 is column 2 of
// row 1, so x = 340 + 148 + 36 = 524 and y = 76 + 56 + 27 = 159. It counts cells, not zones: on
// the second zone page cell 0 stands for zone 81.
CPoint ZoneCell(int i) { return {340 + 74 * (i % 10) + 36, 76 + 56 * (i / 10) + 27}; }
// r is the row on the list page shown, not the group: with page 2 showing, row 3 is group index 2
// * 8 + 3 = 19.
CPoint Row(int r) { return {93, 96 + 44 * r}; }
constexpr CPoint kNameButton{96, 523}, kDeleteButton{96, 561}, kAllButton{918, 60}, kNoneButton{1030, 60};
constexpr CPoint kZonePage2{412, 58};
constexpr COLORREF kRowOn = RGB(200, 30, 30), kRowOff = RGB(30, 30, 200);

class GroupPage : public PageTest {
 protected:
  // Two plain colours stand in for the on and off row pictures, so one pixel is enough to tell
  // whether a row is drawn as selected.
  void SetUp() override {
    PageTest::SetUp();
    pictures_.Set(g_ImgContainer.m_Bmp_Setting_btn_group_on, 96, 39, kRowOn);
    pictures_.Set(g_ImgContainer.m_Bmp_Setting_btn_group_off, 96, 39, kRowOff);
  }
  // The cast is unchecked: index 2 must remain the group page's place on the settings screen.
  CSettings_Group_Wnd& Groups() { return static_cast<CSettings_Group_Wnd&>(*screen_->Page(2)); }
  CSettings_Group_Wnd& OpenGroups() { return static_cast<CSettings_Group_Wnd&>(OpenPage(2)); }
  void At(CPoint p) { Click(Groups(), p.x, p.y); }
  // The name goes to the selected group, so a test clicks that group's Row first.
  void Name(const CString& name) {
    TypeInto(Groups().m_pNameEdit.get(), name);
    At(kNameButton);
  }
  // A copy in the order the page holds, so comparisons with it check order and doubles too.
  std::vector<int> Zones(int g) { return Groups().m_Groups[g].Zones; }
  // Reads 47 pixels left of and 18 above the point Row(r) clicks; both must move together if the
  // list is laid out anew.
  COLORREF RowPixel(int r) { return PixelAt(Groups(), CPoint(46, 78 + 44 * r)); }
};

TEST_F(GroupPage, GroupsNamedAndFilledAreSavedInZoneOrderAndTellNobody) {
  CSettings_Group_Wnd& page = OpenGroups();
  EXPECT_TRUE(page.m_pNameEdit->IsWindowVisible());
  EXPECT_TRUE(page.m_ScrollBar.IsWindowVisible());
  EXPECT_EQ(Zones(0), (std::vector<int>{0, 2}));
  EXPECT_EQ(PixelAt(page, ZoneCell(2) - CPoint(30, 20)), Pressed(1)) << "zone 3 belongs to group 1";
  // The first click takes zone 0 out of {0, 2}, the second appends it behind 2.
  At(ZoneCell(0));
  At(ZoneCell(0));
  EXPECT_EQ(Zones(0), (std::vector<int>{2, 0})) << "removed and added again: now last";
  EXPECT_FALSE(page.IsChanged()) << "the same zones: the save would write the file as it stands";

  At(Row(1));
  EXPECT_EQ(page.m_nSelGroup, 1);
  EXPECT_EQ(RowPixel(1), kRowOn);
  EXPECT_EQ(RowPixel(0), kRowOff);
  At(ZoneCell(1));
  At(ZoneCell(0));
  // Moves the clock on so that the click before is not paired with the double click that follows.
  ui_->Advance(1000);
  ui_->DoubleClick(OnScreen(page, ZoneCell(2)));
  EXPECT_EQ(Zones(1), (std::vector<int>{1, 0})) << "a double click toggles twice";
  At(ZoneCell(5));  // beyond the three zones: not a zone
  EXPECT_EQ(Zones(1), (std::vector<int>{1, 0}));
  Name(L"  Back ");
  EXPECT_STREQ(page.m_Groups[1].szName, L"Back");
  EXPECT_TRUE(WasLogged(L"[ Group 2 ] name changed -> [ Back ]!!"));

  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T97"});
  struct Key {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  };
  // Sections count groups from 1, but the zone values count from 0. The page holds {2, 0} and {1,
  // 0}; the file gets both in rising order.
  for (const Key& k : {Key{L"Group 1", L"use", L"1"}, Key{L"Group 1", L"name", L"Front"}, Key{L"Group 1", L"count", L"2"},
                       Key{L"Group 1", L"Zone", L"0,2"}, Key{L"Group 2", L"use", L"1"}, Key{L"Group 2", L"name", L"Back"},
                       Key{L"Group 2", L"Zone", L"0,1"}, Key{L"Group 3", L"use", L"0"}, Key{L"Group", L"Total", L"2"}}) {
    SCOPED_TRACE(kbase::WideToUtf8(std::wstring(k.section) + L" " + k.key));
    EXPECT_EQ(Ini("Group_Cfg", k.section, k.key), k.value);
  }
  const auto& model = g_SystemConfig;
  // Zones 0 and 1 set bits 0 and 1: 1 + 2 = 3.
  EXPECT_EQ(model.m_GroupMasks[1].wZoneMask[0], 0x0003);
  EXPECT_EQ(model.m_GroupMasks[1].wUse, 1);
  // The page's list began with zone 2, so a first zone of 0 shows that the model took the sorted
  // order as well.
  EXPECT_EQ(model.m_Groups[0].arZones[0], 0);
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(Sent().empty()) << "no key request";
  EXPECT_EQ(Notices(), std::vector<int>{0x13});
  EXPECT_EQ(groupPanel_.count + manager_.count, 0);
  EXPECT_TRUE(WasLogged(L"Success save Group Information!!"));
  EXPECT_FALSE(page.IsChanged());
}

// A name typed past the field's length stops in the box: what the box shows is what is stored.
TEST_F(GroupPage, ANameTypedPastItsLengthStopsInTheBoxAsItIsStored) {
  CSettings_Group_Wnd& page = OpenGroups();
  At(Row(1));
  // Eight letters, of which the box takes seven.
  TypeInto(page.m_pNameEdit.get(), L"Upstairs");
  CString shown;
  page.m_pNameEdit->GetWindowText(shown);
  EXPECT_EQ(shown, L"Upstair");
  At(kNameButton);
  EXPECT_STREQ(page.m_Groups[1].szName, shown);
}

// The name box shows the selected group's name: at the page's opening, at another row's click,
// empty for a group not in use, and after a delete.
TEST_F(GroupPage, TheNameBoxShowsTheSelectedGroupsName) {
  CSettings_Group_Wnd& page = OpenGroups();
  auto shown = [&] {
    CString text;
    page.m_pNameEdit->GetWindowText(text);
    return text;
  };
  ASSERT_EQ(page.m_nSelGroup, 0);
  ASSERT_TRUE(page.m_Groups[0].bUse);
  // With an empty name the comparison below would also pass for a box that was never filled.
  ASSERT_NE(page.m_Groups[0].szName[0], 0);
  EXPECT_EQ(shown(), CString(page.m_Groups[0].szName));
  At(Row(2));
  ASSERT_FALSE(page.m_Groups[2].bUse);
  EXPECT_EQ(shown(), L"");
  At(Row(1));
  EXPECT_EQ(shown(), CString(page.m_Groups[1].szName));
  Name(L"Hall");
  // Leaving the row and coming back makes the box load the stored name; otherwise the typed text
  // could still be standing there.
  At(Row(0));
  At(Row(1));
  EXPECT_EQ(shown(), L"Hall");
  At(kDeleteButton);
  EXPECT_EQ(page.m_Groups[1].bUse, 0);
  EXPECT_EQ(shown(), L"");
}

TEST_F(GroupPage, ABlankNameIsRefusedAndANamedGroupWithoutZonesIsStoredNotInUse) {
  CSettings_Group_Wnd& page = OpenGroups();
  At(Row(2));
  Name(L"   ");
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T96"});
  CString text;
  page.m_pNameEdit->GetWindowText(text);
  EXPECT_EQ(text, L"");
  EXPECT_EQ(page.m_Groups[2].bUse, 0);

  // Naming puts the group in use at once; the save takes that back because it has no zones, yet
  // keeps the name in the file.
  Name(L"Spare");
  EXPECT_EQ(page.m_Groups[2].bUse, 1);
  ClickSave();
  // T96 was taken by the earlier Boxes call, so only the save's box is left.
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T97"});
  EXPECT_EQ(Ini("Group_Cfg", L"Group 3", L"use"), L"0");
  EXPECT_EQ(Ini("Group_Cfg", L"Group 3", L"name"), L"Spare");
  EXPECT_EQ(page.m_Groups[2].bUse, 0) << "the row shows no name";
  EXPECT_FALSE(page.IsChanged());
  ClickTab(2);  // shown again: the name of a group not in use is not shown, which is no change
  EXPECT_FALSE(page.IsChanged());
}

TEST_F(GroupPage, DeletingAsksFirstInTheLanguageShown) {
  CSettings_Group_Wnd& page = OpenGroups();
  // The answer must be queued before the click, because the question is asked and answered within
  // it.
  ui_->QueueAnswer(IDCANCEL);
  At(kDeleteButton);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T36\nT129Front?"});
  EXPECT_EQ(Zones(0), (std::vector<int>{0, 2}));

  // The other language puts the name before the text, hence FrontK36, where English puts it after.
  g_GrolbalControl.m_bEnglish = 0;
  WriteIni("Language", "[KOR]\n36=K36\n97=K97\n");
  ui_->QueueAnswer(IDOK);
  At(kDeleteButton);
  // The flag is global, so it is set back before anything else runs.
  g_GrolbalControl.m_bEnglish = 1;
  EXPECT_EQ(Boxes(), std::vector<CString>{L"FrontK36"});
  EXPECT_TRUE(Zones(0).empty());
  EXPECT_EQ(page.m_Groups[0].bUse, 0);
  ClickSave();
  EXPECT_EQ(Ini("Group_Cfg", L"Group 1", L"use"), L"0");
  EXPECT_EQ(Ini("Group_Cfg", L"Group 1", L"name"), L"");
  EXPECT_EQ(Ini("Group_Cfg", L"Group 1", L"Zone"), L"");
}

TEST_F(GroupPage, AllAndNoZoneButtonsActWhereverTheMouseIsReleased) {
  CSettings_Group_Wnd& page = OpenGroups();
  auto pressAndReleaseElsewhere = [&](CPoint button) {
    // Keeps the second button's press from counting as a double click with an earlier one.
    kui::ResetDoubleClick();
    ui_->Press(OnScreen(page, button));
    ui_->MoveTo(OnScreen(page, CPoint(700, 600)));
    ui_->Release(OnScreen(page, CPoint(700, 600)));
    ui_->Pump();
  };
  pressAndReleaseElsewhere(kAllButton);
  // The button appends 0, 1, 2 to {0, 2} without looking for zones already there; the doubles last
  // until the save, which writes 0,1,2.
  EXPECT_EQ(Zones(0), (std::vector<int>{0, 2, 0, 1, 2}));
  EXPECT_TRUE(page.IsChanged()) << "every zone was in already, but the list grew";
  ClickSave();
  EXPECT_EQ(Ini("Group_Cfg", L"Group 1", L"Zone"), L"0,1,2");
  EXPECT_FALSE(page.IsChanged());
  pressAndReleaseElsewhere(kNoneButton);
  EXPECT_TRUE(Zones(0).empty());
  EXPECT_EQ(PixelAt(page, ZoneCell(0) - CPoint(30, 20)), Normal(0));
}

TEST_F(GroupPage, TheListPagesShowEightGroupsAndTheZonePagesEightyZones) {
  CSettings_Group_Wnd& page = OpenGroups();
  ::SendMessage(page.m_hWnd, WM_IMGSCROLL_POS, 2, CSettings_Group_Wnd::kScrollBarId);
  EXPECT_EQ(page.m_nGroupPage, 2);
  // Page 2 holds group indexes 16 to 23, so index 0, still selected, has no row here.
  for (int r = 0; r < 8; ++r) EXPECT_EQ(RowPixel(r), kRowOff) << "group 1 is selected but not on this page";
  At(Row(3));
  EXPECT_EQ(page.m_nSelGroup, 19);
  EXPECT_EQ(RowPixel(3), kRowOn);

  At(kZonePage2);
  EXPECT_EQ(page.m_nZonePage, 1);
  // The second zone page starts at zone index 80, and the model has three zones.
  EXPECT_EQ(PixelAt(page, ZoneCell(0) - CPoint(30, 20)), kEmpty) << "zone 81 does not exist";
  At(ZoneCell(0));
  EXPECT_TRUE(Zones(19).empty());
}

}  // namespace
}  // namespace settest
