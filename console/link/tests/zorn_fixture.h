#pragma once
// A link test against the controller simulator on a pty, on the real clock, through the stand-in
// for the audio server (audio_server_standin.h). Base is the link fixture the test builds on.
#include "console/link/tests/audio_server_standin.h"
#include "sim/controller/sim_process.h"

namespace klinktest {

template <class Base>
class ZornFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ksys::SetClock(nullptr);  // the real programs' time
  }
  void TearDown() override {
    this->net_.reset();
    server_.Stop();
    sim_.Stop();
    Base::TearDown();
  }
  // Whether the window received msg with this wParam.
  static bool Has(const CRecorderWnd& w, UINT msg, WPARAM wp) {
    for (const Got& g : w.got)
      if (g.msg == msg && g.wp == wp) return true;
    return false;
  }

  zornsim::SimProcess sim_;
  AudioServerStandIn server_;
};

}  // namespace klinktest
