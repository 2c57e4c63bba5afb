// The device page: the outputs sub-page (painting channels onto slots, clearing rows and columns,
// the Brak switch, the refused layout, the save renumbering the zones in slot order with the
// names of the unit outputs, what counts as a change) and the inputs sub-page (the sources and
// monitoring written, nothing else; the all-orders value held to 1..10; order rows following the
// output channels), each save writing only its own file.
#include <functional>

#include "console/settings/tests/settings_fixture.h"

namespace settest {
namespace {

CPoint Slot(int output, int unit) { return {620 + 36 * output, 115 + 27 * unit}; }
CPoint ChannelButton(int k) { return {470, 80 + 42 * k}; }
CPoint ChannelSwitch(int k) { return {200, 40 + 49 * k}; }
CPoint BrakCheck(int k) { return {255, 44 + 49 * k}; }
int X0(int source) { return 203 + 82 * source; }

class DevicePage : public SettingsTest {
 protected:
  void OpenOutputs() {
    Open();
    ShowOutputs();
    ASSERT_EQ(Device().m_nSubPage, 1);
    ASSERT_TRUE(Outputs().IsWindowVisible());
  }
  void ClickOut(CPoint p) { ClickOutputs(p.x, p.y); }
  void SetZoneName(int unit, int output, const wchar_t* name) {
    std::wcsncpy(g_SystemConfig.m_ZoneNames[unit * MAX_LUMO_OUTPUT + output], name, ZONE_NAME_CHARS - 1);
  }
};

TEST_F(DevicePage, OutputSaveNumbersZonesInSlotOrderWithTheUnitOutputsNames) {
  SetZoneName(3, 4, L"Stage");
  OpenOutputs();
  ClickOut(ChannelButton(1));
  ClickOut(Slot(1, 0));  // holds channel 2 already: emptied
  ClickOut(Slot(4, 3));  // unit 4 output 5 gets channel 2
  const std::string device = FileBytes("Device_Cfg");
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T118"});
  EXPECT_EQ(FileBytes("Device_Cfg"), device) << "the inputs are not written";

  struct Row {
    const wchar_t* section;
    const wchar_t* out;
    const wchar_t* lumo;
    const wchar_t* index;
    const wchar_t* name;
    const wchar_t* slot;
  };
  for (const Row& r : {Row{L"Zone 1", L"0", L"0", L"0", L"Hall", L"0"}, Row{L"Zone 2", L"1", L"2", L"4", L"Yard", L"1"},
                       Row{L"Zone 3", L"1", L"3", L"4", L"Stage", L"2"}}) {
    SCOPED_TRACE(kbase::WideToUtf8(r.section));
    EXPECT_EQ(Ini("Zone_Cfg", r.section, L"out"), r.out);
    EXPECT_EQ(Ini("Zone_Cfg", r.section, L"Lumo"), r.lumo);
    EXPECT_EQ(Ini("Zone_Cfg", r.section, L"index"), r.index);
    EXPECT_EQ(Ini("Zone_Cfg", r.section, L"name"), r.name);
    EXPECT_EQ(Ini("Zone_Cfg", r.section, L"New Slot"), r.slot);
    EXPECT_EQ(Ini("Zone_Cfg", r.section, L"First Slot"), r.slot);
  }
  EXPECT_EQ(Ini("Zone_Cfg", L"ZONE", L"Total"), L"3");
  EXPECT_EQ(Ini("Zone_Cfg", L"Zone 4", L"out"), L"<none>");
  for (int n = 1; n <= 8; ++n) {
    CString section;
    section.Format(L"Brak Info %d", n);
    EXPECT_EQ(Ini("Zone_Cfg", section, L"use"), L"0");
    EXPECT_EQ(Ini("Zone_Cfg", section, L"index"), L"-1");
  }
  auto& sc = g_SystemConfig;
  EXPECT_EQ(sc.m_nZoneCount, 3);
  EXPECT_STREQ(sc.m_Zones[2].szName, L"Stage");
  EXPECT_EQ(sc.m_bLumoUsed[0], 1);
  EXPECT_EQ(sc.m_bLumoUsed[3], 1);
  EXPECT_EQ(sc.m_bLumoUsed[1], 0);
  EXPECT_EQ(sc.m_nLumoFaultLeft[1], -1);
  EXPECT_EQ(sc.m_OutputChannels[1].bInUse, 1);
  EXPECT_EQ(sc.m_OutputChannels[2].bInUse, 0);
  EXPECT_TRUE(WasLogged(L"It stored of equipment an input and output set.!! (3)"));
}

TEST_F(DevicePage, SlotsFollowTheSelectedChannelOnlyAndRowsAndColumnsEmpty) {
  OpenOutputs();
  auto& out = Outputs();
  ClickOut(Slot(9, 9));
  EXPECT_EQ(out.m_nSlot[9][9], 0) << "no channel selected";
  ClickOut(ChannelButton(4));
  EXPECT_EQ(out.m_nSelected, -1) << "channel 5 is off";
  ClickOut(ChannelButton(0));
  ClickOut(Slot(9, 9));
  EXPECT_EQ(out.m_nSlot[9][9], 1);
  ClickOut(Slot(9, 2));
  ClickOutputs(590, 120 + 27 * 9);  // unit 10's header
  EXPECT_EQ(out.m_nSlot[9][9], 0);
  EXPECT_EQ(out.m_nSlot[9][2], 1) << "other units stay";
  ClickOutputs(630 + 36 * 4, 85);  // output 5's header
  EXPECT_EQ(out.m_nSlot[4][2], 0);
  EXPECT_EQ(out.m_nSlot[0][0], 1);
  ClickOutputs(580, 90);  // clear all
  for (auto& column : out.m_nSlot)
    for (int v : column) EXPECT_EQ(v, 0);
}

// A band dragged out and drawn back before the release paints the selected channel over the slots
// under its last rectangle only, over other channels too; the slots it left keep their values.
TEST_F(DevicePage, ARubberBandPaintsTheSlotsUnderItsLastRectangle) {
  OpenOutputs();
  auto& out = Outputs();
  ClickOutputs(580, 90);  // clear all
  ClickOut(ChannelButton(1));
  ClickOut(Slot(3, 4));
  ClickOut(Slot(6, 6));
  ASSERT_EQ(out.m_nSlot[3][4], 2);
  ClickOut(ChannelButton(0));
  auto at = [&](CPoint p) { return ktest::UiDriver::ToScreen(out.GetSafeHwnd(), p); };
  clock_.Advance(1000);
  kui::InjectMouseMove(at(Slot(2, 3)));
  kui::InjectMouseButton(at(Slot(2, 3)), VK_LBUTTON, true);
  for (CPoint p : {Slot(3, 4), Slot(5, 6), Slot(6, 7), Slot(4, 5), Slot(3, 4)}) kui::InjectMouseMove(at(p));
  kui::InjectMouseButton(at(Slot(3, 4)), VK_LBUTTON, false);
  ui_->Pump();
  for (int j = 0; j < out.kOutputs; ++j)
    for (int u = 0; u < out.kUnits; ++u) {
      SCOPED_TRACE(testing::Message() << "output " << j << " unit " << u);
      const bool inBand = j >= 2 && j <= 3 && u >= 3 && u <= 4;
      EXPECT_EQ(out.m_nSlot[j][u], inBand ? 1 : (j == 6 && u == 6) ? 2 : 0);
    }
}

// A band that stays on one row or one column has no height or no width, yet paints every slot it
// crosses, as the natural way to give one channel the outputs of a unit.
TEST_F(DevicePage, ABandOneSlotHighOrWidePaintsEverySlotItCrosses) {
  struct Case {
    const char* name;
    CPoint from, to;
    int j0, j1, u0, u1;
  };
  OpenOutputs();
  auto& out = Outputs();
  ClickOut(ChannelButton(0));
  for (const Case& c : {Case{"along unit 4", Slot(2, 3), Slot(9, 3), 2, 9, 3, 3},
                        Case{"down output 6", Slot(5, 1), Slot(5, 8), 5, 5, 1, 8},
                        Case{"back along unit 10", Slot(15, 9), Slot(0, 9), 0, 15, 9, 9}}) {
    SCOPED_TRACE(c.name);
    ClickOutputs(580, 90);  // clear all
    auto at = [&](CPoint p) { return ktest::UiDriver::ToScreen(out.GetSafeHwnd(), p); };
    clock_.Advance(1000);
    kui::InjectMouseMove(at(c.from));
    kui::InjectMouseButton(at(c.from), VK_LBUTTON, true);
    for (int step = 1; step <= 4; ++step)
      kui::InjectMouseMove(at(CPoint(c.from.x + (c.to.x - c.from.x) * step / 4, c.from.y + (c.to.y - c.from.y) * step / 4)));
    kui::InjectMouseButton(at(c.to), VK_LBUTTON, false);
    ui_->Pump();
    for (int j = 0; j < out.kOutputs; ++j)
      for (int u = 0; u < out.kUnits; ++u) {
        const bool inBand = j >= c.j0 && j <= c.j1 && u >= c.u0 && u <= c.u1;
        EXPECT_EQ(out.m_nSlot[j][u], inBand ? 1 : 0) << "output " << j + 1 << " unit " << u + 1;
      }
  }
}

TEST_F(DevicePage, SlotsOnABrakServedOrSwitchedOffChannelRefuseTheSave) {
  OpenOutputs();
  const std::string zones = FileBytes("Zone_Cfg");
  ClickOut(BrakCheck(1));  // channel 2 feeds zones and is switched on
  EXPECT_EQ(Outputs().m_bChannelOn[1], 0);
  EXPECT_EQ(Outputs().m_bBrak[1], 1);
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"2T86\nT87"});
  EXPECT_EQ(FileBytes("Zone_Cfg"), zones);
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(Sent().empty());

