// The preset editor: presets picked and named (trimmed, never cleared), the sources, groups and
// zones of the picked preset shown (the zones of its groups taken into it), saved to the model
// and Preset_Cfg without a word to the controller, a failed write reported, and the notices that
// reload the presets and the sources.
#include <algorithm>
#include <cstring>
#include <vector>

#include "console/config/messages.h"
#include "console/settings/PresetWnd.h"
#include "console/settings/tests/editors_fixture.h"

namespace settest {
namespace {

class PresetEditor : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    auto& sc = g_SystemConfig;
    for (auto& p : sc.m_Presets) p = _preset_info{};
    for (auto& used : sc.m_bPresetUsed) used = 0;
    sc.m_nPresetCount = 2;
    Preset(0, L"Morning", 0x0002);
    sc.m_Presets[0].bZone[0] = 1;
    sc.m_Presets[0].byOutput[0] = 30;
    Preset(1, L"Evening", 0x0001);
    sc.m_Presets[1].bGroup[1] = 1;  // the yard group: zone 2
  }
  void TearDown() override {
    if (screen_ && screen_->GetSafeHwnd()) screen_->DestroyWindow();
    screen_.reset();
    EditorsTest::TearDown();
  }
  static void Preset(int i, const wchar_t* name, WORD sources) {
    _preset_info& p = g_SystemConfig.m_Presets[i];
    std::wcsncpy(p.szName, name, 20);
    p.wSource = sources;
    g_SystemConfig.m_bPresetUsed[i] = 1;
  }

  // As the main view makes the screen at start-up and shows it when the start-up ended.
  CPresetWnd& Open() {
    screen_ = std::make_unique<CPresetWnd>();
    EXPECT_TRUE(screen_->Create(nullptr, nullptr, WS_CHILD, CRect(0, 87, 1280, 768), &host_, CPresetWnd::kControlId));
    screen_->m_pNetwork = net_.get();
    std::copy(std::begin(g_SystemConfig.m_Presets), std::end(g_SystemConfig.m_Presets), std::begin(screen_->m_Presets));
    screen_->CreateControls();
    screen_->m_bDraw = 1;
    screen_->ShowExtraControls();
    screen_->ShowWindow(SW_SHOW);
    ui_->Pump();
    return *screen_;
  }
  void ClickPreset(int i) { Click(*screen_, 90, 64 + 32 * i); }
  CString EditText() {
    CString text;
    screen_->m_pNameEdit->GetWindowText(text);
    return text;
  }
  // The name-input button pressed, the mouse let go elsewhere on the screen.
  void ApplyName(const CString& text) {
    TypeInto(screen_->m_pNameEdit, text);
    ui_->Press(ktest::UiDriver::ToScreen(screen_->GetSafeHwnd(), CPoint(90, 650)));
    ui_->Release(ktest::UiDriver::ToScreen(screen_->GetSafeHwnd(), CPoint(700, 650)));
    ui_->Pump();
  }
  void ClickSave() { Click(screen_->m_ZoneWnd, 450, 520); }
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int i = 0; i < CPreset_Source_Wnd::kButtons; ++i)
      if (screen_->m_SourceWnd.m_bSelected[i]) out.push_back(i);
    return out;
  }

  std::unique_ptr<CPresetWnd> screen_;
};

TEST_F(PresetEditor, PresetsArePickedNamedAndSavedToTheFileWithoutAWordToTheController) {
  CPresetWnd& screen = Open();
  EXPECT_FALSE(screen.m_ZoneWnd.m_GroupScroll.GetSafeHwnd() == nullptr) << "the group bar exists";
  EXPECT_EQ(EditText(), L"Morning");
  EXPECT_EQ(Selected(), std::vector<int>{1});

  ClickPreset(1);
  EXPECT_EQ(screen.m_nCurPreset, 1);
  EXPECT_EQ(EditText(), L"Evening");
  EXPECT_EQ(Selected(), std::vector<int>{0});
  EXPECT_EQ(screen.m_ZoneWnd.m_bGroup[1], 1);
  EXPECT_EQ(screen.m_Presets[1].bZone[2], 1) << "the zone of the preset's group belongs to it";
  EXPECT_EQ(g_SystemConfig.m_Presets[1].bZone[2], 0) << "nothing reaches the model before Save";

  ApplyName(L"  Late show  ");
  EXPECT_STREQ(screen.m_Presets[1].szName, L"Late show");
  ApplyName(L"   ");
  EXPECT_STREQ(screen.m_Presets[1].szName, L"Late show") << "a name is never cleared";
  ClickPreset(2);  // an unnamed preset can be picked
  EXPECT_EQ(EditText(), L"");
  Click(screen.m_ZoneWnd, 230, 25);  // the second zone page
  EXPECT_EQ(screen.m_ZoneWnd.m_nZonePage, 1);

  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T58"});
  EXPECT_TRUE(WasLogged(L"Success save Preset Information!!"));
  auto& sc = g_SystemConfig;
  EXPECT_EQ(sc.m_nPresetCount, 12);
  EXPECT_EQ(std::count(std::begin(sc.m_bPresetUsed), std::end(sc.m_bPresetUsed), 1), 2);
  EXPECT_STREQ(sc.m_Presets[1].szName, L"Late show");
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset", L"Total"), L"2");  // the named presets
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset 1", L"Name"), L"Morning");
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset 1", L"Source"), L"2");
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset 1", L"Zone"), L"0");
  EXPECT_EQ(sc.m_Presets[0].byOutput[0], 30) << "levels pass through unchanged";
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset 2", L"Name"), L"Late show");
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset 2", L"Group"), L"1");
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset 2", L"Zone"), L"2");
  EXPECT_EQ(Ini("Preset_Cfg", L"Preset 3", L"Name"), L"<none>");
  EXPECT_TRUE(Frames().empty());
  EXPECT_TRUE(Flags().empty());
}

