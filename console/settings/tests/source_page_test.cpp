// The source macro key page: sources dragged onto the four key rows (picked up 200 ms after
// the press, also after a short click) and rows emptied, saved as "Macro1".."Macro4" (no table
// flag, no key request, the operation screen told); a fifth source refused; drops that change
// nothing; stored values beyond the ten sources; the log only when the box is closed with OK;
// the key sets emptied when the source table changes.
#include "console/settings/Settings_Source_Wnd.h"
#include "console/settings/tests/page_fixture.h"

namespace settest {
namespace {

// Counts from 0: SourceCell(2) is (333, 80), the cell of section SOURCE 3.
CPoint SourceCell(int s) { return {152 + 74 * s + 33, 80}; }
CPoint KeyRow(int k) { return {700, 190 + 104 * k}; }
CPoint DeleteButton(int k) { return {865, 187 + 105 * k}; }
const CString kFull = L"더 이상 추가 할 수 없습니다.";

// A key value is a bit set with bit 0 for source 1, so Macro1=3 holds sources 1 and 2. The file
// also has a source not in use (4), one of a type without pictures (8), a value wider than a WORD
// (Macro2), and no Macro3, which reads as 0.
class SourcePage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    WriteIni("Device_Cfg",
             "[SOURCE 1]\nUse=1\nType=0\nName=CD one\n[SOURCE 2]\nUse=1\nType=4\nName=Tuner\n"
             "[SOURCE 3]\nUse=1\nType=5\nName=Deck\n[SOURCE 4]\nUse=0\nType=6\nName=Off\n"
             "[SOURCE 5]\nUse=1\nType=6\nName=BGM\n[SOURCE 6]\nUse=1\nType=7\nName=Pellam\n"
             "[SOURCE 7]\nUse=1\nType=8\nName=Mic\n[SOURCE 8]\nUse=1\nType=12\nName=Odd\n"
             "[SOURCE 9]\nUse=1\nType=1\nName=CD two\n"
             "[SOURCE]\nMacro1=3\nMacro2=70000\nMacro4=1025\n[INPUT LEVEL]\nCH1=7\n");
    g_SystemConfig.LoadSources();
    auto& skin = g_ImgContainer;
    // Indexed by picture number; 2 and 5 are null, so the loop below must skip them. Element 1 of
    // each set is the picture the page uses as m_pBmpPressed.
    COnlyBmp** looks[] = {skin.m_Bmp_Manager_btn_source_0, skin.m_Bmp_Manager_btn_source_1, nullptr,
                          skin.m_Bmp_Manager_btn_source_3, skin.m_Bmp_Manager_btn_source_4, nullptr,
                          skin.m_Bmp_Manager_btn_source_6, skin.m_Bmp_Manager_btn_source_7};
    for (int picture : {0, 1, 3, 4, 6, 7}) pictures_.Set(looks[picture][1], 72, 59, Look(picture));
  }
  // The red value differs per picture, 40 for picture 1 and 130 for picture 4, so one pixel tells
  // which was drawn.
  static COLORREF Look(int picture) { return RGB(10 + 30 * picture, 60, 200); }
  CSettings_Source_Wnd& Sources() { return static_cast<CSettings_Source_Wnd&>(*screen_->Page(6)); }
  CSettings_Source_Wnd& OpenSources() { return static_cast<CSettings_Source_Wnd&>(OpenPage(6)); }
  // The 200 ms hold is what picks the source up; during runs while it is still held, before the
  // release.
  void DragSource(int s, CPoint to, const std::function<void()>& during = {}) {
    PressHoldRelease(Sources(), SourceCell(s), 200, to, during);
  }
  std::vector<WORD> Keys() { return {Sources().m_wKeySet, Sources().m_wKeySet + 4}; }
};