  ClickOut(BrakCheck(1));
  ClickOut(ChannelSwitch(1));  // channel 2 back on
  ClickOut(ChannelSwitch(0));  // channel 1 off: its zone stays painted
  EXPECT_EQ(Outputs().m_nSlot[0][0], 1);
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"1T88\nT87"});
  EXPECT_EQ(FileBytes("Zone_Cfg"), zones);
}

TEST_F(DevicePage, ChannelSwitchesSteerTheInputsOrderRows) {
  OpenOutputs();
  EXPECT_TRUE(Inputs().m_pOrder[0][0]->IsWindowEnabled());
  EXPECT_FALSE(Inputs().m_pOrder[2][0]->IsWindowEnabled()) << "channel 3 carries no zone";
  ClickOut(ChannelSwitch(0));
  ClickOut(ChannelSwitch(2));
  ui_->Pump();
  EXPECT_FALSE(Inputs().m_pOrder[0][0]->IsWindowEnabled());
  EXPECT_TRUE(Inputs().m_pOrder[2][0]->IsWindowEnabled());
  EXPECT_FALSE(Inputs().m_pOrder[2][5]->IsWindowEnabled()) << "source 6 is not in use";
}

TEST_F(DevicePage, OnlyTheLayoutSwitchesAndBrakChecksCountAsChanges) {
  OpenOutputs();
  EXPECT_FALSE(Device().IsChanged());
  Outputs().m_pBrakList[3]->SetCurSel(2);
  EXPECT_FALSE(Device().IsChanged()) << "another Brak channel alone";
  ClickOut(BrakCheck(3));
  EXPECT_TRUE(Device().IsChanged());
  ClickOut(BrakCheck(3));
  EXPECT_FALSE(Device().IsChanged());
  ClickOut(ChannelButton(0));
  ClickOut(Slot(15, 9));
  EXPECT_TRUE(Device().IsChanged());
  ClickPage(300, 60);  // back to the inputs: the outputs keep their edit and still count
  EXPECT_TRUE(Device().IsChanged());
}

