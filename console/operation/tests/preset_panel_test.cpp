// The preset panel: selection and pages, running and switching off with and without the
// controller's acknowledgement (the 4 s give-up), storing and removing through the menu with
// Preset_Cfg written and the table frame queued, and the refusals.
#include <filesystem>
#include <string>

#include "console/config/INIManager.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/tests/fake_server.h"

namespace {

using namespace optest;

constexpr int kPresetFile = 7;  // Preset_Cfg among the program's INI files

class PresetPanel : public OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    consoletest::WriteIni(app_, "Language.QXF",
                          "[ENG]\n3=Locked\n4=Log in\n42=No controller\n47=Busy\n48=Not used\n49=Removed\n"
                          "50=No zone\n51=is on\n52=Output busy\n53=Stored\n111=Output on\n112=Brak busy\n"
                          "130=Add\n131=Remove\n");
    kprofile::FlushCache();
    auto& sc = g_SystemConfig;
    for (int p = 0; p < MAX_PRESET; ++p) {
      sc.m_Presets[p] = _preset_info{};
      sc.m_bPresetUsed[p] = 0;
    }
    sc.m_nPresetCount = 0;
    g_GrolbalControl.m_bPresetReady = 1;
    g_GrolbalControl.m_bLinkOK = 1;
    ASSERT_TRUE(server_.ok());
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
    for (auto& key : net_.m_wCtrlTableKey) key = 0;
    Zones(4);
    Screen();
  }
  void TearDown() override {
    g_GrolbalControl.m_bPresetReady = 1;
    g_SystemConfig.g_hWndPreset = nullptr;
    OperationTest::TearDown();
  }
  static void Named(int p, const wchar_t* name) {
    std::wcscpy(g_SystemConfig.m_Presets[p].szName, name);
    g_SystemConfig.m_bPresetUsed[p] = 1;
    ++g_SystemConfig.m_nPresetCount;
  }
  CManager_Preset_Wnd& Presets() { return screen_->m_wndPreset; }
  CPoint Cell(int i) { return Presets().m_rcPreset[i].CenterPoint(); }
  void ClickCell(int i) { ui_->Click(Presets().m_hWnd, Cell(i)); }
  void DoubleClickCell(int i) { ui_->DoubleClick(Presets().m_hWnd, Cell(i)); }
  void Menu(int i, UINT choice) {
    menuChoice_ = choice;
    ui_->Click(Presets().m_hWnd, Cell(i), VK_RBUTTON);
    ui_->Pump();
  }
  // The queued controller frames: command byte and the bytes after it.
  struct Frame {
    int command;
    std::vector<BYTE> payload;
  };
  std::vector<Frame> Queued() {
    std::vector<Frame> frames;
    std::vector<BYTE> buf(4096);
    int length = 0;
    BYTE type = 0;
    while (net_.m_pQueue && net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      if (length > 15) frames.push_back({buf[14], std::vector<BYTE>(buf.begin() + 15, buf.begin() + length)});
    return frames;
  }
  CString PresetFile(const wchar_t* section, const wchar_t* key) {
    kprofile::FlushCache();
    wchar_t buf[256] = {};
    GetPrivateProfileStringW(section, key, L"", buf, 256, g_INIManager.GetFilePath(kPresetFile));
    return buf;
  }
  // The boxes shown, as narrow text (line 1 and line 2 as the box describes them).
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const CString& b : boxes_) out.push_back(kbase::WideToUtf8(static_cast<const wchar_t*>(b)));
    boxes_.clear();
    return out;
  }
  shelltest::FakeServer server_;
};

TEST_F(PresetPanel, ARunWaitsForTheControllerAndGivesUpAfterFourSeconds) {
  Named(2, L"Morning");
  g_SystemConfig.m_Presets[2].wSource = 0x5;
  ClickCell(2);
  EXPECT_EQ(Presets().m_nSelPreset, 2);
  DoubleClickCell(2);
  auto frames = Queued();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].command, 0x3D);
  EXPECT_EQ(frames[0].payload[1], 2) << "the preset number follows the frame's sequence byte";
  EXPECT_EQ(Presets().m_nRunPreset, 2);
  EXPECT_EQ(screen_->m_wndSource.m_wSelection, 0x5) << "the preset's sources reach the source panel";
  // Busy: clicks change nothing, another run is refused.
  ClickCell(3);
  EXPECT_EQ(Presets().m_nSelPreset, 2);
  // No acknowledgement: the panel frees itself after 4 s, not before.
  ui_->Advance(3999);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
  ui_->Advance(1);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1);

  // A double click on the running preset switches presets off even while busy and locked.
  g_GrolbalControl.m_bPresetReady = 0;
  g_GrolbalControl.m_bLocked = 1;
  DoubleClickCell(2);
  frames = Queued();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].command, 0x3D);
  EXPECT_EQ(frames[0].payload[1], 0xFF);
  EXPECT_EQ(Presets().m_nSelPreset, -1);
  EXPECT_EQ(Presets().m_nRunPreset, -1);
  EXPECT_TRUE(Boxes().empty());
  g_GrolbalControl.m_bLocked = 0;

  // Acknowledged (the dispatcher sets the flag back): the timer then changes nothing.
  g_GrolbalControl.m_bPresetReady = 1;
  ClickCell(2);
  DoubleClickCell(2);
  EXPECT_EQ(Queued().size(), 1u);
  g_GrolbalControl.m_bPresetReady = 1;  // the controller's preset report
  ClickCell(1);
  EXPECT_EQ(Presets().m_nSelPreset, 1);
  ui_->Advance(4000);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1);
}

