// The progress popup's cells and text, the translucent link error popup's place and opacity, and
// the download and save popups: their animation and Enter.
#include <gtest/gtest.h>

#include "console/shell/Dlg_Download.h"
#include "console/shell/Dlg_Error.h"
#include "console/shell/ProgressDlg.h"
#include "console/shell/tests/console_fixture.h"
#include "console/shell/tests/skin_test_pictures.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/uihost.h"

namespace {

constexpr COLORREF kBack = RGB(200, 200, 220), kCell = RGB(0, 120, 0);

class ConsoleWaitDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    owner_.CreateEx(0, nullptr, L"Keldra", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 768, nullptr, 0);
    ui_->Pump();
  }
  void TearDown() override {
    owner_.DestroyWindow();
    ui_.reset();
    ksys::SetClock(nullptr);
  }
  COLORREF At(CWnd& w, int x, int y) {
    ui_->Pump();
    return kui::GetWindowSurface(w.m_hWnd)->GetColor(x, y);
  }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 5, 0, 12, 8, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  ktest::TempDir dir_;
  consoletest::ProgramFolder folder_{dir_ / "Keldra"};
  CWnd owner_;
};

TEST_F(ConsoleWaitDialogs, ProgressShowsOneCellPerPercentAndItsText) {
  const auto images = folder_.path() / "ImageData";
  ktest::WriteFile(images / "pop_progress.bmp", skintest::SolidBmp(450, 129, kBack));
  ktest::WriteFile(images / "progress_bar.bmp", skintest::SolidBmp(3, 10, kCell));
  CProgressDlg dlg;
  ASSERT_TRUE(dlg.Create(CProgressDlg::IDD, &owner_));
  dlg.ShowWindow(SW_SHOW);
  CRect r;
  dlg.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(415, 319, 865, 448));  // 450 x 129, centred on its owner

  auto cells = [&] {
    int n = 0;
    for (int x = 24; x < 450; x += 4) n += At(dlg, x + 1, 85) == kCell;
    return n;
  };
  auto textInk = [&] {
    int ink = 0;
    for (int y = 54; y < 74; ++y)
      for (int x = 25; x < 345; ++x) ink += At(dlg, x, y) != kBack;
    return ink;
  };
  dlg.SetProgress(0, L"Image loading....(0%)");
  EXPECT_EQ(cells(), 0);
  EXPECT_GT(textInk(), 0);
  EXPECT_EQ(At(dlg, 27, 85), kBack);
  dlg.SetProgress(100, CString());
  EXPECT_EQ(cells(), 100);
  EXPECT_EQ(At(dlg, 420, 85), kCell);  // the last cell
  EXPECT_EQ(At(dlg, 423, 85), kBack);
  EXPECT_EQ(textInk(), 0);
  dlg.SetProgress(30, L"Mode Initialize..(30%)");
  EXPECT_EQ(cells(), 30);  // a lower percent shrinks the bar
  EXPECT_EQ(dlg.m_nPercent, 30);
  EXPECT_EQ(dlg.m_strStatus, CString(L"Mode Initialize..(30%)"));

  // Painting again shows what was set last.
  dlg.Invalidate();
  EXPECT_EQ(cells(), 30);
  dlg.DestroyWindow();
}

TEST_F(ConsoleWaitDialogs, LinkErrorPopupSitsAtTheBottomRightClearOfTheOffAirKeyAt70PercentOpacity) {
  CDlg_Error dlg;
  ASSERT_TRUE(dlg.Create(CDlg_Error::IDD, &owner_));
  dlg.m_strLine1 = L"Zorn link error.";
  EXPECT_FALSE(dlg.IsWindowVisible());  // the owner shows it
  CRect r;
  dlg.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(1280 - 335, 768 - 220, 1280 - 335 + 326, 768 - 220 + 167));
  // The operation screen's Off air key, in the main window: the screen at (0,87), its zone panel
  // at (368,135), the key at (564,498)-(680,533) of the panel.
  const CRect offAir(368 + 564, 87 + 135 + 498, 368 + 680, 87 + 135 + 533);
  CRect covered;
  EXPECT_FALSE(covered.IntersectRect(r, offAir)) << "the popup covers the Off air key";
  EXPECT_TRUE(dlg.GetExStyle() & WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(dlg.m_hWnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 178);
  EXPECT_EQ(flags, LWA_ALPHA);
  dlg.ShowWindow(SW_SHOW);
  ui_->Pump();
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.DestroyWindow();
}

TEST_F(ConsoleWaitDialogs, TheErrorPopupMadeWhileTheProgressPopupIsUpOutlivesIt) {
  // The start-up's order: the progress popup is up when the hidden error popup is made; it must
  // belong to the main window, not to the progress popup that closes before it is shown.
  CProgressDlg progress;
  ASSERT_TRUE(progress.Create(CProgressDlg::IDD, &owner_));
  progress.ShowWindow(SW_SHOW);
  CDlg_Error error;
  ASSERT_TRUE(error.Create(CDlg_Error::IDD, &owner_));
  EXPECT_EQ(::GetWindow(error.m_hWnd, GW_OWNER), owner_.m_hWnd);
  progress.DestroyWindow();
  ASSERT_TRUE(::IsWindow(error.m_hWnd));
  error.ShowWindow(SW_SHOW);
  EXPECT_TRUE(error.IsWindowVisible());
  error.DestroyWindow();
}

TEST_F(ConsoleWaitDialogs, DownloadAnimatesAtOnceSaveWhenToldAndEnterClosesNeither) {
  CDlg_Download download;
  ASSERT_TRUE(download.Create(CDlg_Download::IDD, &owner_));
  CDlg_Save save;
  ASSERT_TRUE(save.Create(CDlg_Save::IDD, &owner_));
  for (kskin::CWaitPopupDlg* dlg : {static_cast<kskin::CWaitPopupDlg*>(&download), static_cast<kskin::CWaitPopupDlg*>(&save)}) {
    CRect r;
    dlg->GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(168, 76));
    ASSERT_NE(dlg->m_pAnimation, nullptr);
    EXPECT_EQ(dlg->m_pAnimation->GetDlgCtrlID(), 0x7000);
    EXPECT_FALSE(dlg->m_pAnimation->IsWindowVisible());
  }
  download.ShowWindow(SW_SHOW);
  save.ShowWindow(SW_SHOW);
  ui_->Advance(10);
  EXPECT_TRUE(download.m_pAnimation->IsWindowVisible());  // timer 9 showed it
  EXPECT_FALSE(save.m_pAnimation->IsWindowVisible());     // its owner starts it

  for (CDialog* dlg : {static_cast<CDialog*>(&download), static_cast<CDialog*>(&save)}) {
    dlg->SetFocus();
    ui_->Key(VK_RETURN);
    ui_->Pump();
    EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
    EXPECT_TRUE(dlg->IsWindowVisible());
  }
  download.DestroyWindow();
  save.DestroyWindow();
}

}  // namespace