// Switching sub-pages keeps what was typed on the one left, and Save writes both: the sources
// set up on the inputs are not dropped by saving with the outputs shown, nor the layout by
// saving with the inputs shown.
TEST_F(DevicePage, SaveWritesTheEditsOfBothSubPagesWhicheverIsShown) {
  struct Case {
    bool outputsShown;
    int source, kind, output;  // the source taken into use, the monitored kind, the output painted
    const wchar_t *name, *section, *zones;
  };
  for (const Case& c : {Case{true, 2, 3, 6, L"Deck", L"AFD", L"4"}, Case{false, 3, 1, 7, L"Tape", L"PB", L"5"}}) {
    SCOPED_TRACE(c.outputsShown ? "outputs shown" : "inputs shown");
    Open();
    auto& in = Inputs();
    ClickInputs(X0(c.source) + 35, 70);
    TypeInto(in.m_pName[c.source], c.name);
    ClickInputs(1112, 122 + 69 * c.kind);
    ShowOutputs();
    ClickOut(ChannelButton(1));
    ClickOut(Slot(c.output, 5));
    if (!c.outputsShown) ClickPage(300, 60);
    EXPECT_EQ(Device().m_nSubPage, c.outputsShown ? 1 : 0);
    EXPECT_TRUE(Boxes().empty()) << "switching asks nothing and drops nothing";
    ClickSave();
    EXPECT_EQ(Boxes(), std::vector<CString>{L"T118\nT89"});
    CString section;
    section.Format(L"SOURCE %d", c.source + 1);
    EXPECT_EQ(Ini("Device_Cfg", section, L"Name"), c.name);
    EXPECT_EQ(Ini("Device_Cfg", section, L"Use"), L"1");
    EXPECT_EQ(Ini("Monitoring_Cfg", c.section, L"Use"), L"1");
    EXPECT_EQ(Ini("Zone_Cfg", L"ZONE", L"Total"), c.zones);
    EXPECT_EQ(g_SystemConfig.m_Sources[c.source].bUse, 1);
    EXPECT_FALSE(Device().IsChanged());
    EXPECT_EQ(Flags(), (std::vector<int>{0, 9}));
    for (auto& flag : g_GrolbalControl.m_bSendTable) flag = 0;
  }
}