TEST_F(PresetEditor, TheCurrentPresetPressedAgainChangesNothingAndTheModelsPresetsReplaceUnsavedNames) {
  CPresetWnd& screen = Open();
  TypeInto(screen.m_pNameEdit, L"Draft");
  ClickPreset(0);
  EXPECT_EQ(EditText(), L"Draft") << "no refresh, the edit keeps its text";

  ApplyName(L"Draft");
  EXPECT_STREQ(screen.m_Presets[0].szName, L"Draft");
  screen.SendMessage(WM_PRESETS_CHANGED, 0, 0);
  EXPECT_STREQ(screen.m_Presets[0].szName, L"Morning");
  EXPECT_TRUE(Boxes().empty());
}

// The operation screen stores the broadcast on the air into the preset that is current here (its
// Add, then the notice): the screen shows the preset's name, sources and groups, not the old ones.
TEST_F(PresetEditor, APresetStoredOnTheOperationScreenShowsItsNameSourcesAndGroups) {
  CPresetWnd& screen = Open();
  ASSERT_EQ(Selected(), std::vector<int>{1});
  _preset_info& stored = g_SystemConfig.m_Presets[0];
  std::wcsncpy(stored.szName, L"Lunch", 20);
  stored.wSource = 0x0009;  // sources 1 and 4 on the air
  stored.bGroup[1] = 1;     // the yard group selected
  stored.bZone[0] = 0;
  stored.bZone[2] = 1;
  screen.SendMessage(WM_PRESETS_CHANGED, 0, 0);
  EXPECT_EQ(EditText(), L"Lunch");
  EXPECT_EQ(Selected(), (std::vector<int>{0, 3}));
  EXPECT_EQ(screen.m_ZoneWnd.m_bGroup[1], 1);
  EXPECT_EQ(screen.m_ZoneWnd.m_bGroup[0], 0);
  EXPECT_EQ(screen.m_Presets[0].bZone[2], 1);
  EXPECT_EQ(screen.m_Presets[0].bZone[0], 0);
}

TEST_F(PresetEditor, ChangedSourcesReachTheButtonsAtTheirNotice) {
  CPresetWnd& screen = Open();
  EXPECT_EQ(screen.m_SourceWnd.m_pButton[1]->m_strCaption, L"Tuner");
  std::wcsncpy(g_SystemConfig.m_Sources[1].szName, L"Radio", 19);
  screen.PostMessage(WM_SOURCE_CONFIG_CHANGED, 0, 0);
  ui_->Pump();
  EXPECT_EQ(screen.m_SourceWnd.m_pButton[1]->m_strCaption, L"Radio");
}

TEST_F(PresetEditor, AFileThatCannotBeWrittenIsReportedNotPraised) {
  Open();
  ApplyName(L"Draft");
  const std::vector<_preset_info> before(std::begin(g_SystemConfig.m_Presets), std::end(g_SystemConfig.m_Presets));
  const int count = g_SystemConfig.m_nPresetCount;
  g_INIManager.SetFilePath(kPresetCfg, IniPath(L"Missing\\Preset_Cfg"));
  ClickSave();
  // The model keeps the stored presets: nothing unsaved reaches the controller at the next link-up.
  EXPECT_EQ(g_SystemConfig.m_nPresetCount, count);
  for (int p = 0; p < MAX_PRESET; ++p)
    EXPECT_EQ(std::memcmp(&g_SystemConfig.m_Presets[p], &before[p], sizeof(_preset_info)), 0) << p;
  const std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Find(L"could not be written"), -1) << boxes[0].GetString();
  EXPECT_TRUE(WasLogged(L"Preset_Cfg save failed!"));
  EXPECT_FALSE(WasLogged(L"Success save Preset Information!!"));
}

