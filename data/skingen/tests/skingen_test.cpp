// The demo skin: generated into a fresh installation, the console's skin store and its own
// pictures load without a failure, key pictures have the sizes their screens place them at,
// and the states and buttons a person must tell apart differ.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "common/panels/PanelCommon.h"
#include "console/shell/ImgContainer.h"
#include "data/skingen/SkinGen.h"
#include "platform/base/codepage.h"
#include "platform/gdi/bmp.h"
#include "platform/testkit/testkit.h"
#include "platform/ui/pictureex.h"

namespace {

std::vector<unsigned char> Pixels(const COnlyBmp* p) {
  const std::int64_t size = kgdi::DibImageSize(p->m_bmi.bmiHeader);
  return size > 0 && p->m_pBits ? std::vector<unsigned char>(p->m_pBits, p->m_pBits + size) : std::vector<unsigned char>{};
}

class DemoSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(dir_.str().c_str()), 0);  // logs land in the test's own folder
    std::wstring app = kbase::Utf8ToWide(dir_.str());
    ASSERT_LT(app.size(), static_cast<std::size_t>(MAX_PATH));
    std::wcscpy(g_szAppPath, app.c_str());
  }
  int LogSize() {
    CSingleLock guard(&g_EventLog.m_Lock, TRUE);
    return g_EventLog.m_arEventText.GetSize();
  }
  ktest::TempDir dir_;
};

