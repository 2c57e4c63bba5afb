// The source panel: plain and Ctrl selection with its limits, the macro mode and its macros from
// Device_Cfg, selections set from outside, the host's source mask that the next broadcast takes,
// and the buttons' pictures on the screen.
#include "console/link/tests/command_fixture.h"
#include "console/operation/tests/operation_fixture.h"
#include "console/shell/tests/fake_server.h"

namespace {

using namespace optest;

constexpr COLORREF kSourceNormal = RGB(30, 60, 90);
constexpr COLORREF kSourcePressed = RGB(230, 200, 20);

class SourcePanel : public OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    consoletest::WriteIni(app_, "Language.QXF", "[ENG]\n10=Too many\n55=Empty macro\n");
    kprofile::FlushCache();
    Macros({L"5", L"0", L"1024", L"6"});
    for (int i = 0; i < 10; ++i) {
      _source_info& s = g_SystemConfig.m_Sources[i];
      s.bUse = 1;
      s.nType = i == 9 ? 9 : 0;  // the tenth has a Type without pictures
      std::swprintf(s.szName, 20, L"Src %d", i + 1);
    }
    pictures_->Set(g_ImgContainer.m_Bmp_Manager_btn_source_1[0], 72, 59, kSourceNormal);
    pictures_->Set(g_ImgContainer.m_Bmp_Manager_btn_source_1[1], 72, 59, kSourcePressed);
    g_GrolbalControl.m_bCtrlKeyDown = 0;
    Screen();
  }
  void TearDown() override {
    g_GrolbalControl.m_bCtrlKeyDown = 0;
    OperationTest::TearDown();
  }
  // Macro1..Macro4 of Device_Cfg (file 1) as the settings editor saves them.
  static void Macros(std::initializer_list<const wchar_t*> words) {
    int k = 1;
    for (const wchar_t* w : words) {
      CString key;
      key.Format(L"Macro%d", k++);
      g_INIManager.WriteString(1, L"SOURCE", key, w);
    }
  }
  CManager_Source_Wnd& Sources() { return screen_->m_wndSource; }
  void ClickSource(int i, bool ctrl = false) {
    g_GrolbalControl.m_bCtrlKeyDown = ctrl ? 1 : 0;
    ui_->Click(Sources().m_hWnd, Sources().m_rcSource[i].CenterPoint());
  }
  void ClickMacro(int k) { ui_->Click(Sources().m_hWnd, Sources().m_rcMacro[k].CenterPoint()); }
  void SwitchMode() { ui_->Click(Sources().m_hWnd, Sources().m_rcModeSwitch.CenterPoint()); }
  COLORREF ButtonColour(int i) {
    kui::PumpUntilIdle();
    const CRect& r = Sources().m_rcSource[i];
    return kui::GetWindowSurface(frame_->m_hWnd)->GetColor(368 + r.left + 3, 87 + 12 + r.top + 3);
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const CString& b : boxes_) out.push_back(kbase::WideToUtf8(static_cast<const wchar_t*>(b)));
    boxes_.clear();
    return out;
  }
};

TEST_F(SourcePanel, APlainClickSelectsOneSourceAndCtrlAddsUpToTheLimit) {
  ClickSource(2);
  ClickSource(4);
  EXPECT_EQ(screen_->m_wSourceMask, 0x10) << "a plain click leaves one source";
  ClickSource(4);
  EXPECT_EQ(screen_->m_wSourceMask, 0x10) << "the only source stays selected";
  for (int i : {0, 1, 6}) ClickSource(i, true);
  EXPECT_EQ(screen_->m_wSourceMask, 0x53);
  ClickSource(8, true);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Too many"}));
  EXPECT_EQ(screen_->m_wSourceMask, 0x53) << "a fifth source is refused";
  EXPECT_EQ(g_GrolbalControl.m_bCtrlKeyDown, 0) << "the box took the key's release";
  ClickSource(6, true);
  EXPECT_EQ(screen_->m_wSourceMask, 0x13) << "a Ctrl-click on a selected source drops it";
  EXPECT_EQ(Sources().m_wSelection, 0x13);

  // On the Brak page two sources at most.
  screen_->m_nGroupPanelPage = 3;
  ClickSource(0);
  ClickSource(1, true);
  ClickSource(2, true);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Too many"}));
  EXPECT_EQ(screen_->m_wSourceMask, 0x3);
  // A source not in use has no button.
  g_SystemConfig.m_Sources[5].bUse = 0;
  ClickSource(5);
  EXPECT_EQ(screen_->m_wSourceMask, 0x3);
}

