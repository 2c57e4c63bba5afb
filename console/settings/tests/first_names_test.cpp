// The zone first names dialog: a chosen file's values outside 0..8 read as no zone (logged), a
// name edited in the file column, the model's column saved into First_Name for all 160 outputs,
// a file without "use" refused.
#include "console/settings/PresetName.h"
#include "platform/ui/filedialog.h"
#include "console/settings/tests/settings_fixture.h"

namespace settest {
namespace {

class FirstNames : public SettingsTest {
 protected:
  CPresetName& Dialog() {
    dlg_.Create(CPresetName::IDD, &host_);
    dlg_.ShowWindow(SW_SHOW);
    ui_->Pump();
    return dlg_;
  }
  // Load file: the open-file dialog is taken to the INI folder and given `name` (empty: cancelled);
  // every other box is recorded and answered OK.
  void LoadFile(CPresetName& dlg, const CString& name) {
    ui_->OnModal([&](const kui::ModalInfo& info) {
      if (!dynamic_cast<CFileDialog*>(info.dialog)) return IDOK;
      if (name.IsEmpty()) return IDCANCEL;
      ::SetDlgItemText(info.hwnd, kui::kFileDlgName, (dir_ / "INI").wstring().c_str());
      ui_->Click(::GetDlgItem(info.hwnd, IDOK));
      ::SetDlgItemText(info.hwnd, kui::kFileDlgName, name);
      ui_->Click(::GetDlgItem(info.hwnd, IDOK));
      return ktest::UiDriver::kLetRun;
    });
    ui_->Click(dlg.GetSafeHwnd(), CPoint(396, 531));
    ui_->OnModal(nullptr);
  }
  CPresetName dlg_;
};

TEST_F(FirstNames, OutValuesOutsideTheChannelsReadAsNoZone) {
  WriteIni("First_Name",
           "[First Name Manager]\nuse=1\n[Lumo1 ZONE1]\nout=3\n1=Hall\n[Lumo1 ZONE2]\nout=9\n1=Bad\n"
           "[Lumo1 ZONE3]\nout=-4\n1=Worse\n[Lumo2 ZONE1]\nout=8\n");
  CPresetName& dlg = Dialog();
  EXPECT_EQ(dlg.m_nFileOut[0], 3);
  EXPECT_EQ(dlg.m_strFileName[0], L"Hall");
  EXPECT_EQ(dlg.m_nFileOut[1], 0);
  EXPECT_EQ(dlg.m_strFileName[1], L"");
  EXPECT_EQ(dlg.m_nFileOut[2], 0);
  EXPECT_EQ(dlg.m_nFileOut[16], 8);
  EXPECT_EQ(dlg.m_strFileName[16], L"None");
  bool logged = false;
  for (const CString& m : Logged()) logged = logged || m.Find(L"2 output values outside 0..8") != -1;
  EXPECT_TRUE(logged);
}

// A name wider than its 90-pixel field is written smaller, whole inside the field, not cut at
// its edges; a name that fits keeps the dialog's font.
TEST_F(FirstNames, LongNamesAreWrittenWholeInsideTheirFields) {
  WriteIni("First_Name", "[First Name Manager]\nuse=1\n[Lumo1 ZONE1]\nout=3\n1=Reception Hall\n"
                         "[Lumo1 ZONE2]\nout=3\n1=Lobby\n");
  CPresetName& dlg = Dialog();
  kui::PumpUntilIdle();
  auto surface = kui::GetWindowSurface(dlg.GetSafeHwnd());
  ASSERT_TRUE(surface);
  // Columns of the field (273..363) that carry text pixels of the name in row r.
  auto columns = [&](int r) {
    std::vector<int> xs;
    const int top = 143 + 24 * r - 17;
    for (int x = 273; x < 363; ++x) {
      bool text = false;
      for (int y = top; y < top + 17; ++y) text = text || surface->GetColor(x, y) == RGB(250, 250, 250);
      if (text) xs.push_back(x);
    }
    return xs;
  };
  const std::vector<int> wide = columns(0), narrow = columns(1);
  ASSERT_FALSE(wide.empty());
  ASSERT_FALSE(narrow.empty());
  EXPECT_GE(wide.front(), 275) << "cut at the field's left edge";
  EXPECT_LE(wide.back(), 360) << "cut at the field's right edge";
  EXPECT_GT(wide.back() - wide.front(), 45) << "the whole name";
  EXPECT_GT(narrow.back() - narrow.front(), 25);
}

TEST_F(FirstNames, ANameIsEditedOnlyOnARowWithAZone) {
  WriteIni("First_Name", "[First Name Manager]\nuse=1\n[Lumo1 ZONE1]\nout=3\n1=Hall\n");
  CPresetName& dlg = Dialog();
  ui_->DoubleClick(dlg.GetSafeHwnd(), CPoint(300, 143 + 24 - 8));  // row 2: no zone
  EXPECT_EQ(dlg.m_nEditRow, -1);
  ui_->DoubleClick(dlg.GetSafeHwnd(), CPoint(300, 143 - 8));
  ASSERT_EQ(dlg.m_nEditRow, 0);
  dlg.m_pEdit->SetWindowText(L"");
  ui_->Type(L"Foyer");
  ui_->KeyDown(VK_RETURN);
  ui_->KeyUp(VK_RETURN);
  ui_->Pump();
  EXPECT_EQ(dlg.m_nEditRow, -1);
  EXPECT_EQ(dlg.m_strFileName[0], L"Foyer");
  EXPECT_TRUE(dlg.IsWindowVisible()) << "Enter does not close the dialog";
}

TEST_F(FirstNames, SaveWritesTheModelsZonesForAllOutputs) {
  CPresetName& dlg = Dialog();
  ui_->Click(dlg.GetSafeHwnd(), CPoint(500, 530));  // Save
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T59"});
  EXPECT_EQ(Ini("First_Name", L"First Name Manager", L"use"), L"1");
  EXPECT_EQ(Ini("First_Name", L"Lumo1 ZONE1", L"out"), L"1");
  EXPECT_EQ(Ini("First_Name", L"Lumo1 ZONE1", L"1"), L"Hall");
  EXPECT_EQ(Ini("First_Name", L"Lumo3 ZONE5", L"out"), L"2");
  EXPECT_EQ(Ini("First_Name", L"Lumo3 ZONE5", L"1"), L"Yard");
  EXPECT_EQ(Ini("First_Name", L"Lumo10 ZONE16", L"out"), L"0");
  EXPECT_TRUE(WasLogged(L"Success save First-Name Information!!"));
}

// An output whose zone has disappeared keeps its old device name on screen; it is saved with
// "out" = 0, which readers take as no zone.
TEST_F(FirstNames, ADisappearedZoneKeepsItsOldNameVisible) {
  CPresetName& dlg = Dialog();
  ASSERT_EQ(dlg.m_strDeviceName[0], L"Hall");
  const int zones = g_SystemConfig.m_nZoneCount;
  g_SystemConfig.m_nZoneCount = 0;  // every zone gone
  dlg.LoadDeviceNames();
  g_SystemConfig.m_nZoneCount = zones;
  dlg.Invalidate(FALSE);
  ui_->Pump();
  EXPECT_EQ(dlg.m_nDeviceOut[0], 0);
  // The row's device name shows the old text: its pixels are not all the edit background's.
  const CRect rc = dlg.m_rcDeviceName[0];
  const auto surface = kui::GetWindowSurface(::GetAncestorTop(dlg.m_hWnd));
  ASSERT_NE(surface, nullptr);
  POINT origin{rc.left, rc.top};
  ::MapWindowPoints(dlg.m_hWnd, ::GetAncestorTop(dlg.m_hWnd), &origin, 1);
  const COLORREF back = surface->GetColor(origin.x + 1, origin.y + 1);
  int text = 0;
  for (int y = 0; y < rc.Height(); ++y)
    for (int x = 0; x < rc.Width(); ++x) text += surface->GetColor(origin.x + x, origin.y + y) != back;
  EXPECT_GT(text, 0);
  ui_->Click(dlg.GetSafeHwnd(), CPoint(500, 530));  // Save
  EXPECT_EQ(Ini("First_Name", L"Lumo1 ZONE1", L"out"), L"0");
  EXPECT_EQ(Ini("First_Name", L"Lumo1 ZONE1", L"1"), L"Hall");
}

TEST_F(FirstNames, LoadFileShowsAChosenFirstNameFileAndRefusesOthers) {
  WriteIni("First_Name", "[First Name Manager]\nuse=1\n[Lumo1 ZONE1]\nout=3\n1=Hall\n");
  WriteIni("Other_Names", "[First Name Manager]\nuse=1\n[Lumo1 ZONE1]\nout=2\n1=Foyer\n[Lumo2 ZONE3]\nout=12\n1=Bad\n");
  WriteIni("Not_Names", "[ZONE]\nTotal=3\n[Lumo1 ZONE1]\nout=5\n1=Stage\n");
  CPresetName& dlg = Dialog();
  const std::string before = FileBytes("First_Name");
  LoadFile(dlg, L"");  // cancelled: nothing changes
  EXPECT_EQ(dlg.m_strFileName[0], L"Hall");
  LoadFile(dlg, L"Not_Names.QXF");
  std::vector<CString> boxes;
  for (const ktest::ModalRecord& r : ui_->Shown())
    if (r.messageBox) boxes.push_back(r.text);
  EXPECT_EQ(boxes, std::vector<CString>{L"T60"}) << "a file without the first-name mark";
  EXPECT_EQ(dlg.m_strFileName[0], L"Hall");
  LoadFile(dlg, L"Other_Names.QXF");
  EXPECT_EQ(dlg.m_strFileLabel, L"Other_Names.QXF");
  EXPECT_EQ(dlg.m_nFileOut[0], 2);
  EXPECT_EQ(dlg.m_strFileName[0], L"Foyer");
  EXPECT_EQ(dlg.m_nFileOut[18], 0) << "out of range reads as no zone";
  EXPECT_EQ(FileBytes("First_Name"), before) << "loading shows a file; only Save writes First_Name";
}

}  // namespace
}  // namespace settest
