// The demo skin in the remote client's and the setup tool's folders: every picture they load
// comes from the generated files, with the sizes their windows place it at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "data/skingen/SkinGen.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"
#include "remoteclient/ImgContainer.h"

namespace {

// A second generation over an installation draws the client's and the tool's copies again, so
// a changed skin reaches their folders as it reaches the console's.
TEST(DemoSkinClient, ASecondGenerationRenewsTheCopies) {
  ktest::TempDir dir;
  skingen::SkinGenerator generator;
  std::string failed;
  ASSERT_GT(generator.WriteAll(dir.str(), &failed), 0) << failed;
  const auto stale = dir / "Monitor_img" / "btn_source_0_0.bmp";
  ASSERT_TRUE(std::filesystem::exists(stale));
  ktest::WriteFile(stale, "an older picture");
  ASSERT_GT(generator.WriteAll(dir.str(), &failed), 0) << failed;
  EXPECT_EQ(ktest::ReadFile(stale), ktest::ReadFile(dir / "ImageData" / "btn_source_0_0.bmp"));
}

TEST(DemoSkinClient, EveryPictureOfTheClientLoads) {
  ktest::TempDir dir;
  skingen::SkinGenerator generator;
  std::string failed;
  ASSERT_GT(generator.WriteAll(dir.str(), &failed), 0) << failed;
  std::filesystem::current_path(dir.path());
  CImgContainer store;
  store.LoadAll();
  for (const CImgContainer::Entry& e : CImgContainer::List()) {
    COnlyBmp** slot = e.slots(store);
    for (int i = 0; i < (e.first < 0 ? 1 : e.last - e.first + 1); ++i)
      EXPECT_NE(slot[i]->m_pBits, nullptr) << e.member << " " << i;
  }
  EXPECT_EQ(store.m_Bmp_msg_bg_onair->m_bmi.bmiHeader.biWidth, 327);
  EXPECT_EQ(store.m_Bmp_top_info_bk->m_bmi.bmiHeader.biWidth, 1280);
  EXPECT_EQ(store.m_Bmp_menu_tap[1]->m_bmi.bmiHeader.biWidth, 131);
  // The event lamps' strip holds a cell for each of the client's twelve lamp states; the system
  // panel's microphone switch fills its spot.
  EXPECT_EQ(store.m_Bmp_event_bg->m_bmi.bmiHeader.biWidth, 12 * 49);
  EXPECT_EQ(store.m_Bmp_btn_pc_mic[1]->m_bmi.bmiHeader.biWidth, 72);
  EXPECT_EQ(std::abs(store.m_Bmp_btn_pc_mic[1]->m_bmi.bmiHeader.biHeight), 57);
  // The PC player's keys: seven 15-pixel cells, the pause key's the last.
  EXPECT_EQ(store.m_Bmp_pc_control->m_bmi.bmiHeader.biWidth, 7 * 15);
  // The log-in dialog's own picture, as large as the dialog (the console's is shorter).
  EXPECT_EQ(store.m_Bmp_pop_login->m_bmi.bmiHeader.biWidth, 327);
  EXPECT_EQ(std::abs(store.m_Bmp_pop_login->m_bmi.bmiHeader.biHeight), 184);
  store.UnloadAll();
  for (const wchar_t* own : {L"background_logo.bmp", L"pop_progress.bmp", L"progress_bar.bmp"}) {
    COnlyBmp picture;
    EXPECT_TRUE(picture.LoadFile(CString((dir.str() + "/Monitor_img/").c_str()) + own));
  }
  // The client's unit monitors carry the close button only: no save or enter button, no name field.
  COnlyBmp console, client;
  ASSERT_TRUE(console.LoadFile(CString((dir.str() + "/ImageData/monitoring_bg.bmp").c_str())));
  ASSERT_TRUE(client.LoadFile(CString((dir.str() + "/Monitor_img/monitoring_bg.bmp").c_str())));
  auto pixel = [](COnlyBmp& b, int x, int y) {
    const int h = std::abs(b.m_bmi.bmiHeader.biHeight), stride = (b.m_bmi.bmiHeader.biWidth * 3 + 3) & ~3;
    const BYTE* p = b.m_pBits + static_cast<std::size_t>(h - 1 - y) * stride + 3 * x;
    return RGB(p[2], p[1], p[0]);
  };
  EXPECT_EQ(pixel(console, 1130, 665), pixel(client, 1130, 665));  // close
  EXPECT_NE(pixel(console, 620, 670), pixel(client, 620, 670));    // save
  EXPECT_NE(pixel(console, 300, 670), pixel(client, 300, 670));    // enter
  // The first tab carries no text of its own: the view writes the console's address on it.
  COnlyBmp tab;
  ASSERT_TRUE(tab.LoadFile(CString((dir.str() + "/Monitor_img/menu_tap_1.bmp").c_str())));
  for (int y = 6; y < 33; ++y)
    for (int x = 4; x < 127; ++x) ASSERT_EQ(pixel(tab, x, y), pixel(tab, 4, y)) << "a text on the tab at " << x << "," << y;
  // The client's menu bar carries none of the console's tabs (the client has no such screens).
  COnlyBmp consoleMenu, clientMenu;
  ASSERT_TRUE(consoleMenu.LoadFile(CString((dir.str() + "/ImageData/top_menu_bk.bmp").c_str())));
  ASSERT_TRUE(clientMenu.LoadFile(CString((dir.str() + "/Monitor_img/top_menu_bk.bmp").c_str())));
  EXPECT_NE(pixel(consoleMenu, 220, 30), pixel(consoleMenu, 5, 30));
  EXPECT_EQ(pixel(clientMenu, 220, 30), pixel(clientMenu, 5, 30));
  // The system panel (at 12, 562 of the operation screen) names the kinds of its unit lamps
  // above each lamp, on the client's background only (the console's panel writes its own).
  COnlyBmp consoleScreen, clientScreen;
  ASSERT_TRUE(consoleScreen.LoadFile(CString((dir.str() + "/ImageData/background_manager_new.bmp").c_str())));
  ASSERT_TRUE(clientScreen.LoadFile(CString((dir.str() + "/Monitor_img/background_manager_new.bmp").c_str())));
  const CPoint lamps[4] = {{284, 53}, {320, 53}, {284, 86}, {320, 86}};
  for (const CPoint& lamp : lamps) {
    int label = 0;
    for (int y = 562 + lamp.y - 15; y < 562 + lamp.y; ++y)
      for (int x = 12 + lamp.x - 8; x < 12 + lamp.x + 23; ++x) label += pixel(clientScreen, x, y) != pixel(consoleScreen, x, y);
    EXPECT_GT(label, 10) << "no label above the lamp at " << lamp.x << "," << lamp.y;
  }
  // Its unit lamps: an alert red, normal green, a kind not in use grey (cells 0, 1, 2).
  COnlyBmp lampCells;
  ASSERT_TRUE(lampCells.LoadFile(CString((dir.str() + "/Monitor_img/com_icon.bmp").c_str())));
  const COLORREF alert = pixel(lampCells, 7, 10), normal = pixel(lampCells, 22, 10), unused = pixel(lampCells, 37, 10);
  EXPECT_GT(GetRValue(alert), GetGValue(alert) + 60);
  EXPECT_GT(GetGValue(normal), GetRValue(normal) + 60);
  EXPECT_LT(std::abs(GetRValue(unused) - GetGValue(unused)), 30);
  // The log-in's wait animation beside the program.
  EXPECT_EQ(ktest::ReadFile(dir / "loading.gif").substr(0, 6), "GIF89a");
}

}  // namespace