TEST_F(PresetPanel, ADoubleClickOnAnEmptyPresetLeavesThePendingGiveUpRunning) {
  Named(0, L"Evening");
  ClickCell(0);
  DoubleClickCell(0);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
  // The first click of the double click does not select while busy; select the empty cell as the
  // controller's report would, then double-click it.
  g_GrolbalControl.m_bPresetReady = 1;
  ClickCell(4);
  g_GrolbalControl.m_bPresetReady = 0;
  DoubleClickCell(4);
  EXPECT_TRUE(Queued().size() == 1u) << "only the first run was queued";
  ui_->Advance(4000);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1) << "the never-acknowledged run frees the panel";
}

TEST_F(PresetPanel, ALockedConsoleRunsNothingAndAReportedPresetRunsAgain) {
  Named(1, L"Noon");
  ClickCell(1);
  g_GrolbalControl.m_bLocked = 1;
  DoubleClickCell(1);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Locked\nLog in"}));
  g_GrolbalControl.m_bLocked = 0;
  // Selected by a controller report, not started here: a double click runs it.
  Presets().m_nRunPreset = -1;
  DoubleClickCell(1);
  auto frames = Queued();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].payload[1], 1);
}

TEST_F(PresetPanel, PagesShowTheSecondSixAndKeepTheSelection) {
  ClickCell(1);
  ui_->Click(Presets().m_hWnd, Presets().m_rcPage[1].CenterPoint());
  EXPECT_EQ(Presets().m_nPage, 1);
  EXPECT_EQ(Presets().m_nSelPreset, 1);
  ClickCell(3);
  EXPECT_EQ(Presets().m_nSelPreset, 9);
  ui_->Click(Presets().m_hWnd, Presets().m_rcPage[0].CenterPoint());
  EXPECT_EQ(Presets().m_nPage, 0);
  EXPECT_EQ(Presets().m_nSelPreset, 9);
}

TEST_F(PresetPanel, StoringWritesTheFileQueuesTheTableAndFreesThePanelAfterFourSeconds) {
  CWnd editor;
  ASSERT_TRUE(editor.CreateEx(0, nullptr, L"editor", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  g_SystemConfig.g_hWndPreset = editor.m_hWnd;
  g_SystemConfig.m_Zones[1].bEventOn[9] = 1;
  g_SystemConfig.m_OutputChannels[1].wState = 0x2;
  ClickCell(3);
  Menu(3, CManager_Preset_Wnd::kAddCommand);
  ASSERT_EQ(menus_.size(), 1u);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Stored"}));
  EXPECT_EQ(CString(g_SystemConfig.m_Presets[3].szName), CString(L"Preset 4"));
  EXPECT_EQ(PresetFile(L"Preset 4", L"Name"), CString(L"Preset 4"));
  EXPECT_EQ(PresetFile(L"Preset 4", L"Zone"), CString(L"1"));
  EXPECT_EQ(PresetFile(L"Preset", L"Total"), CString(L"1"));
  auto frames = Queued();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].command, 0x3C);
  EXPECT_EQ(Presets().m_nSelPreset, 3);
  EXPECT_EQ(g_SystemConfig.m_bPresetUsed[3], 1);
  // The table's acknowledgement never comes: the panel is free again after 4 s.
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
  ui_->Advance(4000);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1);

  // Removing: the outputs must be idle; the preset is cleared, written and erased at the controller.
  boxes_.clear();
  Menu(0, CManager_Preset_Wnd::kRemoveCommand);  // acts on the selected preset, whatever the cell
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Output on2"}));
  g_SystemConfig.m_OutputChannels[1].wState = 0;
  boxes_.clear();
  Menu(0, CManager_Preset_Wnd::kRemoveCommand);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Removed"}));
  EXPECT_EQ(g_SystemConfig.m_Presets[3].szName[0], 0);
  EXPECT_EQ(g_SystemConfig.m_bPresetUsed[3], 0);
  EXPECT_EQ(PresetFile(L"Preset 4", L"Name"), CString());
  EXPECT_EQ(PresetFile(L"Preset", L"Total"), CString(L"0"));
  frames = Queued();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].command, 0x3C);
  const auto& p = frames[0].payload;
  // After the sequence byte: the preset, 16 input levels (0xFF: not in use), 8 output levels,
  // 128 mixing levels, 56 EQ levels, 20 zone-mask bytes, then the key (0xFFFF when erased).
  ASSERT_GT(p.size(), 231u);
  EXPECT_EQ(p[1], 3);
  EXPECT_EQ(p[2], 0xFF);
  EXPECT_EQ(p[17], 0xFF);
  EXPECT_EQ(p[230], 0xFF) << "the erase form carries key 0xFFFF";
  EXPECT_EQ(p[231], 0xFF);
  EXPECT_EQ(Presets().m_nSelPreset, 3);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 0);
  ui_->Advance(4000);
  EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1);
  editor.DestroyWindow();
}

