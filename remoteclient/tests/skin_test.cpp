// The skin store and its pictures: every name of the list, the families numbered from 1, a
// missing folder or file leaving an empty picture that draws nothing (no replacement), and the
// store emptied again.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi/bmp.h"
#include "platform/gdi/surface.h"
#include "platform/testkit/testkit.h"
#include "remoteclient/ImgContainer.h"

namespace {

namespace fs = std::filesystem;

// A 24-bit picture of one colour.
void WritePicture(const fs::path& p, int w, int h, COLORREF colour) {
  kgdi::Surface s(w, h, kgdi::ToPixel(colour));
  fs::create_directories(p.parent_path());
  ASSERT_TRUE(kgdi::WriteBmpFile(s, p.string()));
}

int Slots(const CImgContainer::Entry& e) { return e.first < 0 ? 1 : e.last - e.first + 1; }

TEST(ClientSkin, TheListHolds220PicturesOf110Names) {
  int pictures = 0;
  for (const CImgContainer::Entry& e : CImgContainer::List()) pictures += Slots(e);
  EXPECT_EQ(CImgContainer::List().size(), 110u);
  EXPECT_EQ(pictures, 220);
}

TEST(ClientSkin, MissingPicturesStayEmptyAndDrawNothing) {
  ktest::TempDir dir;
  fs::current_path(dir.path());
  const fs::path folder = dir / "Monitor_img";
  WritePicture(folder / "bg_pb_1.bmp", 4, 3, RGB(10, 20, 30));
  WritePicture(folder / "bg_pb_2.bmp", 5, 3, RGB(10, 20, 30));
  WritePicture(folder / "zone_page_4_on.bmp", 6, 3, RGB(10, 20, 30));
  WritePicture(folder / "lock.bmp", 35, 16, RGB(200, 0, 0));
  ktest::WriteFile(folder / "msg_bg.bmp", std::string("BM not a picture"));

  CImgContainer store;
  store.LoadAll();
  EXPECT_TRUE(store.m_bLoaded);
  // The families numbered from 1 fill their arrays from index 0.
  EXPECT_EQ(store.m_Bmp_bg_pb[0]->m_bmi.bmiHeader.biWidth, 4);
  EXPECT_EQ(store.m_Bmp_bg_pb[1]->m_bmi.bmiHeader.biWidth, 5);
  EXPECT_EQ(store.m_Bmp_zone_page_on[3]->m_bmi.bmiHeader.biWidth, 6);
  // Every picture exists; those without a readable file hold nothing and draw nothing.
  for (const CImgContainer::Entry& e : CImgContainer::List()) {
    COnlyBmp** slot = e.slots(store);
    for (int i = 0; i < Slots(e); ++i) ASSERT_NE(slot[i], nullptr) << e.member << i;
  }
  EXPECT_EQ(store.m_Bmp_msg_bg->m_pBits, nullptr);
  EXPECT_EQ(store.m_Bmp_top_info_bk->m_pBits, nullptr);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&dc, 60, 30);
  dc.SelectObject(&bmp);
  dc.FillSolidRect(0, 0, 60, 30, RGB(1, 2, 3));
  store.m_Bmp_msg_bg->Draw(&dc, 0, 0);
  store.m_Bmp_top_info_bk->DrawPart(&dc, CRect(0, 0, 50, 20), CRect(0, 0, 50, 20));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetPixel(40, 15), RGB(1, 2, 3));
  store.m_Bmp_lock->DrawPart(&dc, CRect(0, 0, 17, 16), CRect(0, 0, 17, 16));
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(200, 0, 0));

  store.UnloadAll();
  for (const CImgContainer::Entry& e : CImgContainer::List()) {
    COnlyBmp** slot = e.slots(store);
    for (int i = 0; i < Slots(e); ++i) EXPECT_EQ(slot[i], nullptr) << e.member << i;
  }
  EXPECT_TRUE(store.m_bLoaded);
}

TEST(ClientSkin, WithoutTheFolderEveryPictureIsPresentAndEmpty) {
  ktest::TempDir dir;
  fs::current_path(dir.path());
  CImgContainer store;
  store.LoadAll();
  EXPECT_TRUE(store.m_bLoaded);
  int empty = 0;
  for (const CImgContainer::Entry& e : CImgContainer::List()) {
    COnlyBmp** slot = e.slots(store);
    for (int i = 0; i < Slots(e); ++i) empty += slot[i] && slot[i]->m_pBits == nullptr;
  }
  EXPECT_EQ(empty, 220);
  store.UnloadAll();
}

}  // namespace