TEST_F(DemoSkin, EveryPictureLoadsAtItsPlaceWithItsStatesApart) {
  skingen::SkinGenerator generator;
  std::string failed;
  const int written = generator.WriteAll(dir_.str(), &failed);
  ASSERT_GT(written, 0) << failed;
  std::set<std::wstring> names;  // folder and name: a program's own picture may share a name
  for (const skingen::SkinFile& f : skingen::SkinFiles()) {
    EXPECT_TRUE(names.insert(std::wstring(f.line->folder) + L"/" + f.name).second) << "twice: " << kbase::WideToUtf8(f.name);
  }
  // Every file of the table, and the remote client's copies of the console's pictures.
  int ownClientFiles = 0, ownToolFiles = 0;
  for (const skingen::SkinFile& f : skingen::SkinFiles()) {
    ownClientFiles += std::wstring(f.line->folder) == L"Monitor_img";
    ownToolFiles += std::wstring(f.line->folder) == L"image";
  }
  EXPECT_EQ(written, static_cast<int>(names.size() + skingen::MonitorPictureNames().size() +
                                      skingen::KovexPictureNames().size()) - ownClientFiles - ownToolFiles);

  CImgContainer store;
  const int logStart = LogSize();
  store.LoadAll();
  EXPECT_EQ(LogSize(), logStart) << "a skin picture failed to load";
  for (const CImgContainer::Entry& e : CImgContainer::List()) {
    COnlyBmp** slot = e.slots(store);
    for (int i = 0; i < (e.first < 0 ? 1 : e.last - e.first + 1); ++i) {
      EXPECT_EQ(slot[i]->m_bUseDefault, 0) << e.member << i;
    }
  }

  // Where the screens place them.
  struct Size {
    const COnlyBmp* picture;
    int width, height;
    const char* what;
  };
  const Size sizes[] = {
      {store.m_Bmp_Top_top_info_bk, 1280, 37, "info bar"},
      {store.m_Bmp_Top_top_menu_bk, 1280, 50, "menu bar"},
      {store.m_Bmp_Top_menu_tap_01[0], 131, 39, "tab"},
      {store.m_Bmp_Top_menu_tap_02[2], 131, 39, "paused scheduler tab"},
      {store.m_Bmp_Top_top_btn_close[0], 38, 36, "close button"},
      {store.m_Bmp_Top_lock, 35, 16, "lock cells"},
      {store.m_Bmp_Top_com_icon, 45, 15, "link lamp cells"},
      {store.m_Bmp_Popup_msg_bg, 326, 262, "message box"},
      {store.m_Bmp_Popup_msg_bg_onair, 327, 169, "question"},
      {store.m_Bmp_Popup_pop_login, 327, 169, "log-in"},
      {store.m_Bmp_Scheduler_btn_manager_08[0], 82, 26, "message box OK"},
      {store.m_Bmp_Popup_btn_popup_submit[0], 81, 26, "question Yes"},
      {store.m_Bmp_Environmont_left_tap_0[1], 168, 47, "environment tab"},
      {store.m_Bmp_Environmont_background_environmont_port_sub, 1090, 681, "environment page"},
      {store.m_Bmp_Helper_background_helper, 1280, 681, "help screen"},
      {store.m_Bmp_Monitor_monitoring_bg, 1240, 711, "unit monitor dialog"},
      {store.m_Bmp_Manager_btn_power[2], 87, 32, "power button"},
      {store.m_Bmp_Manager_btn_source_em[1], 72, 57, "PCEM button"},
      {store.m_Bmp_Monitor_btn_mon[2], 50, 21, "monitor lamp"},
      {store.m_Bmp_Manager_event_bg, 12 * 49, 18, "event lamp strip"},  // the client uses a twelfth state
      {store.m_Bmp_Monitor_sc_state[4], 95, 20, "SC channel state"},
      {store.m_Bmp_Control_pc_control, 7 * 15, 26, "PC player keys"},
      {store.m_Bmp_Popup_mp3_bg, 450, 404, "file list dialog"},
      {store.m_Bmp_Popup_mp3_bg_pcschedule, 1050, 404, "pool dialog"},
  };
  for (const Size& s : sizes) {
    EXPECT_EQ(s.picture->m_bmi.bmiHeader.biWidth, s.width) << s.what;
    EXPECT_EQ(std::abs(s.picture->m_bmi.bmiHeader.biHeight), s.height) << s.what;
  }

  // OK of the message box, OK of the confirmation, Yes and No of the question, and the close
  // button all look different, and each looks different pressed.
  const std::pair<COnlyBmp* const*, const char*> buttons[] = {
      {store.m_Bmp_Scheduler_btn_manager_08, "message OK"},
      {store.m_Bmp_Scheduler_btn_manager_save, "confirmation OK"},
      {store.m_Bmp_Popup_btn_popup_submit, "Yes"},
      {store.m_Bmp_Popup_btn_popup_cancel, "No"},
      {store.m_Bmp_Top_top_btn_close, "close"},
      {store.m_Bmp_Top_menu_tap_06, "environment tab"},
      {store.m_Bmp_Environmont_ip_radio, "mark"},
  };
  std::set<std::vector<unsigned char>> normals;
  for (const auto& [pair, what] : buttons) {
    EXPECT_NE(Pixels(pair[0]), Pixels(pair[1])) << what << ": pressed looks like normal";
    if (pair[0]->m_bmi.bmiHeader.biWidth == 81 || pair[0]->m_bmi.bmiHeader.biWidth == 82) {
      EXPECT_TRUE(normals.insert(Pixels(pair[0])).second) << what << " looks like another button";
    }
  }
  EXPECT_NE(Pixels(store.m_Bmp_Top_menu_tap_02[2]), Pixels(store.m_Bmp_Top_menu_tap_02[0]));
  EXPECT_NE(Pixels(store.m_Bmp_Top_menu_tap_02[2]), Pixels(store.m_Bmp_Top_menu_tap_02[1]));
  // Lamps differ by colour.
  EXPECT_NE(Pixels(store.m_Bmp_Monitor_led[0]), Pixels(store.m_Bmp_Monitor_led[1]));
  EXPECT_NE(Pixels(store.m_Bmp_Monitor_sc_state[1]), Pixels(store.m_Bmp_Monitor_sc_state[2]));
  EXPECT_NE(Pixels(store.m_Bmp_Monitor_table[0]), Pixels(store.m_Bmp_Monitor_table[1]));
  for (int i = 0; i < 3; ++i) EXPECT_NE(Pixels(store.m_Bmp_Monitor_btn_mon[i]), Pixels(store.m_Bmp_Monitor_btn_mon[(i + 1) % 3]));
  EXPECT_NE(Pixels(store.m_Bmp_Monitor_box_sc[0]), Pixels(store.m_Bmp_Monitor_box_sc[1]));
  store.UnloadAll();

  // The main view's and the progress popup's own pictures, and the animations.
  for (const wchar_t* name : {L"background_logo.bmp", L"pop_progress.bmp", L"progress_bar.bmp"}) {
    COnlyBmp own;
    EXPECT_TRUE(own.LoadFile((std::wstring(g_szAppPath) + L"\\ImageData\\" + name).c_str())) << kbase::WideToUtf8(name);
  }
  for (const wchar_t* name : {L"network_state.gif", L"loading.dat"}) {
    CPictureEx animation;
    EXPECT_TRUE(animation.Load((std::wstring(g_szAppPath) + L"\\" + name).c_str())) << kbase::WideToUtf8(name);
    EXPECT_GT(animation.GetFrameCount(), 1) << kbase::WideToUtf8(name);
  }
}

