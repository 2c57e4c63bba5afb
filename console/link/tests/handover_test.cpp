// The receiver against the interface thread: answers that lead to work on the configuration are
// handed over, and the work runs on the thread that owns the configuration while that thread
// changes it, as the settings pages do. Each case runs a real receiver thread for many answers;
// the interface thread changes the model and runs its messages until the receiver is through.
#include <atomic>
#include <functional>
#include <thread>

#include "console/link/tests/command_fixture.h"

namespace klinktest {
namespace {

class Handover : public QueueTest {
 protected:
  // The receiver takes `answers` datagrams from `receive` (one per call) while this thread runs
  // `change` and its messages; then this thread runs what is left.
  void Race(int answers, const std::function<Bytes(int)>& receive, const std::function<void(int)>& change) {
    std::atomic<bool> done{false};
    std::thread receiver([&] {
      for (int i = 0; i < answers; ++i) {
        const Bytes d = receive(i);
        net_->OnDatagram(d.data(), static_cast<int>(d.size()));
      }
      done = true;
    });
    for (int i = 0; !done; ++i) {
      change(i);
      kui::PumpUntilIdle();
    }
    receiver.join();
    kui::PumpUntilIdle();
  }
  static Bytes ScenarioKeys() { return Answer('j', Bytes(2 * 322, 0)); }
  // The frames queued so far, kept across calls.
  std::vector<Bytes> frames_;
  void Collect() {
    for (Bytes& d : Sent()) frames_.push_back(std::move(d));
  }
};

// The emergency router saves scenario 0 again and again (a new first step each time, the request
// flagged) while the receiver takes scenario keys and the acknowledgements of the download's
// frames. The download reads the scenarios on this thread only, and the last save is never
// wiped: its step is the last one sent for the scenario.
TEST_F(Handover, TheScenarioDownloadRunsOnTheInterfaceThreadWhileTheRouterSaves) {
  auto& gc = g_GrolbalControl;
  int saved = 0;
  auto save = [&](int i) {
    _scenario_info& sc = g_SystemConfig.m_ScenarioTable[0];
    sc.byStepCnt = 1;
    sc.Steps[0].wDuration = static_cast<WORD>(saved = i % 0xFFFE + 1);
    sc.Steps[0].bZone[i % 4] = 1;
    net_->m_bScenarioChanged[0] = 1;
    gc.m_bScenarioSendDone = 0;
    gc.m_bSendTable[11] = 1;
    Collect();
  };
  Race(
      600,
      [&](int i) {
        // Keys and acknowledgements of whichever frame the download last sent.
        if (i % 3 == 0) return ScenarioKeys();
        const int seq = gc.m_nScenarioSeq;
        return Answer(0x60, {}, static_cast<BYTE>(seq < 0 ? 0 : seq));
      },
      save);
  // The download of the last save to its end.
  Feed(ScenarioKeys());
  for (int k = 0; k < 8 && gc.m_bScenarioSendDone != 1; ++k) Feed(Answer(0x60, {}, static_cast<BYTE>(gc.m_nScenarioSeq.load())));
  Collect();
  EXPECT_EQ(gc.m_bScenarioSendDone, 1);
  EXPECT_EQ(gc.m_bSendTable[11], 0);
  int last = -1;
  for (const Bytes& d : frames_)
    if (d[14] == 0x24 && d[16] == 0 && d[17] == 0) last = d[18] | (d[19] << 8);
  EXPECT_EQ(last, saved);
}

// The fire settings change the input types and the scenario use while the receiver takes state
// changes of a unit's inputs: each change reaches the operation screen once, and is sorted there.
TEST_F(Handover, InputChangesAreSortedOnTheInterfaceThreadWhileTheFireSettingsChange) {
  constexpr int kAnswers = 600;
  g_SystemConfig.m_bScenarioBypass = 0;
  auto word = [](int i) { return static_cast<WORD>(i % 2 ? 0x0003 : 0x0001); };
  int handed = 0, sorted = 0;
  auto count = [&] {
    for (const Got& g : manager_.got) {
      handed += g.msg == WM_NET_LUMO_INPUTS;
      sorted += g.msg == WM_NET_NORMAL_MACRO_OFF || g.msg == WM_NET_NORMAL_MACRO_ON;
    }
    manager_.got.clear();
  };
  Race(
      kAnswers,
      [&](int i) {
        const WORD w = word(i);
        return Answer('V', {2, 0, 4, static_cast<BYTE>(w & 0xFF), static_cast<BYTE>(w >> 8)});
      },
      [&](int i) {
        g_SystemConfig.m_FireInputs[2][0].byType = static_cast<BYTE>(i % 2 ? 0 : 2);  // fire or EP MIC
        g_SystemConfig.m_FireInputs[2][1].byType = 1;  // a normal-macro input, on and off in turn
        g_SystemConfig.m_bScenarioUse = static_cast<BYTE>(i % 2);
        count();
      });
  count();
  EXPECT_EQ(handed, kAnswers);
  EXPECT_EQ(sorted, kAnswers - 1);  // input 1 goes off or on with every answer but the first
  EXPECT_EQ(WORD{net_->GetLumoInput(2).wInput}, word(kAnswers - 1));
}

// Without a view to take the table keys, nothing reads the configuration on the receiver while
// the group page edits it: the flagged table waits for a later key answer.
TEST_F(Handover, TableKeysWithoutAViewLeaveTheTablesFlaggedWhileAPageEditsThem) {
  net_->m_hWndView = nullptr;
  g_SystemConfig.m_nZoneCount = 4;
  CArray<int, int>& zones = g_SystemConfig.m_Groups[0].arZones;
  Race(
      400, [](int) { return Answer('W', Zeros(2 * 67)); },
      [&](int i) {
        if (zones.GetSize() > 8) zones.RemoveAll();
        zones.Add(i % 4);
        g_GrolbalControl.m_bSendTable[1] = 1;
      });
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(g_GrolbalControl.m_bSendTable[1], 1);
}

// The PC player's list arrives file by file while the device control page reads and empties it:
// every file reaches the list, added on the page's thread.
TEST_F(Handover, PlayerFilesAreAddedOnTheInterfaceThreadWhileThePageEmptiesTheList) {
  constexpr int kFiles = 600;
  auto& list = g_SystemConfig.m_Mp3List;
  int removed = 0;
  Race(
      kFiles + 1,
      [](int i) {
        // The list's start, then one report per file (index, name length 5, value, name).
        Bytes d = {0x90, 0, 0, 0, 0, 0, 0, 0};
        const Bytes p = i == 0 ? Bytes{3, 'B', 0, 0, kFiles >> 8, kFiles & 0xFF, 0, 0}
                               : Bytes{3, 'C', static_cast<BYTE>((i - 1) >> 8), static_cast<BYTE>(i - 1), 0, 5, 0, 7,
                                       'a', '.', 'm', 'p', '3'};
        d[7] = static_cast<BYTE>(p.size());
        return Cat(d, p);
      },
      [&](int) {
        for (int k = 0; k < list.GetSize(); ++k) EXPECT_EQ(CString(list[k].szText), L"a.mp3");
        if (list.GetSize() > 10) {
          removed += static_cast<int>(list.GetSize());
          list.RemoveAll();
        }
      });
  EXPECT_EQ(removed + list.GetSize(), kFiles);
  EXPECT_FALSE(net_->m_bListLoading);
}

}  // namespace
}  // namespace klinktest
