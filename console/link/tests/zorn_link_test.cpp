// The link against the controller simulator on a pty, on the real clock, through a small stand-in
// for the audio server (audio_server_standin.h, set up by zorn_fixture.h).
#include "console/link/tests/zorn_fixture.h"

namespace klinktest {
namespace {

using ZornLinkTest = ZornFixture<LinkTest>;

TEST_F(ZornLinkTest, LinkComesUpACommandIsAnsweredAndSilenceLosesTheLink) {
  ASSERT_TRUE(sim_.Start(ZORN_SIM_PROGRAM, {"--pty", "--alive-ms", "300"}));
  ASSERT_TRUE(server_.Start(sim_.DevicePath()));
  net_->CreateSocket();
  ASSERT_EQ(net_->Connect(), 1);

  // The controller's keep-alive answers bring the link up; the flags are set before the view
  // is told.
  ASSERT_TRUE(Eventually([&] { return Has(view_, WM_NET_LINK_STATE, 1); }, 5000));
  EXPECT_EQ(g_GrolbalControl.m_bLinkOK, 1);
  EXPECT_EQ(g_SystemConfig.m_bLinkUp, 1);

  // A level request, waited on like a zone broadcast: the controller answers with its levels
  // and acknowledges the frame's sequence byte. A fresh controller has every input muted (no
  // preset runs), so the stored levels stand in for its own (wParam 1).
  const BYTE seq = net_->m_nFrameSeq;
  g_GrolbalControl.m_bZoneCmdReady = 0;
  g_GrolbalControl.m_nZoneCmdSeq = seq;
  const Bytes request = klink::BuildSerialWrite(0x72, seq, {});
  ASSERT_EQ(net_->QueueControllerFrame(static_cast<int>(request.size()), request.data(), seq), 1);
  ++net_->m_nFrameSeq;
  // The levels answer reaches the operation screen and then the view, each by its own message.
  EXPECT_TRUE(Eventually([&] {
    return Has(control_, WM_NET_LEVELS, 1) && Has(view_, WM_NET_VOLUME_RECEIVED, 0) &&
           g_GrolbalControl.m_bZoneCmdReady == 1;
  }, 5000));
  EXPECT_EQ(g_GrolbalControl.m_nZoneCmdSeq, -1);
  EXPECT_GE(server_.written, 1);
  // The stand-in acknowledged the controller's frames on the line, as the audio server does.
  const std::string status = sim_.Command("status");
  EXPECT_EQ(status.find("linkacks=0 "), std::string::npos) << status;

  // The controller falls silent: link-OK falls after 2 s, the link is lost after 5 s.
  ASSERT_EQ(sim_.Command("silence on"), "ok");
  const auto silent = std::chrono::steady_clock::now();
  EXPECT_TRUE(Eventually([&] { return g_GrolbalControl.m_bLinkOK == 0; }, 5000));
  EXPECT_TRUE(Eventually([&] { return Has(view_, WM_NET_LINK_STATE, 0); }, 10000));
  EXPECT_GE(std::chrono::steady_clock::now() - silent, std::chrono::milliseconds(4000));
  EXPECT_EQ(g_SystemConfig.m_bLinkUp, 0);
  // The watchdog posts the link state before it sends the alarm: wait for the alarm too.
  EXPECT_TRUE(Eventually([&] { return Has(view_, WM_NET_COMM_ALARM, 0); }, 1000));
}

}  // namespace
}  // namespace klinktest