TEST(DemoSkinBackgrounds, CarryTheNormalLookOfTheButtonsTheScreensDrawOnlyWhenPressed) {
  skingen::SkinGenerator generator;
  struct Carried {
    const wchar_t *background, *button;
    int x, y;
    int srcX = 0, srcY = 0, w = 0, h = 0;  // a cell of the picture; w 0: all of it
  };
  const Carried cases[] = {
      {L"top_menu_bk.bmp", L"menu_tap_01_0.bmp", 17, 48 - 37},
      {L"top_menu_bk.bmp", L"menu_tap_07_0.bmp", 857, 48 - 37},
      {L"top_info_bk.bmp", L"top_btn_close_0.bmp", 1239, 1},
      {L"background_environmont_port_sub.bmp", L"btn_setup_save_0.bmp", 167, 563},
      {L"background_environmont_idpw_sub.bmp", L"btn_id_delete_0.bmp", 589, 347},
      {L"monitoring_bg.bmp", L"popup_btn_closed_0.bmp", 1119, 652},
      {L"monitoring_bg.bmp", L"btn_enter_0.bmp", 296, 654},
      {L"bg_checker_1.bmp", L"box_sc_0.bmp", 10 + 96 * 11, 79},
      {L"bg_afd_1.bmp", L"box_afd_0.bmp", 130 + 113 * 8, 39},
      {L"PC_bk.bmp", L"pc_control.bmp", 255, 36, 90, 0, 15, 13},  // the PC player's pause key, released
      {L"PC_bk.bmp", L"pc_control.bmp", 18, 24, 0, 0, 15, 13},    // and its files key
      {L"mp3_bg_pcschedule.bmp", L"popup_btn_delete_0.bmp", 120, 352},
      {L"pc_source_bg.bmp", L"disconnect_0.bmp", 236, 352},  // the on-air list's stop and OK
      {L"pc_source_bg.bmp", L"btn_manager_08_0.bmp", 343, 352},
      {L"first_name_bg.bmp", L"num_rm_01_off.bmp", 57, 35},  // the first-name dialog's unit tabs
      {L"first_name_bg.bmp", L"num_rm_10_off.bmp", 57 + 55 * 9, 35},
  };
  for (const Carried& c : cases) {
    auto background = generator.Picture(c.background);
    auto button = generator.Picture(c.button);
    ASSERT_TRUE(background && button) << kbase::WideToUtf8(c.background);
    const int w = c.w ? c.w : button->width(), h = c.h ? c.h : button->height();
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        differ += background->GetColor(c.x + x, c.y + y) != button->GetColor(c.srcX + x, c.srcY + y);
    EXPECT_EQ(differ, 0) << kbase::WideToUtf8(c.button) << " on " << kbase::WideToUtf8(c.background);
  }
  // The spot of the console's top bar that opens the on-air list shows a face of its own; the
  // remote client's top bar keeps its link lamp there.
  auto console = generator.PictureIn(L"ImageData", L"top_info_bk.bmp");
  auto client = generator.PictureIn(L"Monitor_img", L"top_info_bk.bmp");
  ASSERT_TRUE(console && client);
  std::set<COLORREF> spot, clientSpot;
  for (int y = 9; y < 28; ++y)
    for (int x = 865; x < 908; ++x) {
      spot.insert(console->GetColor(x, y));
      clientSpot.insert(client->GetColor(x, y));
    }
  EXPECT_GT(spot.size(), 4u) << "the on-air spot shows nothing";
  EXPECT_EQ(clientSpot.size(), 1u);
}

// The system power button: off a dull face, on a lit green one, so that a glance tells them apart.
// The mean colour of a picture inside a margin; all -1 when the picture is missing.
std::array<long, 3> MeanColour(skingen::SkinGenerator& generator, const wchar_t* name, int margin) {
  auto p = generator.Picture(name);
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = margin; p && y < p->height() - margin; ++y)
    for (int x = margin; x < p->width() - margin; ++x, ++n) {
      const COLORREF c = p->GetColor(x, y);
      r += GetRValue(c), g += GetGValue(c), b += GetBValue(c);
    }
  if (n == 0) return {-1, -1, -1};
  return {r / n, g / n, b / n};
}