// The operation screen hears of the layout once per output save (it numbers the zones anew and
// asks the controller for their state), and not on a save of the inputs alone.
class CLayoutCounter : public CWnd {
 public:
  int layouts = 0;

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_OUTPUT_LAYOUT_CHANGED) ++layouts;
    return CWnd::WindowProc(m, w, l);
  }
};

TEST_F(DevicePage, TheOperationScreenHearsOfTheLayoutOncePerOutputSave) {
  CLayoutCounter manager;
  ASSERT_TRUE(manager.CreateEx(0, nullptr, L"manager", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  g_SystemConfig.g_hWndManager = manager.GetSafeHwnd();
  Open();
  TypeInto(Inputs().m_pName[1], L"Radio");
  ClickSave();
  EXPECT_EQ(manager.layouts, 0);
  ShowOutputs();
  ClickOut(ChannelButton(1));
  ClickOut(Slot(6, 5));
  ClickSave();
  EXPECT_EQ(manager.layouts, 1);
  g_SystemConfig.g_hWndManager = nullptr;
  manager.DestroyWindow();
}

// A layout the outputs refuse stops the whole save, from either sub-page, and shows the outputs.
TEST_F(DevicePage, ARefusedLayoutStopsTheSaveOfTheInputsToo) {
  Open();
  const std::string device = FileBytes("Device_Cfg"), zones = FileBytes("Zone_Cfg");
  TypeInto(Inputs().m_pName[1], L"Radio");
  ShowOutputs();
  ClickOut(BrakCheck(1));  // channel 2 feeds zones: refused
  ClickPage(300, 60);
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"2T86\nT87"});
  EXPECT_EQ(Device().m_nSubPage, 1);
  EXPECT_TRUE(Outputs().IsWindowVisible());
  EXPECT_EQ(FileBytes("Device_Cfg"), device);
  EXPECT_EQ(FileBytes("Zone_Cfg"), zones);
  EXPECT_TRUE(Flags().empty());
}

