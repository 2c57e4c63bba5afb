// The mirror shared by the link's receiver and the screens: the receiver stores the download and
// the console's frames while the operation screen reads them on the interface thread, and
// requests go out from two threads at once.
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/panels/VolumeSteps.h"
#include "remoteclient/tests/download_frames.h"
#include "remoteclient/tests/operation_fixture.h"

namespace {

using namespace kclienttest;

// A whole download as the console answers it, the user record first.
std::vector<Bytes> Chain(const frames::Installation& inst) {
  std::vector<Bytes> out = {frames::UserRecord(frames::kSlot, 1, 1, 1, 2, L"op")};
  for (BYTE op : frames::kStepOrder)
    for (const Bytes& f : frames::Answers(op, inst)) out.push_back(f);
  return out;
}

// Input and output levels as the console pushes them: the input level indexes from [12] (inputs
// 6..15 from [12], 0..5 from [22]), the output indexes from [30].
Bytes Levels(BYTE index) {
  Bytes d = {0, 16};
  for (int i = 0; i < 16; ++i) d.push_back(index);
  d.push_back(0);
  d.push_back(8);
  for (int o = 0; o < 8; ++o) d.push_back(index);
  return ConsoleFrame(0x47, d);
}

class SharedMirror : public OperationScreen {
 protected:
  // What the interface thread reads of the mirror after a download, as the main view has the
  // screen take it.
  void ScreenReads() {
    grid().RebuildAndDraw();
    sources().RebuildButtons();
    sources().ShowConsoleSources(0x0003);
    screen_->m_wndPreset.Redraw();
    CManager_Control_Wnd& page = screen_->m_wndControl;
    page.m_pInput->LoadLevels();
    page.m_pOutput->LoadLevels();
    page.m_pCD->LoadPlayers();
    page.m_pCD->LoadStatus();
    page.LoadPresetVolumes(0);
    for (int k = 0; k < 4; ++k)
      if (CMonPopup* popup = etc().Monitor(k)) popup->ResetUnits();
  }
};

// The receiver stores while the screen reads, both for many rounds: each case's frames on the
// receiver's thread, the screen's reads on the interface thread, then the last frame's values
// shown.
TEST_F(SharedMirror, TheReceiverStoresWhileTheScreenReads) {
  Mirror(4);
  Open();
  net_.SetLoginID(L"op");
  net_.m_hWndManager = screen_->m_hWnd;
  const std::vector<Bytes> download = Chain(frames::Installation{});
  const struct Case {
    const char* what;
    std::vector<Bytes> frames;
    int rounds;
    std::function<void()> read;
  } cases[] = {
      {"a download", download, 15, [&] { ScreenReads(); }},
      {"levels", {Levels(10), Levels(40)}, 1500,
       [&] { ::SendMessage(screen_->m_hWnd, WM_CLIENT_LEVELS, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> done{false};
    std::thread receiver([&] {
      for (int r = 0; r < c.rounds; ++r)
        for (const Bytes& f : c.frames) net_.ParseRemoteFrame(f.data(), static_cast<int>(f.size()));
      done = true;
    });
    while (!done) c.read();
    receiver.join();
    ui_->Pump();
  }
  // The last levels pushed are the strips' levels.
  EXPECT_EQ(screen_->m_wndControl.m_pOutput->m_nLevel[7], 40);
  EXPECT_EQ(screen_->m_wndControl.m_pInput->m_nLevel[0], 40);
  EXPECT_EQ(net_.AwaitedStep(), CNetwork_Wnd::kNoDownload);
}

// Requests go from the interface thread and another thread at once: each takes its own number.
TEST_F(SharedMirror, RequestsFromTwoThreadsEachTakeTheirOwnNumber) {
  constexpr int kEach = 100;
  std::thread other([&] {
    for (int i = 0; i < kEach; ++i) net_.SendRemoteEtcKey(1);
  });
  for (int i = 0; i < kEach; ++i) net_.SendRemotePresetRun(2);
  other.join();
  EXPECT_EQ(net_.m_nRequestCount, 2 * kEach);
  std::multiset<int> numbers;
  for (Bytes d = server_.Next(); !d.empty(); d = server_.Next()) numbers.insert(d[9]);
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 2u * kEach);
}

}  // namespace