TEST(DemoSkinPower, OffIsDullAndOnIsLitGreen) {
  skingen::SkinGenerator generator;
  auto mean = [&](const wchar_t* name) { return MeanColour(generator, name, 2); };
  const auto off = mean(L"btn_power_0.bmp"), on = mean(L"btn_power_1.bmp");
  EXPECT_GT(on[1], on[0] + 40);
  EXPECT_GT(on[1], on[2] + 40);
  EXPECT_LT(off[1], off[2]) << "off must not look green";
  EXPECT_GT(on[1], off[1] + 30) << "on is the brighter";
}

// The unit monitors write each unit's name in black on their panels' top band: the band must stand
// apart from it (the keys the screens write names on are checked by DemoSkinNames).
TEST(DemoSkinMonitors, TheUnitNamesWrittenOnThePanelsBandsStandOut) {
  skingen::SkinGenerator generator;
  auto brightness = [](COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; };
  struct Case {
    const wchar_t* picture;
    COLORREF name;
    CRect where;
  };
  const CRect band(39, 12, 145, 31);
  const Case cases[] = {
      {L"bg_pd_1.bmp", RGB(0, 0, 0), band}, {L"bg_pd_2.bmp", RGB(0, 0, 0), band}, {L"bg_pb_1.bmp", RGB(0, 0, 0), band},
      {L"bg_checker_1.bmp", RGB(0, 0, 0), band}, {L"bg_afd_1.bmp", RGB(0, 0, 0), band},
  };
  for (const Case& c : cases) {
    auto p = generator.Picture(c.picture);
    ASSERT_TRUE(p) << kbase::WideToUtf8(c.picture);
    long sum = 0, n = 0;
    for (int y = c.where.top; y < c.where.bottom; ++y)
      for (int x = c.where.left; x < c.where.right; ++x, ++n) sum += brightness(p->GetColor(x, y));
    const long face = sum / std::max(n, 1L);
    EXPECT_GE(std::abs(face - brightness(c.name)), 100) << kbase::WideToUtf8(c.picture) << ": face " << face;
  }
}

// The control page's device panels draw a key only while it is pressed, cut from the key
// picture as the panels cut it (rows 0..13 of the bottom-up file pressed, 13..26 released): at
// every key's place, where the panel takes its clicks, the released face looks exactly as the
// background shows it at rest, and the pressed one differs.
TEST_F(DemoSkin, ThePanelsKeysRestWhereThePanelsTakeTheirClicks) {
  skingen::SkinGenerator generator;
  std::string failed;
  ASSERT_GT(generator.WriteAll(dir_.str(), &failed), 0) << failed;
  struct Key {
    const char *background, *picture;
    CRect at;
    int cellX;
    int pressedTop = 0, releasedTop = 13;  // rows as the panel cuts them
  };
  std::vector<Key> keys = {
      {"PC_bk.bmp", "pc_control.bmp", CRect(255, 36, 270, 49), 90},  // the PC player's pause
      {"CDP_bk.bmp", "Control_num.bmp", CRect(4, 26, 19, 39), 15},   // player 1
      {"CDP_bk.bmp", "Control_num.bmp", CRect(36, 40, 51, 53), 90},  // player 6
      {"CDP_bk.bmp", "Control_num.bmp", CRect(153, 6, 168, 19), 225},
      {"CDP_bk.bmp", "Control_num.bmp", CRect(214, 23, 229, 36), 210},
      {"DECK_bk.bmp", "Deck_Control.bmp", CRect(171, 41, 186, 54), 15},
      {"DECK_bk.bmp", "deck_play.bmp", CRect(152, 7, 205, 37), 0, 0, 0},  // a strip: pressed at x 53
  };
  for (int k = 0; k < 12; ++k) {
    keys.push_back({"Tuner_bk.bmp", "Control_num.bmp", kdev::KeypadKeyRect(k, 139), kdev::KeypadCellX(k)});
    keys.push_back({"CDP_bk.bmp", "Control_num.bmp", kdev::KeypadKeyRect(k, 236), kdev::KeypadCellX(k)});
  }
  for (const Key& key : keys) {
    SCOPED_TRACE(std::string(key.background) + " " + std::to_string(key.at.left) + "," + std::to_string(key.at.top));
    COnlyBmp background, picture;
    ASSERT_TRUE(background.LoadFile(CString((dir_.str() + "/ImageData/" + key.background).c_str())));
    ASSERT_TRUE(picture.LoadFile(CString((dir_.str() + "/ImageData/" + key.picture).c_str())));
    auto changed = [&](int cellX, int top) {
      CDC dc;
      dc.CreateCompatibleDC(nullptr);
      CBitmap bmp;
      bmp.CreateCompatibleBitmap(&dc, 319, 65);
      dc.SelectObject(&bmp);
      background.Draw(&dc, 0, 0);
      std::vector<COLORREF> before;
      for (int y = key.at.top; y < key.at.bottom; ++y)
        for (int x = key.at.left; x < key.at.right; ++x) before.push_back(dc.GetPixel(x, y));
      picture.DrawPart(&dc, key.at, CRect(cellX, top, cellX + key.at.Width(), top + key.at.Height()));
      int n = 0, i = 0;
      for (int y = key.at.top; y < key.at.bottom; ++y)
        for (int x = key.at.left; x < key.at.right; ++x) n += dc.GetPixel(x, y) != before[static_cast<std::size_t>(i++)];
      return n;
    };
    EXPECT_EQ(changed(key.cellX, key.releasedTop), 0);
    const bool strip = key.pressedTop == key.releasedTop;
    EXPECT_GT(changed(strip ? key.cellX + key.at.Width() : key.cellX, key.pressedTop), 0);
  }
}