namespace {

// The setup tool's folder: every picture of its main dialog loads; the title fits its bar.
TEST(DemoSkinSetupTool, EveryPictureOfTheToolLoads) {
  ktest::TempDir dir;
  skingen::SkinGenerator generator;
  // The title bars' titles read light on their dark face.
  for (const wchar_t* bar : {L"Control_Title.bmp", L"Setup_Title.bmp"}) {
    auto p = generator.PictureIn(L"image", bar);
    ASSERT_TRUE(p);
    int light = 0;
    for (int y = 0; y < p->height(); ++y)
      for (int x = 0; x < p->width(); ++x) light += GetRValue(p->GetColor(x, y)) > 190;
    EXPECT_GT(light, 40) << kbase::WideToUtf8(bar);
  }
  std::string failed;
  ASSERT_GT(generator.WriteAll(dir.str(), &failed), 0) << failed;
  for (const std::wstring& name : skingen::KovexPictureNames()) {
    COnlyBmp picture;
    EXPECT_TRUE(picture.LoadFile(CString((dir.str() + "/image/").c_str()) + name.c_str())) << name.size();
  }
  // Pictures of the tool's own size where the console has one of the same name.
  struct Size {
    const char* name;
    int width, height;
  };
  const Size sizes[] = {{"Control_Title.bmp", 755, 30}, {"Setup_Title.bmp", 350, 30}, {"rmmacro_bus_0_off.bmp", 70, 30},
                        {"rmmacro_bus_3_on.bmp", 70, 30}};
  for (const Size& s : sizes) {
    COnlyBmp picture;
    ASSERT_TRUE(picture.LoadFile(CString((dir.str() + "/image/" + s.name).c_str()))) << s.name;
    EXPECT_EQ(picture.m_bmi.bmiHeader.biWidth, s.width) << s.name;
    EXPECT_EQ(picture.m_bmi.bmiHeader.biHeight, s.height) << s.name;
  }
}

}  // namespace