// Preset_Cfg cannot be replaced (a folder stands at its path): a store and a remove show the
// failure, leave the presets of the model as they were and send the controller nothing.
TEST_F(PresetPanel, AStoreOrRemoveThatCannotBeWrittenChangesNothing) {
  Named(2, L"Evening");
  ASSERT_TRUE(g_SystemConfig.SavePresets());
  const std::filesystem::path file = app_ / "INI" / "Preset_Cfg.QXF";
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  g_SystemConfig.m_Zones[1].bEventOn[9] = 1;
  auto model = [] {
    const auto& sc = g_SystemConfig;
    return std::string(reinterpret_cast<const char*>(sc.m_Presets), sizeof(sc.m_Presets)) +
           std::string(reinterpret_cast<const char*>(sc.m_bPresetUsed), sizeof(sc.m_bPresetUsed)) +
           std::to_string(sc.m_nPresetCount);
  };
  const std::string before = model();
  Queued();
  ktest::FolderInPlace blocked(file);
  for (int cell : {3, 2}) {
    SCOPED_TRACE(cell);
    boxes_.clear();
    ClickCell(cell);
    Menu(cell, cell == 3 ? CManager_Preset_Wnd::kAddCommand : CManager_Preset_Wnd::kRemoveCommand);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("could not be written"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Preset_Cfg"), std::string::npos) << boxes[0];
    EXPECT_TRUE(model() == before);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(g_GrolbalControl.m_bPresetReady, 1);
  }
}

TEST_F(PresetPanel, StoreAndRemoveRefuseWithTheirTexts) {
  auto& sc = g_SystemConfig;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    UINT command;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"no zone on air", [] {}, CManager_Preset_Wnd::kAddCommand, {"No zone\nis on"}},
      {"timer on output 3", [&] { sc.m_Zones[0].bEventOn[9] = 1; sc.m_OutputChannels[2].wState = 0x800; },
       CManager_Preset_Wnd::kAddCommand, {"Output busy3"}},
      {"a Brak unit plays", [&] { sc.m_Zones[0].bEventOn[9] = 1; sc.m_BrakInfo[1].bActive = 1; },
       CManager_Preset_Wnd::kAddCommand, {"Brak busy"}},
      {"busy", [] { g_GrolbalControl.m_bPresetReady = 0; }, CManager_Preset_Wnd::kAddCommand, {"Busy"}},
      {"locked", [] { g_GrolbalControl.m_bLocked = 1; }, CManager_Preset_Wnd::kAddCommand, {"Locked\nLog in"}},
      {"remove busy", [] { g_GrolbalControl.m_bPresetReady = 0; }, CManager_Preset_Wnd::kRemoveCommand, {"Busy"}},
      {"remove unused", [] {}, CManager_Preset_Wnd::kRemoveCommand, {"Not used"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (_zone_info& z : sc.m_Zones) z.bEventOn[9] = 0;
    for (_output_channel& o : sc.m_OutputChannels) o.wState = 0;
    for (_brak_info& b : sc.m_BrakInfo) b.bActive = 0;
    g_GrolbalControl.m_bPresetReady = 1;
    g_GrolbalControl.m_bLocked = 0;
    ClickCell(5);
    c.arrange();
    boxes_.clear();
    Menu(5, c.command);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(sc.m_Presets[5].szName[0], 0);
  }
  g_GrolbalControl.m_bLocked = 0;
  g_GrolbalControl.m_bPresetReady = 1;
  // A menu over a cell that is not the selected one makes the add do nothing.
  sc.m_Zones[0].bEventOn[9] = 1;
  ClickCell(5);
  boxes_.clear();
  Menu(4, CManager_Preset_Wnd::kAddCommand);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(sc.m_Presets[4].szName[0], 0);
}

}  // namespace