TEST(DemoSkinCaptions, NumberedTextsComeFromTheLanguageOfTheLanguageFile) {
  ktest::TempDir dir;
  const auto file = dir / "Language.QXF";
  skingen::SkinGenerator none;
  EXPECT_EQ(none.CaptionText(skingen::Lang(57), -1, -1), L"");
  EXPECT_EQ(none.CaptionText(L"Out|In|%d", 2, 7), L"7");
  EXPECT_EQ(none.CaptionText(L"Out|In", 1, 4), L"In");
  EXPECT_EQ(none.CaptionText(L"RM %d", 0, 12), L"RM 12");

  ktest::WriteFile(file, ktest::Utf16Le("[Lan]\r\nType=ENG\r\n[KOR]\r\n57=계정\r\n[ENG]\r\n57=Account\r\n"));
  EXPECT_EQ(skingen::SkinGenerator(file.wstring()).CaptionText(skingen::Lang(57), -1, -1), L"Account");
  ktest::WriteFile(file, ktest::Utf16Le("[Lan]\r\nType=KOR\r\n[KOR]\r\n57=계정\r\n[ENG]\r\n57=Account\r\n"));
  EXPECT_EQ(skingen::SkinGenerator(file.wstring()).CaptionText(skingen::Lang(57), -1, -1), L"계정");
  // A language file without the number (an older installation's) leaves the caption's own text.
  EXPECT_EQ(skingen::SkinGenerator(file.wstring()).CaptionText(skingen::Lang(58, L"Save"), -1, -1), L"Save");
  EXPECT_EQ(skingen::SkinGenerator(file.wstring()).CaptionText(skingen::Lang(57, L"Account"), -1, -1), L"계정");
}