TEST_F(PresetEditor, AZoneNameAsWideAsItsTextBoxKeepsOffTheCellFrame) {
  auto& sc = g_SystemConfig;
  sc.m_nZoneCount = 1;
  sc.m_Zones[0].nOut = 0;
  CPresetWnd& screen = Open();
  CPreset_Zone_Wnd& zones = screen.m_ZoneWnd;
  const CRect cell = zones.m_rcZone[0];
  CClientDC dc(&zones);
  CFont* old = dc.SelectObject(&zones.m_Font);
  // Names 66 to 69 pixels wide: as wide as the cell less 2 pixels a side, one word or two.
  auto widened = [&](const CString& start) {
    CString name = start;
    while (dc.GetTextExtent(name).cx < 66) name += L"i";
    return name;
  };
  const CString names[] = {widened(L"Kitchen"), widened(L"\uC8FC\uBC29 Kitchen"), widened(L"\uC8FC\uBC29\uC8FC\uBC29")};
  dc.SelectObject(old);
  // The cell drawn with no name and with the name: the name's pixels are those that differ.
  auto draw = [&](const CString& name) {
    std::wcsncpy(sc.m_Zones[0].szName, name.GetString(), 31);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, cell.right + 4, cell.bottom + 4);
    CBitmap* oldBmp = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, cell.right + 4, cell.bottom + 4, RGB(20, 20, 20));
    zones.DrawZones(&mem, 0, 0);
    std::vector<COLORREF> pixels;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) pixels.push_back(mem.GetPixel(x, y));
    mem.SelectObject(oldBmp);
    return pixels;
  };
  const std::vector<COLORREF> empty = draw(CString());
  for (const CString& name : names) {
    SCOPED_TRACE(name.ToUtf8());
    CClientDC measure(&zones);
    measure.SelectObject(&zones.m_Font);
    const int width = measure.GetTextExtent(name).cx;
    ASSERT_GE(width, 66);
    ASSERT_LE(width, 69);
    const std::vector<COLORREF> shown = draw(name);
    int inside = 0, nearFrame = 0;
    for (int y = 0; y < cell.Height(); ++y)
      for (int x = 0; x < cell.Width(); ++x) {
        const std::size_t i = static_cast<std::size_t>(y * cell.Width() + x);
        if (shown[i] == empty[i]) continue;
        (x < 4 || x >= cell.Width() - 4 ? nearFrame : inside)++;
      }
    EXPECT_GT(inside, 0) << "the name is shown";
    EXPECT_EQ(nearFrame, 0) << "no pixel of the name within 4 pixels of the cell's sides";
  }
}

// A group's name sits in the middle of its key, on one line or wrapped on two: as far from the
// key's top as from its bottom (within a few pixels of the letters' own shape).
TEST_F(PresetEditor, AGroupNameSitsInTheMiddleOfItsKey) {
  CPresetWnd& screen = Open();
  CPreset_Zone_Wnd& zones = screen.m_ZoneWnd;
  const CRect key = zones.m_rcGroup[0];
  // The rows of the key that the name changes: its first and last.
  auto inkRows = [&](const wchar_t* name) {
    auto named = [&](const wchar_t* text) {
      return [&, text](CDC* dc) {
        std::wcsncpy(g_SystemConfig.m_Groups[0].szName, text, 32);
        zones.DrawGroups(dc, 0, 0);
      };
    };
    return ktest::RowsThatDiffer(zones, key, named(L""), named(name));
  };
  const auto [oneTop, oneBottom] = inkRows(L"Hall");
  const auto [twoTop, twoBottom] = inkRows(L"North wing offices");
  ASSERT_GE(oneTop, 0) << "the name is drawn";
  ASSERT_GT(twoBottom - twoTop, 3 * (oneBottom - oneTop) / 2) << "the longer name takes two lines";
  for (auto [top, bottom] : {std::pair{oneTop, oneBottom}, std::pair{twoTop, twoBottom}}) {
    SCOPED_TRACE(testing::Message() << "rows " << top << ".." << bottom << " of " << key.Height());
    EXPECT_NEAR(top, key.Height() - 1 - bottom, 4);
  }
}

}  // namespace
}  // namespace settest