TEST_F(SourcePage, SourcesDraggedOntoKeysAndRowsEmptiedAreSavedAndTheOperationScreenTold) {
  CSettings_Source_Wnd& page = OpenSources();
  EXPECT_EQ(Keys(), (std::vector<WORD>{3, 70000 & 0xFFFF, 0, 1025}));
  DragSource(2, KeyRow(0), [] { EXPECT_TRUE(kui::GetDragImageState().shown); });
  EXPECT_FALSE(kui::GetDragImageState().dragging);
  // Sources 8 and 5 set bits 7 and 4 of the empty row: 0x80 | 0x10 = 0x90, saved below as 144.
  DragSource(7, KeyRow(2));  // a type without pictures is dragged all the same
  DragSource(4, KeyRow(2));
  DragSource(0, KeyRow(0));  // already in: stays once
  kui::ResetDoubleClick();
  ui_->Press(OnScreen(page, DeleteButton(1)));
  ui_->Release(OnScreen(page, CPoint(600, 600)));  // the delete acts wherever the release is
  ui_->Pump();
  EXPECT_EQ(Keys(), (std::vector<WORD>{7, 0, 0x90, 1025}));
  EXPECT_TRUE(page.IsChanged());

  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T101"});
  for (auto [key, value] : {std::pair{L"Macro1", L"7"}, std::pair{L"Macro2", L"0"}, std::pair{L"Macro3", L"144"},
                            std::pair{L"Macro4", L"1025"}})
    EXPECT_EQ(Ini("Device_Cfg", L"SOURCE", key), value) << kbase::WideToUtf8(key);
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE 1", L"Name"), L"CD one") << "the rest of the file stays";
  EXPECT_EQ(Ini("Device_Cfg", L"INPUT LEVEL", L"CH1"), L"7");
  EXPECT_TRUE(WasLogged(L"Success save Source Macro Information!! (7,0,144,1025)"));
  EXPECT_TRUE(Flags().empty());
  EXPECT_TRUE(Sent().empty()) << "no key request";
  EXPECT_EQ(Notices(), std::vector<int>{0x13});
  EXPECT_EQ(manager_.count, 1);
  EXPECT_FALSE(page.IsChanged());
}

TEST_F(SourcePage, AShortClickPicksTheSourceUpAndTheNextClickDropsIt) {
  CSettings_Source_Wnd& page = OpenSources();
  Click(page, SourceCell(8).x, SourceCell(8).y);
  EXPECT_FALSE(kui::GetDragImageState().dragging);
  // The button is already up: the pick-up depends on the time since the press, not on the button
  // being held.
  ui_->Advance(200);
  EXPECT_TRUE(kui::GetDragImageState().dragging) << "picked up 200 ms after the press";
  ui_->MoveTo(OnScreen(page, KeyRow(2)));
  EXPECT_EQ(kui::GetDragImageState().rect.CenterPoint(), OnScreen(page, KeyRow(2)));
  ui_->Advance(1000);
  // The source is still carried after a second without a button down, and this click drops it.
  // Source 9 is bit 8, so the empty row becomes 256.
  Click(page, KeyRow(2).x, KeyRow(2).y);
  EXPECT_EQ(page.m_wKeySet[2], 1u << 8);
  EXPECT_FALSE(kui::GetDragImageState().dragging);
}

