// The fire input page and the normal macro editor it opens: fire inputs typed, given numbers,
// zones and groups, FIRE_Cfg written in unit and input order and kept whole when it cannot be
// replaced, the fire sensor macro and fire function tables reaching the controller; the editor's
// sources (four at most), zones and groups, its save handing the normal macro table to the page,
// refused while a channel is busy, and the question on closing.
#include <functional>

#include "console/settings/tests/zone_pages_fixture.h"

namespace settest {
namespace {

constexpr int kPage = 4;
CPoint Zone(int i) { return ksetzone::TileRect(470, 113, i).CenterPoint(); }
CPoint Unit(int u) { return {177 + 61 * u, 60}; }
CPoint Input(int i) { return {107, 179 + 23 * i}; }
CPoint TypeBox(int row, int type) {
  constexpr int x[4] = {140, 162, 186, 208};
  return {x[type] + 8, 177 + 23 * row};
}
const CPoint kGroupNorth(380, 215), kNormalMacroButton(870, 72);

class FirePage : public ZonePagesTest {
 protected:
  CSettings_Fire_Wnd& Page() { return OpenPage<CSettings_Fire_Wnd>(kPage); }
  CSettings_Fire_Wnd& Fire() { return *static_cast<CSettings_Fire_Wnd*>(screen_->Page(kPage)); }
  void At(CPoint p) { Click(Fire(), p.x, p.y); }
  // One step down in a row's number selector, as the keyboard chooses.
  void NextNumber(int row) {
    Fire().m_pCombo[row]->SetFocus();
    ui_->Key(VK_DOWN);
    ui_->Pump();
  }
};

TEST_F(FirePage, ConfiguredInputsAreWrittenInOrderAndTheirTablesReachTheController) {
  std::wcscpy(g_SystemConfig.m_Presets[1].szName, L"Evening");
  Page();
  At(Input(3));
  At(TypeBox(3, 0));
  At(Zone(2));
  At(kGroupNorth);  // North: Hall and Lobby with it
  At(Unit(2));
  At(TypeBox(5, 3));
  NextNumber(5);  // preset 2
  NextNumber(5);  // preset 3 has no name
  At(TypeBox(7, 1));  // normal macro 1 has no source
  EXPECT_EQ(Boxes(), (std::vector<CString>{L"T122", L"T94\nT121"}));
  EXPECT_EQ(Fire().m_pCombo[5]->GetCurSel(), 2);
  EXPECT_EQ(Fire().m_nType[2 * 16 + 7], 0);

  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T93"});
  EXPECT_TRUE(WasLogged(L"Success save Fire sensor Information!!"));
  EXPECT_EQ(Ini("FIRE_Cfg", L"FIRE", L"Count"), L"2");
  struct Key {
    const wchar_t* key;
    const wchar_t* first;
    const wchar_t* second;
  };
  for (const Key& k : {Key{L"Lumo", L"0", L"2"}, Key{L"Offset", L"3", L"5"}, Key{L"Type", L"0", L"3"},
                       Key{L"Num", L"0", L"1"}, Key{L"Group_cnt", L"1", L"0"}, Key{L"GROUP", L"0", L""},
                       Key{L"Zone_cnt", L"3", L"0"}, Key{L"ZONE", L"0,1,2", L""}}) {
    SCOPED_TRACE(kbase::WideToUtf8(k.key));
    EXPECT_EQ(Ini("FIRE_Cfg", L"FIRE 1", k.key), k.first);
    EXPECT_EQ(Ini("FIRE_Cfg", L"FIRE 2", k.key), k.second);
  }
  EXPECT_EQ(Ini("FIRE_Cfg", L"FIRE 3", L"Lumo"), L"<none>");
  EXPECT_EQ(g_SystemConfig.m_FireInputs[2][5].byType, 3);
  EXPECT_EQ(g_SystemConfig.m_FireGroupMatrix[3][0], 1);
  EXPECT_EQ(Flags(), (std::vector<int>{2, 13}));

  // Unit 1's table: input 3 reaches Hall and Lobby (unit 1) and Yard (unit 3, output 5). Unit 3's
  // inputs reach no zone: its key is 0, which the controller holds already.
  Bytes unit0{0};
  for (int i = 0; i < 16; ++i) {
    const Bytes masks = i == 3 ? Masks({{0, 0x0003}, {2, 0x0010}}) : Masks({});
    unit0.insert(unit0.end(), masks.begin(), masks.end());
  }
  Bytes functions(160, 0xFF);
  functions[2 * 16 + 5] = 1;  // preset 2
  const auto tables = Exchange();
  ASSERT_EQ(tables.count(0x10), 1u);
  EXPECT_EQ(tables.find(0x10)->second, Keyed(unit0, 1));
  ASSERT_EQ(tables.count(0x3E), 1u);
  EXPECT_EQ(tables.find(0x3E)->second, Keyed(functions));
  EXPECT_EQ(ControllerKey(65), Crc(functions));
  EXPECT_EQ(ControllerKey(33), Crc(Bytes(unit0.begin() + 1, unit0.end())));
}

TEST_F(FirePage, ZonesAndTypesFollowTheRules) {
  CSettings_Fire_Wnd& page = Page();
  const int r = 3;  // unit 1, input 4
  At(Input(3));
  At(TypeBox(3, 2));
  At(Zone(1));
  EXPECT_EQ(page.m_FireInputs[r].bConfigured, 1);
  At(Zone(1));  // the last zone cleared by a click unconfigures it
  EXPECT_EQ(page.m_FireInputs[r].bConfigured, 0);
  At(Zone(5));  // no zone there
  EXPECT_EQ(page.m_ZoneMatrix[r][5], 0);
  At(kGroupNorth);
  At(kGroupNorth);
  ui_->Pump();
  EXPECT_EQ(page.m_FireInputs[r].bConfigured, 0) << "the zones are gone, but a group clears them on type 0 only";
  EXPECT_EQ(page.m_ZoneMatrix[r][0], 0);
  // A preset input takes no zones.
  At(TypeBox(3, 3));
  At(Zone(0));
  EXPECT_EQ(page.m_ZoneMatrix[r][0], 0);
  EXPECT_TRUE(page.IsChanged());
  g_SystemConfig.m_bMessageSet = 0;
  EXPECT_FALSE(page.IsChanged());
}

TEST_F(FirePage, AFileThatCannotBeReplacedKeepsTheOldFireInputs) {
  Page();
  At(TypeBox(0, 0));
  g_INIManager.SetFilePath(17, IniPath(L"Missing\\FIRE_Cfg"));
  ClickSave();
  const std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Find(L"could not be written"), -1);
  EXPECT_EQ(g_SystemConfig.m_FireInputs[0][0].bConfigured, 0);
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(WasLogged(L"FIRE_Cfg save failed!"));
}

class NormalMacroEditor : public FirePage {
 protected:
  void SetUp() override {
    FirePage::SetUp();
    auto& sc = g_SystemConfig;
    for (int s = 0; s < 6; ++s) {
      sc.m_Sources[s].bUse = 1;
      sc.m_Sources[s].nType = s;
    }
    sc.m_NormalMacros[0].wSource = 0x0201;  // source 10 is not in use
    sc.m_NormalMacros[0].bZone[2] = 1;
  }
  // Opens the editor from the page's button; `drive` acts on it while it runs. Message boxes on
  // the way get `answer`.
  void RunEditor(std::function<void(CDlg_NormalSetup&)> drive, int answer = IDOK) {
    ui_->OnModal([this, drive, answer](const kui::ModalInfo& info) {
      auto* editor = dynamic_cast<CDlg_NormalSetup*>(info.dialog);
      if (!editor) return answer;
      drive(*editor);
      return ktest::UiDriver::kLetRun;
    });
    At(kNormalMacroButton);
    ui_->OnModal(nullptr);
  }
  void In(CDlg_NormalSetup& d, CPoint p) { ui_->Click(d.m_hWnd, p); }
  static CPoint Source(int s) { return {256, 112 + 60 * s}; }
  static CPoint Macro(int i) { return {60 + 72 * (i % 2), 113 + 57 * (i / 2)}; }
  static CPoint EditorZone(int i) { return ksetzone::TileRect(475, 77, i).CenterPoint(); }
  static constexpr CPoint kSave{770, 555}, kClose{1170, 650}, kGroup0{384, 104};
  // What the boxes showed, the editor itself left out.
  std::vector<CString> Texts() {
    std::vector<CString> out;
    for (const ktest::ModalRecord& r : ui_->Shown())
      if (!r.text.IsEmpty()) out.push_back(r.text);
    ui_->ClearShown();
    return out;
  }
};

TEST_F(NormalMacroEditor, SavedMacrosAreWrittenAndTheirTableIsSentThroughTheFirePage) {
  Page();
  RunEditor([this](CDlg_NormalSetup& d) {
    EXPECT_EQ(d.m_wSource[0], 0x0001) << "source 10 is dropped";
    In(d, Macro(1));
    for (int s : {0, 1, 2, 3, 4}) In(d, Source(s));
    EXPECT_EQ(d.m_wSource[1], 0x000F) << "a fifth is refused";
    In(d, Source(1));
    In(d, Source(4));
    In(d, EditorZone(0));
    In(d, kGroup0);  // North: Hall (already on) and Lobby
    In(d, EditorZone(5));  // no zone there
    In(d, kSave);
    EXPECT_EQ(Flags(), std::vector<int>{12}) << "the page had the table marked during the save";
    In(d, kClose);
  });
  EXPECT_EQ(Texts(), (std::vector<CString>{L"T10", L"T11"}));
  EXPECT_TRUE(WasLogged(L"Success save Normal Macro Information!!"));
  EXPECT_EQ(Ini("Normal_Macro", L"Normal 2", L"Source"), L"29");
  EXPECT_EQ(Ini("Normal_Macro", L"Normal 2", L"Zone_cnt"), L"2");
  EXPECT_EQ(Ini("Normal_Macro", L"Normal 2", L"ZONE"), L"0,1");
  EXPECT_EQ(Ini("Normal_Macro", L"Normal 1", L"Source"), L"1");
  EXPECT_EQ(Ini("Normal_Macro", L"Normal 16", L"Zone_cnt"), L"0");
  EXPECT_EQ(Ini("Normal_Macro", L"Normal 16", L"ZONE"), L"");
  EXPECT_EQ(g_SystemConfig.m_NormalMacros[1].bUsed, 1);

  Bytes table;
  for (int m = 0; m < 16; ++m) {
    const WORD channels = m == 0 ? 0x0040 : m == 1 ? 29 << 6 : 0;
    table.push_back(static_cast<BYTE>(channels & 0xFF));
    table.push_back(static_cast<BYTE>(channels >> 8));
    const Bytes masks = m == 0 ? Masks({{2, 0x0010}}) : m == 1 ? Masks({{0, 0x0003}}) : Masks({});
    table.insert(table.end(), masks.begin(), masks.end());
  }
  const auto tables = Exchange();
  ASSERT_EQ(tables.count(0x3F), 1u);
  EXPECT_EQ(tables.find(0x3F)->second, Keyed(table));
  EXPECT_EQ(ControllerKey(66), Crc(table));
}

TEST_F(NormalMacroEditor, ABusyChannelRefusesTheSaveAndClosingAsksAboutTheChanges) {
  Page();
  RunEditor([this](CDlg_NormalSetup& d) {
    In(d, EditorZone(1));
    g_SystemConfig.m_OutputChannels[2].wState = 1;
    In(d, kSave);
    g_SystemConfig.m_OutputChannels[2].wState = 0;
    In(d, kClose);  // the question: OK saves on the way out
  });
  EXPECT_EQ(Texts(), (std::vector<CString>{L"3T8\nT9", L"T145"}));
  EXPECT_EQ(Ini("Normal_Macro", L"Normal 1", L"ZONE"), L"1,2");
  EXPECT_EQ(Flags(), std::vector<int>{12}) << "the save on closing is sent too";
  EXPECT_FALSE(WasLogged(L"Success save Normal Macro Information!!"));

  // Unchanged, or with the question switched off, closing asks nothing.
  g_SystemConfig.m_bMessageSet = 0;
  RunEditor([this](CDlg_NormalSetup& d) {
    In(d, EditorZone(0));
    In(d, kClose);
  });
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Ini("Normal_Macro", L"Normal 1", L"ZONE"), L"1,2");
}

}  // namespace
}  // namespace settest
