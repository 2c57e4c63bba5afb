// The CD player panel against the controller simulator on a pty, through the link's threads and
// a stand-in for the audio server, on the real clock: a track typed on the panel plays in the
// simulated player, whose answer comes back to show the track, and after a stop the disc's
// track count.
#include "console/devices/Manager_Control_CDP.h"
#include "console/operation/tests/zorn_operation_fixture.h"

namespace {

using namespace optest;
using Cdp = CManager_Control_CDP;

class CdPlayerZorn : public ZornOperationTest {
 protected:
  COLORREF Pixel(const CWnd& w, CPoint client) {
    kui::PumpUntilIdle();
    const CPoint at = ktest::UiDriver::ToScreen(w.m_hWnd, client);
    return kui::GetWindowSurface(frame_->m_hWnd)->GetColor(at.x, at.y);
  }
  // The three digits the panel shows, from the colours of the digit picture's cells.
  int ShownNumber(const Cdp& cd) {
    int n = 0;
    for (const CRect& r : cd.m_rcDigit) n = 10 * n + (GetGValue(Pixel(cd, r.CenterPoint())) - 8) / 16;
    return n;
  }
};

TEST_F(CdPlayerZorn, ATrackChosenOnThePanelPlaysInThePlayerAndItsAnswerShowsTrackAndCount) {
  std::vector<COLORREF> digits;
  for (int i = 0; i < 10; ++i) digits.push_back(RGB(10, 16 * i + 8, 90));
  pictures_->SetCells(g_ImgContainer.m_Bmp_Control_CDP_Num, 6, 10, digits);
  _source_info& s = g_SystemConfig.m_Sources[1];
  s.bUse = 1;
  s.nType = 1;  // CD-K2
  s.nPort = 2;  // port code 0x10
  std::wcscpy(s.szName, L"Lobby CD");
  Screen();
  ASSERT_NO_FATAL_FAILURE(StartLine());  // the screen gave the link its control page
  CManager_Control_Wnd& page = screen_->m_wndControl;
  ui_->Click(page.m_hWnd, page.m_rcTab[3].CenterPoint());
  Cdp& cd = *page.m_pCDP;

  // A disc of 150 tracks goes into the player, which reports it.
  ASSERT_EQ(sim_.Command("source 2 cd 2 150"), "ok");
  ASSERT_EQ(sim_.Command("cd 2 0 0 150 0"), "ok");
  ASSERT_TRUE(Eventually([&] { return cd.m_Player[0].nTrackCount == 150; }));
  EXPECT_EQ(ShownNumber(cd), 150);

  // Track 105 typed and played: the numerals reach the player, which plays it and says so.
  for (int k : {0, 9, 4}) ui_->Click(cd.m_hWnd, cd.m_rcKey[k].CenterPoint());
  ui_->Click(cd.m_hWnd, cd.m_rcKey[11].CenterPoint());
  ASSERT_TRUE(Eventually([&] { return sim_.Command("source 2").find("state=1 track=105 count=150") != std::string::npos; }))
      << sim_.Command("source 2");
  ASSERT_TRUE(Eventually([&] { return cd.m_Player[0].nState == Cdp::kPlaying && cd.m_Player[0].nTrack == 105; }));
  EXPECT_EQ(ShownNumber(cd), 105);
  EXPECT_EQ(g_GrolbalControl.m_CdpState[0][0], 1);
  EXPECT_EQ(g_GrolbalControl.m_CdpState[0][2], 105);

  // Stopped on the panel, the player's answer shows the track count again.
  ui_->Click(cd.m_hWnd, cd.m_rcTransport[Cdp::kStopButton].CenterPoint());
  ASSERT_TRUE(Eventually([&] { return sim_.Command("source 2").find("state=0") != std::string::npos; }));
  ASSERT_TRUE(Eventually([&] { return ShownNumber(cd) == 150; }));
  EXPECT_EQ(cd.m_Player[0].nTrackCount, 150);
  EXPECT_EQ(g_SystemConfig.m_nCdpTrackCount[0], 150);
}

}  // namespace