TEST_F(SourcePage, DropsThatChangeNothing) {
  CSettings_Source_Wnd& page = OpenSources();
  const std::vector<WORD> keys = Keys();
  struct Case {
    const char* what;
    int source;
    CPoint to;
    std::function<void()> during;
  };
  // Row 2 starts empty, so a drop that took effect would show. The height 240 lies between the
  // rows at 190 and 294. In the last case another window takes the mouse capture in mid-drag,
  // which ends the drag before the release.
  const Case cases[] = {
      {"source not in use", 3, KeyRow(2), {}},
      {"beside the rows", 2, CPoint(700, 240), {}},
      {"outside the page", 2, CPoint(-50, -50), {}},
      {"capture lost", 2, KeyRow(2), [&] { host_.SetCapture(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragSource(c.source, c.to, c.during);
    ::ReleaseCapture();
    EXPECT_EQ(Keys(), keys);
    EXPECT_FALSE(kui::GetDragImageState().dragging);
    EXPECT_EQ(page.m_bDragging, 0);
    EXPECT_TRUE(Boxes().empty());
  }
}

// Row 1 holds 4464: sources 5, 6, 7 and 9 plus bit 12, which is no source. That makes four, a full
// row. Source 2 is new to it and source 5 already in it, yet both are refused, so fullness counts
// before membership.
TEST_F(SourcePage, AFifthSourceIsRefusedEvenOneTheKeyHolds) {
  OpenSources();
  for (int s : {1, 4}) {
    SCOPED_TRACE(s);
    DragSource(s, KeyRow(1));
    ui_->Advance(100);
    // Reading the boxes also empties their list, so the second round sees one box, not two.
    EXPECT_EQ(Boxes(), std::vector<CString>{kFull});
    EXPECT_EQ(Sources().m_wKeySet[1], 70000 & 0xFFFF);
  }
  DragSource(0, KeyRow(0));
  EXPECT_TRUE(Boxes().empty()) << "a row of two that holds the source: nothing to refuse";
  EXPECT_EQ(Sources().m_wKeySet[0], 3);
}

TEST_F(SourcePage, StoredValuesBeyondTheTenSourcesAreDrawnInSlotOrderAndKeptUnchanged) {
  CSettings_Source_Wnd& page = OpenSources();
  // Key 2: 70000 keeps its low 16 bits: sources 5, 6, 7 and 9 (and bit 12, which is no source).
  const int shown[] = {4, 0, 6, 1};  // the pictures of BGM, Pellam-B1, microphone and CD player
  // Slots fill from the lowest source upwards without gaps, so source 9 lands in slot 3. The
  // picture number is not the type: type 6 shows picture 4.
  for (int n = 0; n < 4; ++n) {
    const CRect slot = CSettings_Source_Wnd::KeySlot(1, n);
    EXPECT_EQ(PixelAt(page, slot.TopLeft() + CPoint(1, 1)), Look(shown[n])) << n;
  }
  EXPECT_EQ(PixelAt(page, CSettings_Source_Wnd::KeySlot(3, 0).TopLeft() + CPoint(1, 1)), Look(1)) << "1025: source 1";
  // The working copy holds 4464 but is compared with the full number in the file, so the page
  // counts as changed before any edit. Saving writes 4464 and settles it.
  EXPECT_TRUE(page.IsChanged()) << "the file says 70000";
  ClickSave();
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE", L"Macro2"), L"4464");
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE", L"Macro4"), L"1025");
  EXPECT_FALSE(page.IsChanged());
}

TEST_F(SourcePage, TheSaveLogsOnlyWhenTheBoxIsClosedWithOkAndRefusesWhileBusy) {
  OpenSources();
  DragSource(2, KeyRow(2));
  // A non-zero channel state refuses the save before the file is touched. The dropped source stays
  // in the working copy, so the second save writes its bit 2 as 4.
  g_SystemConfig.m_OutputChannels[0].wState = 3;
  ClickSave();
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T9"});
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE", L"Macro3"), L"<none>");
  EXPECT_EQ(manager_.count, 0);
  g_SystemConfig.m_OutputChannels[0].wState = 0;
  // Cancel closes the box shown after the write, so it undoes nothing: the file is changed and the
  // operation screen told, and just the log line is missing.
  ui_->QueueAnswer(IDCANCEL);
  ClickSave();
  EXPECT_EQ(Ini("Device_Cfg", L"SOURCE", L"Macro3"), L"4");
  EXPECT_FALSE(WasLogged(L"Success save Source Macro Information!! (3,4464,4,1025)"));
  EXPECT_EQ(manager_.count, 1);
}

TEST_F(SourcePage, ANewSourceTableEmptiesTheKeysUntilThePageIsShownAgain) {
  CSettings_Source_Wnd& page = OpenSources();
  WriteIni("Device_Cfg", "[SOURCE 1]\nUse=1\nType=5\nName=Deck A\n[SOURCE]\nMacro1=1\n");
  g_SystemConfig.LoadSources();
  ::PostMessage(screen_->m_hWnd, WM_SOURCE_CONFIG_CHANGED, 0, 0);
  ui_->Pump();
  EXPECT_EQ(Keys(), (std::vector<WORD>{0, 0, 0, 0}));
  EXPECT_EQ(page.m_pSource[0]->m_strCaption, L"Deck A");
  EXPECT_EQ(page.m_pSource[0]->m_pBmpPressed, g_ImgContainer.m_Bmp_Manager_btn_source_3[1]);
  EXPECT_EQ(page.m_pSource[1]->m_pBmpPressed, nullptr) << "no longer in use";
  // The source change set the keys to 0 although the file says Macro1=1. Page 6 is already
  // current, but clicking its tab reloads it and reads the file's keys.
  ClickTab(6);
  EXPECT_EQ(Keys(), (std::vector<WORD>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace settest
