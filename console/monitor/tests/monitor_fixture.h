/*
 * Builds device frames by hand and puts the globals the dialogs read into a known state for each
 * test. A test usually calls Use for the unit counts, Make for a dialog wired to the link and the
 * recorder, Status to fill a device image, and Pixel to see what was painted. Message boxes are
 * answered at once and their texts kept in boxes_.
 */
#pragma once
// What the monitor dialogs' tests share: the link object without threads (its queue read back as
// golden frames), the manual clock and the UI driver, solid-colour skin pictures for the
// dialogs, a recorder standing for the system panel and a Monitoring_Cfg of the test's own.
#include <memory>

#include "console/link/tests/command_fixture.h"
#include "console/monitor/Dlg_Mon_AFD.h"
#include "console/monitor/Dlg_Mon_PDPB.h"
#include "console/monitor/Dlg_Mon_SC.h"
#include "console/shell/tests/skin_test_pictures.h"
#include "platform/gdi/surface.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/uihost.h"

namespace montest {

using namespace klinktest;

// The colours within a table all differ, so one pixel tells which picture of a set was drawn; the
// index is the picture's index.
constexpr COLORREF kBgPd[3] = {RGB(10, 10, 10), RGB(30, 130, 30), RGB(130, 30, 30)};
constexpr COLORREF kBgPb[2] = {RGB(30, 30, 160), RGB(160, 30, 160)};
constexpr COLORREF kPower[3] = {RGB(50, 50, 50), RGB(200, 200, 0), RGB(0, 220, 0)};
// SC and AFD: backgrounds (not in use, in use), channel states, buttons (normal, pressed).
constexpr COLORREF kBgChannel[2] = {RGB(12, 12, 12), RGB(40, 90, 140)};
// Indexed by the channel state: 2, a short, is the red one.
constexpr COLORREF kScState[5] = {RGB(60, 60, 60), RGB(0, 200, 0), RGB(220, 0, 0), RGB(230, 120, 0), RGB(120, 0, 220)};
constexpr COLORREF kAfdState[3] = {RGB(0, 190, 0), RGB(210, 0, 0), RGB(0, 0, 210)};
constexpr COLORREF kButton[2] = {RGB(100, 100, 160), RGB(200, 200, 255)};
constexpr COLORREF kTab[2] = {RGB(70, 70, 70), RGB(250, 250, 0)};

// '[' 00 address unit function seq length address2 register header-check data data-check ']'.
inline Bytes Dev(WORD address, WORD unit, BYTE function, BYTE seq, WORD address2, WORD reg, const Bytes& data) {
  Bytes b = {'[', 0};
  Le16(b, address);
  Le16(b, unit);
  b.push_back(function);
  b.push_back(seq);
  // Counts the data bytes alone, low byte first: three bytes of data give 03 00.
  Le16(b, static_cast<WORD>(data.size()));
  Le16(b, address2);
  Le16(b, reg);
  unsigned sum = 0;
  // Starts at 1 to leave out the '['. The check byte brings the sum to zero modulo 256: a sum of
  // 0x1F3 gives 0x0D, as 0xF3 + 0x0D = 0x100.
  for (std::size_t i = 1; i < b.size(); ++i) sum += b[i];
  b.push_back(static_cast<BYTE>(0u - sum));
  unsigned dsum = 0;
  for (BYTE v : data) dsum += v;
  b.insert(b.end(), data.begin(), data.end());
  // Empty data has the sum 0, so its check byte is 0 and still present.
  b.push_back(static_cast<BYTE>(0u - dsum));
  b.push_back(']');
  return b;
}
// The datagram of a device request: length field = datagram length - 7, low byte first.
inline Bytes Request(BYTE frameSeq, const Bytes& dev) {
  Bytes d = Write(0x90, frameSeq, dev, Len::LowFirst);
  const std::size_t v = d.size() - 7;
  // Overwrites the length that Write stored: a datagram of 300 bytes gives 293, 0x0125, sent as 25
  // 01.
  d[6] = static_cast<BYTE>(v & 0xFF);
  d[7] = static_cast<BYTE>(v >> 8);
  return d;
}

class MonitorDlgTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    // Without an answer a modal box would hold up the test; IDOK closes it.
    ui_->OnModal([this](const kui::ModalInfo& info) {
      boxes_.push_back(info.text);
      return IDOK;
    });
    // These globals outlive a test, so each one is set again and nothing carries over from the
    // test before.
    g_GrolbalControl.m_nLinkLampState = 1;
    for (auto& p : g_GrolbalControl.m_nPDPower) p = -1;
    g_GrolbalControl.m_nLastPD = 0;
    for (auto& kind : g_SystemConfig.m_nUnitMissCount)
      for (auto& misses : kind) misses = 0;
    // Three PD and two PB units; SC and AFD are off until a test calls Use itself.
    Use({3, 2, 0, 0});
    pictures_ = std::make_unique<skintest::Pictures>(dir_.path());
    auto& img = g_ImgContainer;
    for (int i = 0; i < 3; ++i) pictures_->Set(img.m_Bmp_Monitor_bg_pd[i], 226, 120, kBgPd[i]);
    for (int i = 0; i < 2; ++i) pictures_->Set(img.m_Bmp_Monitor_bg_pb[i], 226, 120, kBgPb[i]);
    for (int i = 0; i < 3; ++i) pictures_->Set(img.m_Bmp_Monitor_btn_pd_power[i], 59, 25, kPower[i]);
    for (int i = 0; i < 2; ++i) {
      // As large as the SC panel, 1170 x 130, so the background colour shows wherever nothing is
      // drawn on it.
      pictures_->Set(img.m_Bmp_Monitor_bg_checker[i], 1170, 130, kBgChannel[i]);
      pictures_->Set(img.m_Bmp_Monitor_bg_afd[i], 1170, 104, kBgChannel[i]);
      pictures_->Set(img.m_Bmp_Monitor_btn_sc_test[i], 92, 22, kButton[i]);
      pictures_->Set(img.m_Bmp_Monitor_btn_sc_confirm[i], 92, 22, kButton[i]);
      pictures_->Set(img.m_Bmp_Monitor_btn_test[i], 52, 22, kButton[i]);
      for (COnlyBmp** tab : {img.m_Bmp_Monitor_bt_Mon_A, img.m_Bmp_Monitor_bt_Mon_B, img.m_Bmp_Monitor_bt_Mon_C,
                             img.m_Bmp_Monitor_bt_Mon_D})
        pictures_->Set(tab[i], 42, 22, kTab[i]);
    }
    for (int i = 0; i < 5; ++i) pictures_->Set(img.m_Bmp_Monitor_sc_state[i], 95, 20, kScState[i]);
    for (int i = 0; i < 3; ++i) pictures_->Set(img.m_Bmp_Monitor_table[i], 112, 24, kAfdState[i]);
    // Must exist before Make, which takes it as the parent and as the receiver of the state
    // reports.
    ASSERT_TRUE(panel_.CreateEx(0, nullptr, L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  }
  void TearDown() override {
    // Dialogs go first, since they hold plain pointers to the link and the recorder's window.
    // Messages still queued are then handled before the pictures and the driver go.
    pd_.reset();
    pb_.reset();
    sc_.reset();
    afd_.reset();
    panel_.DestroyWindow();
    kui::PumpUntilIdle();
    pictures_.reset();
    ui_.reset();
    QueueTest::TearDown();
  }
  // Counts go by position: PD, PB, SC, AFD. A shorter list leaves the later kinds as they were,
  // and 0 switches a kind off. Only the configuration changes; a dialog that already exists takes
  // it over through ResetUnits.
  static void Use(std::initializer_list<int> counts) {
    int k = 0;
    for (int c : counts) {
      g_SystemConfig.m_Monitoring.bUse[k] = c > 0;
      g_SystemConfig.m_Monitoring.nCount[k] = c;
      ++k;
    }
  }
  // Creates a dialog as the system panel does, and shows it.
  template <class D>
  std::unique_ptr<D> Make(bool show = true) {
    auto d = std::make_unique<D>();
    EXPECT_TRUE(d->Create(D::IDD, &panel_));
    d->ShowWindow(SW_HIDE);
    // Set before LoadNames, which also copies the SC and AFD channel names into the link's table
    // and skips that without a link.
    d->m_pNetwork = net_.get();
    d->m_hWndSystemPanel = panel_.GetSafeHwnd();
    d->LoadNames();
    if (show) d->ShowWindow(SW_SHOW);
    kui::PumpUntilIdle();
    return d;
  }
  BYTE* Status(int kind, int unit) {
    static const WORD addresses[4] = {DEVICE_ADDRESS_PD, DEVICE_ADDRESS_PB, DEVICE_ADDRESS_SC, DEVICE_ADDRESS_AFD};
    // The live image that ReadStatus copies from, so bytes written here show in the next status
    // the dialog handles.
    return net_->UnitCtrl(kind, unit)->GetDevice(addresses[kind])->Image();
  }
  // Colour of a dialog pixel, in client coordinates.
  COLORREF Pixel(CWnd* dlg, int x, int y) {
    // Pending repaints must reach the surface first, or the colour read would be the old one.
    kui::PumpUntilIdle();
    return kui::GetWindowSurface(dlg->m_hWnd)->GetColor(x, y);
  }

  std::unique_ptr<ktest::UiDriver> ui_;
  std::unique_ptr<skintest::Pictures> pictures_;
  std::vector<CString> boxes_;
  CRecorderWnd panel_;
  // A test fills the ones it needs; resetting an empty pointer in TearDown does nothing.
  std::unique_ptr<CDlg_Mon_PD> pd_;
  std::unique_ptr<CDlg_Mon_PB> pb_;
  std::unique_ptr<CDlg_Mon_SC> sc_;
  std::unique_ptr<CDlg_Mon_AFD> afd_;
};

}  // namespace montest