// The monitored units' Use checks and the SC channel counts are edits too: left unsaved, the
// page asks about them.
TEST_F(DevicePage, MonitorChecksAndScCountsCountAsChanges) {
  Open();
  EXPECT_FALSE(Device().IsChanged());
  ClickInputs(1112, 122 + 69 * 3);  // AFD into use
  EXPECT_TRUE(Device().IsChanged());
  ClickInputs(1112, 122 + 69 * 3);
  EXPECT_FALSE(Device().IsChanged());
  Inputs().m_nScChannels[0] = 16;
  EXPECT_TRUE(Device().IsChanged());
}

TEST_F(DevicePage, InputSaveWritesTheSourcesAndTheMonitoringOnly) {
  Open();
  const std::string zones = FileBytes("Zone_Cfg");
  auto& in = Inputs();
  ClickInputs(X0(2) + 35, 70);  // source 3 into use
  in.m_pType[2]->SetCurSel(5);
  in.m_pPort[2]->SetCurSel(3);
  TypeInto(in.m_pName[2], L"Deck");
  in.m_pCount[0]->SetCurSel(4);
  ClickInputs(1112, 122 + 69 * 3);  // AFD into use
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T89"});
  EXPECT_EQ(FileBytes("Zone_Cfg"), zones);
  EXPECT_EQ(Ini("Device_Cfg", L"INPUT LEVEL", L"CH1"), L"7") << "other sections stay";
  struct Key {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  };
  for (const Key& k : {Key{L"SOURCE 1", L"Order8", L"8"}, Key{L"SOURCE 2", L"Order1", L"1"},
                       Key{L"SOURCE 3", L"Use", L"1"}, Key{L"SOURCE 3", L"Type", L"5"}, Key{L"SOURCE 3", L"Port", L"3"},
                       Key{L"SOURCE 3", L"Name", L"Deck"}, Key{L"SOURCE 10", L"Use", L"0"}}) {
    SCOPED_TRACE(kbase::WideToUtf8(std::wstring(k.section) + L" " + k.key));
    EXPECT_EQ(Ini("Device_Cfg", k.section, k.key), k.value);
  }
  EXPECT_EQ(Ini("Monitoring_Cfg", L"PD", L"Count"), L"5");
  EXPECT_EQ(Ini("Monitoring_Cfg", L"AFD", L"Use"), L"1");
  EXPECT_EQ(Ini("Monitoring_Cfg", L"SC 2", L"ChannelCnt"), L"16");
  EXPECT_EQ(g_SystemConfig.m_Sources[2].nType, 5);
  EXPECT_EQ(g_SystemConfig.m_Monitoring.nCount[0], 5);
}

// The SC channel dialog: the counts shown from the file, only the units in use changeable, OK
// keeping the choice for the next save, Cancel dropping it.
TEST_F(DevicePage, TheScDialogChangesOnlyTheUnitsInUseAndCancelKeepsTheCounts) {
  Open();
  auto radio = [](CDialog& d, int unit, bool sixteen) { return d.GetDlgItem(1054 + 2 * unit + (sixteen ? 1 : 0)); };
  auto run = [&](std::function<void(CDialog&)> drive) {
    ui_->OnModal([&](const kui::ModalInfo& info) {
      if (!info.dialog) return IDOK;
      drive(*info.dialog);
      return ktest::UiDriver::kLetRun;
    });
    ClickInputs(1240, 263);
    ui_->OnModal(nullptr);
  };
  run([&](CDialog& d) {
    EXPECT_TRUE(d.IsDlgButtonChecked(1054 + 2 * 1)) << "SC 1: 24 channels by default";
    EXPECT_TRUE(d.IsDlgButtonChecked(1054 + 2 * 2 + 1)) << "SC 2: 16 channels from the file";
    for (int unit = 1; unit <= MAX_SC; ++unit) {
      SCOPED_TRACE(unit);
      EXPECT_EQ(radio(d, unit, true)->IsWindowEnabled() != FALSE, unit <= 3) << "three SC units in use";
    }
    ui_->Click(radio(d, 1, true)->GetSafeHwnd());
    ui_->Click(radio(d, 2, false)->GetSafeHwnd());
    ui_->Click(radio(d, 5, true)->GetSafeHwnd());  // disabled: stays 24
    ui_->Pump();
    d.OnOK();
  });
  run([&](CDialog& d) {
    EXPECT_TRUE(d.IsDlgButtonChecked(1054 + 2 * 1 + 1)) << "the choice made before OK is shown again";
    ui_->Click(radio(d, 3, true)->GetSafeHwnd());
    ui_->Pump();
    d.OnCancel();
  });
  ClickSave();
  for (auto [unit, count] : {std::pair{1, L"16"}, std::pair{2, L"24"}, std::pair{3, L"24"}, std::pair{5, L"24"}}) {
    SCOPED_TRACE(unit);
    CString section;
    section.Format(L"SC %d", unit);
    EXPECT_EQ(Ini("Monitoring_Cfg", section, L"ChannelCnt"), count);
  }
  EXPECT_EQ(g_SystemConfig.m_Monitoring.nSCChannel[0], 16);
}