// The screens draw names dark on a button's normal look and light on its pressed look (source,
// group, preset and chime buttons, the settings pages' group rows): each look is a face those
// names read on (contrast 4.5:1 or more against the mean of the face, as for body text).
TEST(DemoSkinNames, ReadOnTheButtonsTheScreensWriteThemOn) {
  skingen::SkinGenerator generator;
  auto luminance = [](double r, double g, double b) {
    auto lin = [](double v) { v /= 255; return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  auto face = [&](const wchar_t* name) {
    const auto m = MeanColour(generator, name, 3);
    return m[0] < 0 ? -1.0 : luminance(m[0], m[1], m[2]);
  };
  struct Case {
    const wchar_t* picture;
    COLORREF text;
  };
  const COLORREF dark = RGB(50, 50, 50), presetDark = RGB(0x58, 0x58, 0x58), light = RGB(250, 250, 250);
  const Case cases[] = {
      {L"btn_source_0_0.bmp", dark},     {L"btn_source_0_1.bmp", light},     {L"btn_source_1_0.bmp", dark},
      {L"btn_source_9_1.bmp", light},    {L"group_normal.bmp", dark},        {L"group_press.bmp", light},
      {L"btn_preset_normal.bmp", presetDark}, {L"btn_preset_select.bmp", light}, {L"btn_preset_off.bmp", dark},
      {L"btn_preset_on.bmp", light},     {L"btn_chime_off.bmp", presetDark}, {L"btn_chime_on.bmp", light},
      {L"btn_group_off.bmp", dark},      {L"btn_group_on.bmp", light},
      // The emergency router's sensor areas, quiet and in emergency (a fire input on).
      {L"em_area_normal.bmp", dark},     {L"em_area_em.bmp", dark},
  };
  for (const Case& c : cases) {
    const double back = face(c.picture);
    ASSERT_GE(back, 0) << kbase::WideToUtf8(c.picture);
    const double text = luminance(GetRValue(c.text), GetGValue(c.text), GetBValue(c.text));
    const double ratio = (std::max(back, text) + 0.05) / (std::min(back, text) + 0.05);
    EXPECT_GE(ratio, 4.5) << kbase::WideToUtf8(c.picture);
  }
}

// The group panel writes a zone's name in the band (0, 32)-(90, 52) of its cell over the event
// pictures: their captions keep out of that band.
TEST(DemoSkinCells, EventCaptionsLeaveTheZoneNameBandFree) {
  skingen::SkinGenerator generator;
  for (const wchar_t* name : {L"area_timesignal_0.bmp", L"area_timesignal_1.bmp", L"area_em_0.bmp", L"area_em_1.bmp",
                              L"area_rm_0.bmp", L"area_rm_1.bmp", L"area_error.bmp", L"area_error_1.bmp"}) {
    auto p = generator.Picture(name);
    ASSERT_TRUE(p) << kbase::WideToUtf8(name);
    auto white = [&](int top, int bottom) {
      int n = 0;
      for (int y = top; y < bottom; ++y)
        for (int x = 3; x < p->width() - 3; ++x) n += p->GetColor(x, y) == RGB(255, 255, 255);
      return n;
    };
    int ink = 0;  // the caption, white or dark by its face
    for (int y = 3; y < 30; ++y)
      for (int x = 3; x < p->width() - 3; ++x) ink += p->GetColor(x, y) == RGB(40, 40, 40);
    EXPECT_GT(white(3, 30) + ink, 10) << kbase::WideToUtf8(name) << ": the caption shows";
    EXPECT_EQ(white(32, 52), 0) << kbase::WideToUtf8(name);
  }
}

// The mixing-volume popup writes its own title ("<1 Output> Mixing Volume") on the band of its
// background: the band carries no caption under it.
TEST(DemoSkinPopups, TheMixingVolumeBandIsLeftForThePopupsTitle) {
  skingen::SkinGenerator generator;
  auto p = generator.Picture(L"msg_bg_volume.bmp");
  ASSERT_TRUE(p);
  int white = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 4; x < p->width() - 4; ++x) white += p->GetColor(x, y) == RGB(255, 255, 255);
  EXPECT_EQ(white, 0);
}

// On the output, EQ and device tabs the control page lays "Blank_bk.bmp" over its input page keys
// (1-8 at (241,14), 9-16 at (290,14) of the page, 41 x 21 each; the page at (14,12) of the
// operation screen's background): the keys go, and nothing but the background shows there.
TEST(DemoSkinControlPage, TheBlankHidesBothPageKeysIntoTheBackground) {
  skingen::SkinGenerator generator;
  auto blank = generator.Picture(L"Blank_bk.bmp");
  auto background = generator.Picture(L"background_manager_new.bmp");
  ASSERT_TRUE(blank && background);
  ASSERT_GE(blank->width(), 331 - 241);
  ASSERT_GE(blank->height(), 21);
  int off = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 331 - 241; ++x) {
      const COLORREF b = blank->GetColor(x, y), s = background->GetColor(14 + 241 + x, 12 + 14 + y);
      off += std::abs(GetRValue(b) - GetRValue(s)) > 2 || std::abs(GetGValue(b) - GetGValue(s)) > 2 ||
             std::abs(GetBValue(b) - GetBValue(s)) > 2;
    }
  EXPECT_EQ(off, 0);
}