TEST_F(SourcePanel, ASelectionFromOutsideShowsButLeavesTheMaskUntilTheNextClick) {
  ClickSource(0);
  DrawAll();
  EXPECT_EQ(ButtonColour(0), kSourcePressed);
  EXPECT_EQ(ButtonColour(1), kSourceNormal);
  Sources().SetSelection(0x6);
  EXPECT_EQ(screen_->m_wSourceMask, 0x1);
  EXPECT_EQ(ButtonColour(0), kSourceNormal);
  EXPECT_EQ(ButtonColour(1), kSourcePressed);
  EXPECT_EQ(ButtonColour(2), kSourcePressed);
  ClickSource(3, true);
  EXPECT_EQ(screen_->m_wSourceMask, 0xE);
}

TEST_F(SourcePanel, MacrosComeFromDeviceCfgAndLeavingTheirModeRestoresTheSources) {
  ClickSource(1);
  SwitchMode();
  EXPECT_EQ(Sources().m_bMacroMode, 1);
  EXPECT_EQ(screen_->m_wSourceMask, 0) << "no macro is chosen on entering the mode";
  ClickMacro(0);
  EXPECT_EQ(Sources().m_nSelMacro, 0);
  EXPECT_EQ(screen_->m_wSourceMask, 5);
  ClickMacro(3);
  EXPECT_EQ(screen_->m_wSourceMask, 6);
  ClickMacro(3);
  EXPECT_EQ(Sources().m_nSelMacro, -1);
  EXPECT_EQ(screen_->m_wSourceMask, 0);
  ClickMacro(1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Empty macro"}));
  EXPECT_EQ(screen_->m_wSourceMask, 0);
  // Source clicks do nothing in macro mode; leaving it gives the sources' mask back.
  ClickMacro(2);
  EXPECT_EQ(screen_->m_wSourceMask, 1024);
  SwitchMode();
  EXPECT_EQ(Sources().m_bMacroMode, 0);
  EXPECT_EQ(screen_->m_wSourceMask & 0x3FF, 0x2);

  // The settings editor saved new macros.
  Macros({L"8", L"", L"", L""});
  ::SendMessage(screen_->m_hWnd, WM_SOURCE_MACRO_CHANGED, 0, 0);
  EXPECT_EQ(Sources().m_wMacro[0], 8);
  EXPECT_EQ(Sources().m_wMacro[3], 0);
}

// A macro key shows one icon per source of its word, bit n standing for source record n, each
// icon the column of its source's Type in "zone_icon_ex.bmp".
TEST_F(SourcePanel, MacroIconsShowTheKindsOfTheMacrosOwnSources) {
  // Icon column c (22 pixels from 44c + 22) in colour Column(c); the other cells grey.
  auto column = [](int c) { return RGB(20 * c + 10, 200 - 20 * c, 77); };
  std::vector<COLORREF> cells(20, RGB(90, 90, 90));
  for (int c = 0; c < 9; ++c) cells[static_cast<std::size_t>(2 * c + 1)] = column(c);
  pictures_->SetCells(g_ImgContainer.m_Bmp_Manager_zone_icon_ex, 22, 176, cells);
  const int types[] = {4, 5, 6, 8};  // icon columns 7, 3, 4, 6
  for (int i = 0; i < 4; ++i) g_SystemConfig.m_Sources[i].nType = types[i];
  SwitchMode();  // macro 1 holds 5: sources 0 and 2
  kui::PumpUntilIdle();
  const CRect& key = Sources().m_rcMacro[0];
  auto icon = [&](int slot) {
    return kui::GetWindowSurface(frame_->m_hWnd)->GetColor(368 + key.left + 30 + 22 * slot + 11, 87 + 12 + key.top + 18);
  };
  EXPECT_EQ(icon(0), column(7));
  EXPECT_EQ(icon(1), column(4));
}

TEST_F(SourcePanel, ButtonsFollowTheSourceSettings) {
  EXPECT_EQ(CManager_Source_Wnd::GetSourceImageNumber(4), 7);
  EXPECT_EQ(CManager_Source_Wnd::GetSourceImageNumber(9), -1);
  EXPECT_EQ(Sources().m_pSourceBtn[9]->m_pBmpNormal, nullptr) << "a Type beyond 0..8 has no pictures";
  std::wcscpy(g_SystemConfig.m_Sources[0].szName, L"Radio");
  ClickSource(0);
  ::SendMessage(screen_->m_hWnd, WM_SOURCE_CONFIG_CHANGED, 0, 0);
  EXPECT_EQ(Sources().m_pSourceBtn[0]->m_strCaption, CString(L"Radio"));
  EXPECT_EQ(Sources().m_bSourceOn[0], 1) << "selections stay";
}

// The selection is what the next broadcast plays: the zone command and the mixing rows of the
// on button carry the clicked sources, or a macro's sources (golden bytes from the formats).
class SourcesOnAir : public SourcePanel {
 protected:
  void SetUp() override {
    SourcePanel::SetUp();
    ASSERT_TRUE(server_.ok());
    net_.m_strServerAddress = L"127.0.0.1";
    net_.CreateSocket();
    auto& gc = g_GrolbalControl;
    gc.m_bLinkOK = 1;
    gc.m_bZoneCmdReady = 1;
    gc.m_nZoneCmdSeq = -1;
    g_SystemConfig.m_bOutputMixing = 0;
    for (int o = 0; o < MAX_OUTPUT; ++o)
      for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) net_.m_nMixLevel[o][c] = LEVEL_CODE_OFF;
    for (int k = 0; k < MAX_DEVICE_SOURCE; ++k)
      for (int o = 0; o < MAX_OUTPUT; ++o) g_SystemConfig.m_Sources[k].byOrder[o] = 1;
    // Zone 0 on Lumo unit 0 (position 0) fed by output 0, zone 1 on unit 3 (position 15) by output 1.
    Zone(0, 0, 0, 0, 0);
    Zone(1, 3, 15, 1, 1);
    Panel().RebuildZoneLayout();
  }
  std::vector<klinktest::Bytes> Sent() {
    std::vector<klinktest::Bytes> out;
    klinktest::Bytes buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (net_.m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      out.emplace_back(buf.begin(), buf.begin() + length);
    return out;
  }
  static klinktest::Bytes ZoneOn(BYTE seq) {
    klinktest::Bytes p{0};
    p = klinktest::Cat(p, klinktest::Masks({{0, 0x0001}, {3, 0x8000}}));
    klinktest::Le16(p, 0);
    return klinktest::Write(0x05, seq, p);
  }
  static klinktest::Bytes MixRow(BYTE seq, BYTE output, std::initializer_list<int> full) {
    klinktest::Bytes p{output};
    for (int c = 0; c < 16; ++c) p.push_back(std::find(full.begin(), full.end(), c) != full.end() ? 0x00 : 0xA1);
    return klinktest::Write(0x35, seq, p);
  }
  void On() { ui_->Click(Panel().m_hWnd, Panel().m_pOnAirBtn[0]->m_rcButton.CenterPoint()); }
  void Acknowledge(BYTE seq) {
    const klinktest::Bytes f = klinktest::Frame(0x60, seq, {});
    net_.OnControllerFrame(f.data(), static_cast<int>(f.size()));
  }
  shelltest::FakeServer server_;
};

TEST_F(SourcesOnAir, TheClickedSourcesAndAMacrosSourcesGoOnAir) {
  // Sources 1 and 2 (input channels 6 and 7).
  ClickSource(0);
  ClickSource(1, true);
  ClickCell(0);
  ClickCell(1);
  BYTE s = net_.m_nFrameSeq;
  On();
  EXPECT_EQ(Sent(), (std::vector<klinktest::Bytes>{ZoneOn(s), MixRow(s + 1, 0, {6, 7}), MixRow(s + 2, 1, {6, 7})}));
  Acknowledge(static_cast<BYTE>(s + 2));
  Panel().m_bBroadcastOn = 0;
  for (int o = 0; o < MAX_OUTPUT; ++o) {
    g_SystemConfig.m_OutputChannels[o].wState = 0;
    for (int c = 0; c < CNetwork_Wnd::kInputChannels; ++c) net_.m_nMixLevel[o][c] = LEVEL_CODE_OFF;
  }
  // Macro 4 of Device_Cfg: sources 2 and 3 (channels 7 and 8).
  SwitchMode();
  ClickMacro(3);
  Panel().ClearSelection();
  ClickCell(0);
  ClickCell(1);
  s = net_.m_nFrameSeq;
  On();
  EXPECT_EQ(Sent(), (std::vector<klinktest::Bytes>{ZoneOn(s), MixRow(s + 1, 0, {7, 8}), MixRow(s + 2, 1, {7, 8})}));
}

}  // namespace