// A source name typed past its length stops in the box: what the box shows is what is stored.
TEST_F(DevicePage, ASourceNameTypedPastItsLengthStopsInTheBoxAsItIsStored) {
  Open();
  TypeInto(Inputs().m_pName[0], L"Conference room");
  CString shown;
  Inputs().m_pName[0]->GetWindowText(shown);
  EXPECT_EQ(shown, L"Conference");
  ClickSave();
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE 1", L"Name"), shown);
}

TEST_F(DevicePage, TheAllOrdersValueIsHeldToOneToTen) {
  Open();
  auto& in = Inputs();
  for (auto [typed, shown] : {std::pair{L"57", L"10"}, std::pair{L"0", L"1"}, std::pair{L"", L"1"}, std::pair{L"4", L"4"}}) {
    SCOPED_TRACE(kbase::WideToUtf8(typed));
    in.m_pAllOrders[0]->SetWindowText(typed);
    ClickInputs(X0(0) + 20, 185);
    CString text;
    in.m_pAllOrders[0]->GetWindowText(text);
    EXPECT_EQ(text, shown);
    for (int k = 0; k < 8; ++k) {
      in.m_pOrder[k][0]->GetWindowText(text);
      EXPECT_EQ(text, shown);
    }
  }
  in.m_pAllOrders[4]->SetWindowText(L"3");
  ClickInputs(X0(4) + 20, 185);  // source 5 is not in use: the button does nothing
  CString text;
  in.m_pOrder[0][4]->GetWindowText(text);
  EXPECT_EQ(text, L"1");
}

TEST_F(DevicePage, AMicrophoneTypeOnSourceNineSelectsNothingAndIsSavedAsMinusOne) {
  g_SystemConfig.m_Sources[8].nType = 8;
  g_SystemConfig.m_Sources[0].nType = 8;
  Open();
  EXPECT_EQ(Inputs().m_pType[8]->GetCurSel(), CB_ERR);
  EXPECT_EQ(Inputs().m_pType[0]->GetCurSel(), 8);
  ClickSave();
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE 9", L"Type"), L"-1");
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE 1", L"Type"), L"8");
}

TEST_F(DevicePage, TheFirstNamesButtonWorksInKoreanModeOnly) {
  Open();
  ClickPage(1050, 150);
  EXPECT_FALSE(Device().m_pFirstNames) << "English mode";
  g_GrolbalControl.m_bEnglish = 0;
  ClickPage(1050, 150);
  ASSERT_TRUE(Device().m_pFirstNames);
  EXPECT_TRUE(Device().m_pFirstNames->IsWindowVisible());
  EXPECT_EQ(Device().m_pFirstNames->m_nDeviceOut[2 * 16 + 4], 2) << "Yard: unit 3 output 5, channel 2";
  g_GrolbalControl.m_bEnglish = 1;
}

}  // namespace
}  // namespace settest