// The first-name dialog's four columns (outputs and names of the file, outputs and zones of the
// installation) are labelled above their first row.
TEST(DemoSkinPopups, TheFirstNameColumnsAreLabelled) {
  skingen::SkinGenerator generator;
  auto p = generator.Picture(L"first_name_bg.bmp");
  ASSERT_TRUE(p);
  for (const CRect& r : {CRect(96, 100, 168, 120), CRect(184, 100, 256, 120), CRect(258, 100, 378, 120),
                         CRect(370, 100, 490, 120)}) {
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) dark += GetRValue(p->GetColor(x, y)) < 100;
    EXPECT_GT(dark, 10) << r.left;
  }
  // The two channel columns (the file's, the model's) carry different headings.
  int differ = 0;
  for (int y = 100; y < 120; ++y)
    for (int x = 0; x < 72; ++x) differ += p->GetColor(96 + x, y) != p->GetColor(184 + x, y);
  EXPECT_GT(differ, 10);
}

// The zone page keys of the fire page name their whole range of zones, each fitting its key.
TEST(DemoSkinLabels, TheZonePageKeysNameTheirWholeRange) {
  skingen::SkinGenerator generator;
  for (const wchar_t* key : {L"swich_a_0.bmp", L"swich_b_0.bmp"}) ASSERT_TRUE(generator.Picture(key));
  std::vector<std::wstring> texts;
  for (const skingen::DrawnText& t : generator.DrawnTexts()) {
    texts.push_back(t.text);
    EXPECT_TRUE(t.fitted) << kbase::WideToUtf8(t.text);
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"1-80", L"81-160"}));
}

// The operation screen's two switches (the control page's link button, the source panel's mode
// switch) are named beside them, and the English title keeps clear of the link button.
TEST(DemoSkinLabels, TheOperationScreensSwitchesAreNamedAndTheTitleEndsBeforeThem) {
  for (const wchar_t* language : {L"ENG", L"KOR"}) {
    skingen::SkinGenerator generator(L"", language);
    auto p = generator.Picture(L"background_manager_new.bmp");
    ASSERT_TRUE(p);
    int ink = 0;
    for (int y = 6; y < 48; ++y)
      for (int x = 112; x < 140; ++x) ink += GetGValue(p->GetColor(x, y)) > 110;
    EXPECT_EQ(ink, 0) << kbase::WideToUtf8(language);
    std::vector<std::wstring> texts;
    for (const skingen::DrawnText& t : generator.DrawnTexts()) texts.push_back(t.text);
    const bool english = std::wstring(language) == L"ENG";
    for (const wchar_t* label : {english ? L"Link" : L"연동", english ? L"Macro" : L"매크로"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << kbase::WideToUtf8(label);
  }
}

// The timer cell's caption reads dark on its amber face, in both looks.
TEST(DemoSkinCells, TheTimerCaptionIsDarkOnItsAmberFace) {
  skingen::SkinGenerator generator;
  for (const wchar_t* cell : {L"area_timesignal_0.bmp", L"area_timesignal_1.bmp"}) {
    auto p = generator.Picture(cell);
    ASSERT_TRUE(p);
    int dark = 0;
    for (int y = 3; y < 30; ++y)
      for (int x = 4; x < p->width() - 4; ++x) {
        const COLORREF c = p->GetColor(x, y);
        dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
      }
    EXPECT_GT(dark, 20) << kbase::WideToUtf8(cell);
  }
}

}  // namespace

// The schedule viewer's eight keys stand side by side: their captions are drawn at one size, the
// largest at which every one of them fits its key, in both languages.
TEST(DemoSkinLabels, TheScheduleViewersKeysNameTheirActionsAtOneSize) {
  for (const wchar_t* language : {L"ENG", L"KOR"}) {
    SCOPED_TRACE(kbase::WideToUtf8(language));
    skingen::SkinGenerator generator(L"", language);
    for (int key = 0; key <= 7; ++key) {
      CString name;
      name.Format(L"btn_manager_%02d_0.bmp", key);
      ASSERT_TRUE(generator.Picture(name.GetString()));
    }
    const std::vector<skingen::DrawnText>& texts = generator.DrawnTexts();
    ASSERT_EQ(texts.size(), 8u);
    for (const skingen::DrawnText& t : texts) {
      EXPECT_TRUE(t.fitted) << kbase::WideToUtf8(t.text);
      EXPECT_EQ(t.px, texts.front().px) << kbase::WideToUtf8(t.text) << " beside " << kbase::WideToUtf8(texts.front().text);
    }
  }
}
