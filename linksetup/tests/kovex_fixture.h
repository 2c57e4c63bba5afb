/*
 * Runs the setup tool's main dialog inside a test: SetUp makes a folder of plain-coloured
 * pictures, opens the pty and installs the manual clock, then Open writes Config.csv there and
 * creates the dialog. A test clicks through the UI driver, hands in module frames with Deliver and
 * reads the result from window pixels, visible panels, captions or the log. Open must come before
 * the helpers that read the dialog, since they use dlg_ directly.
 */
#pragma once
// The main dialog of the setup tool in a test folder of its own, on the manual clock, with a pty
// as its module port COM5 and the UI driver playing the operator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "linksetup/CDView.h"
#include "linksetup/KovMsg.h"
#include "linksetup/KovexDlg.h"
#include "linksetup/ParsingData.h"
#include "linksetup/SecretLogDlg.h"
#include "common/testsupport/kov_test_frames.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/surface.h"
#include "platform/serial/serial.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/uihost.h"

namespace kovtest {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

constexpr COLORREF kModuleOff = RGB(0, 0, 160), kModuleOn = RGB(0, 160, 0), kLedOff = RGB(90, 90, 90),
                   kLedOn = RGB(0, 255, 0), kCloseUp = RGB(150, 0, 0), kCloseDown = RGB(250, 0, 0);


class KovexDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::current_path(dir_.path());
    const fs::path image = dir_ / "image";
    fs::create_directories(image);
    auto put = [&](const std::string& name, int w, int h, COLORREF c) {
      ASSERT_TRUE(kgdi::WriteBmpFile(kgdi::Surface(w, h, kgdi::ToPixel(c)), (image / name).string()));
    };
    for (int k = 1; k <= 4; ++k) {
      put("num_rm_0" + std::to_string(k) + "_off.bmp", 51, 50, kModuleOff);
      put("num_rm_0" + std::to_string(k) + "_on.bmp", 51, 50, kModuleOn);
    }
    put("led_0.bmp", 19, 19, kLedOff);
    put("led_1.bmp", 19, 19, kLedOn);
    put("top_btn_close_0.bmp", 35, 30, kCloseUp);
    put("top_btn_close_1.bmp", 35, 30, kCloseDown);
    // The module port: a pty as COM5.
    ASSERT_TRUE(pty_.Open());
    ::setenv("KELDRA_COM5", pty_.SlavePath().c_str(), 1);
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
  }
  void TearDown() override {
    // The dialog goes first, while the UI driver and the clock still exist. The global clock
    // pointer is then reset before clock_ itself is destroyed.
    dlg_.reset();
    ui_.reset();
    ksys::SetClock(nullptr);
    ::unsetenv("KELDRA_COM5");
  }
  // Module 2 (the third) with a tuner on channel 8 and CD players on 1 and 12; module 1 with a
  // CD-K1 on channel 2.
  std::string Config(int module, const char* port = "COM5") {
    std::string none(12 * 5, ' ');
    none.clear();
    for (int i = 0; i < 12; ++i) none += "NONE,";
    // The position in the row is the channel. Counted from 0, as the panels are, these three
    // devices sit at 0, 7 and 11.
    std::string m2 = "Kov3,CD-K3,NONE,NONE,NONE,NONE,NONE,NONE,TUNER,NONE,NONE,NONE,CD-K4,";
    return "Kov," + std::to_string(module) + "\r\nKov,\r\nKov1,NONE,CD-K1,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,\r\n" +
           "Kov2," + none + "\r\n" + m2 + "\r\nKov4," + none + "\r\nComPort," + port + ",BaudRate,9600\r\n" +
           "Pump,1,01,02\r\n";
  }
  void Open(const std::string& config) {
    ktest::WriteFile(dir_ / "Config.csv", config);
    dlg_ = std::make_unique<CKovexDlg>();
    ASSERT_TRUE(dlg_->Create(IDD_KOVEX_DIALOG));
    dlg_->ShowWindow(SW_SHOW);
    ui_->Pump();
  }
  HWND H() const { return dlg_->m_hWnd; }
  CPoint At(int x, int y) const { return ktest::UiDriver::ToScreen(H(), CPoint(x, y)); }
  COLORREF Pixel(int x, int y) const {
    ui_->Pump();
    return kui::GetWindowSurface(H())->GetColor(x, y);
  }
  // Each entry is module times 100 plus channel, both from 0: the tuner of Kov3 is 207. The order
  // goes by channel first, then by module.
  std::vector<int> VisiblePanels() const {
    std::vector<int> v;
    for (int c = 0; c < 12; ++c)
      for (int m = 0; m < 4; ++m)
        if (::IsWindowVisible(dlg_->m_pPanel[m][c]->m_hWnd)) v.push_back(m * 100 + c);
    return v;
  }
  // Captions are numbered from 1 here, unlike the channels in VisiblePanels.
  std::vector<int> VisibleCaptions() const {
    std::vector<int> v;
    for (int i = 0; i < 12; ++i)
      if (::IsWindowVisible(dlg_->m_Caption[i].m_hWnd)) v.push_back(i + 1);
    return v;
  }
  CString Log() const { return dlg_->m_pLogDlg->GetLogText(); }
  bool LogShown() const { return ::IsWindowVisible(dlg_->m_pLogDlg->m_hWnd) != FALSE; }
  // Hands a frame to the dialog as the receive thread does.
  void Deliver(const Bytes& frame) {
    // Byte 4 of a frame is the module and byte 15 the channel, so the frame must reach at least
    // that far.
    const int m = frame[4], c = frame[15];
    // The buffer is filled before the message, which carries only the two indexes. SendMessage
    // returns once the dialog has handled it, so a test can check the result at once.
    g_ParsingData.FrameBuffer(m, c) = frame;
    ::SendMessage(H(), WM_KOV_FRAME, m, c);
  }

  ktest::TempDir dir_;
  kserial::PtyPair pty_;
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  std::unique_ptr<CKovexDlg> dlg_;
};

}  // namespace kovtest
